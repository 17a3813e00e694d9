#include "render/run_deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <queue>
#include <utility>

namespace kelvorin::render {

namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFF;
constexpr std::uint64_t kAdlerModulus = 65521;
constexpr int kLongestMatch = 258;  // a multiple of 3: whole pixels
constexpr int kEndOfBlock = 256;
constexpr int kSymbols = 286;       // literal/length symbols 0..285
constexpr int kLongestCode = 15;
constexpr int kCodeLengthSymbols = 19;
constexpr int kLongestCodeLengthCode = 7;
// Symbols gathered before a block is written: enough for its code table
// to pay for itself, few enough to follow the picture's changes.
constexpr std::size_t kBlockSymbols = std::size_t{1} << 16;

// Huffman codes are stored most significant bit first.
constexpr std::uint32_t reversed(std::uint32_t code, int length) {
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

// A match length's symbol and the extra bits after its code.
struct LengthSymbol {
    std::uint16_t symbol = 0;
    std::uint8_t extra_length = 0;
    std::uint8_t extra = 0;
};

constexpr std::array<LengthSymbol, kLongestMatch + 1> make_length_symbols() {
    constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthSymbol, kLongestMatch + 1> table{};
    for (int length = 3; length <= kLongestMatch; ++length) {
        int i = 28;
        while (kBase[i] > length) --i;
        table[static_cast<std::size_t>(length)] = {static_cast<std::uint16_t>(257 + i),
                                                   static_cast<std::uint8_t>(kExtra[i]),
                                                   static_cast<std::uint8_t>(length - kBase[i])};
    }
    return table;
}

constexpr std::array<LengthSymbol, kLongestMatch + 1> kLengthSymbols = make_length_symbols();

// Deflate's fixed code lengths of the literal/length symbols.
constexpr std::array<std::uint8_t, kSymbols> make_fixed_lengths() {
    std::array<std::uint8_t, kSymbols> lengths{};
    for (int s = 0; s < kSymbols; ++s) lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return lengths;
}

constexpr std::array<std::uint8_t, kSymbols> kFixedLengths = make_fixed_lengths();

// Bits written first-lowest into a buffer large enough for the worst case.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    // length at most 32.
    void put(std::uint32_t bits, int length) {
        pending_ |= static_cast<std::uint64_t>(bits) << count_;
        count_ += length;
        if (count_ >= 32) {
            for (int i = 0; i < 4; ++i) *out_++ = static_cast<std::uint8_t>(pending_ >> (8 * i));
            pending_ >>= 32;
            count_ -= 32;
        }
    }

    // Pads to a whole byte; the position after the last byte written.
    std::uint8_t* finish() {
        while (count_ > 0) {
            *out_++ = static_cast<std::uint8_t>(pending_);
            pending_ >>= 8;
            count_ -= 8;
        }
        count_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

// Code lengths of a Huffman code for the counts, none longer than limit;
// symbols counted 0 get length 0. At least two symbols must be counted.
// When the plain Huffman code is too deep, the counts are flattened and
// the code built again: a little larger output, never an invalid code.
template <std::size_t N>
std::array<std::uint8_t, N> code_lengths(std::array<std::uint32_t, N> counts, int limit) {
    std::array<std::uint8_t, N> lengths{};
    for (;;) {
        // Nodes 0..N-1 are the symbols, the rest are joined pairs.
        std::array<int, 2 * N> parent{};
        using Entry = std::pair<std::uint64_t, int>;  // count, node
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (std::size_t s = 0; s < N; ++s)
            if (counts[s] > 0) queue.push({counts[s], static_cast<int>(s)});
        int next = static_cast<int>(N);
        while (queue.size() > 1) {
            const Entry a = queue.top();
            queue.pop();
            const Entry b = queue.top();
            queue.pop();
            parent[static_cast<std::size_t>(a.second)] = next;
            parent[static_cast<std::size_t>(b.second)] = next;
            queue.push({a.first + b.first, next++});
        }
        const int root = next - 1;
        int deepest = 0;
        for (std::size_t s = 0; s < N; ++s) {
            if (counts[s] == 0) {
                lengths[s] = 0;
                continue;
            }
            int depth = 0;
            for (int node = static_cast<int>(s); node != root; node = parent[static_cast<std::size_t>(node)]) ++depth;
            lengths[s] = static_cast<std::uint8_t>(std::min(depth, 255));
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        for (auto& c : counts)
            if (c > 0) c = (c + 1) / 2;
    }
}

// Canonical codes of the lengths, bit-reversed for writing.
template <std::size_t N>
std::array<std::uint16_t, N> canonical_codes(const std::array<std::uint8_t, N>& lengths) {
    std::array<int, kLongestCode + 2> count{};
    for (const std::uint8_t length : lengths) ++count[length];
    count[0] = 0;
    std::array<std::uint32_t, kLongestCode + 2> next{};
    std::uint32_t code = 0;
    for (int bits = 1; bits <= kLongestCode; ++bits) {
        code = (code + static_cast<std::uint32_t>(count[static_cast<std::size_t>(bits - 1)])) << 1;
        next[static_cast<std::size_t>(bits)] = code;
    }
    std::array<std::uint16_t, N> codes{};
    for (std::size_t s = 0; s < N; ++s) {
        const int length = lengths[s];
        if (length > 0) codes[s] = static_cast<std::uint16_t>(reversed(next[static_cast<std::size_t>(length)]++, length));
    }
    return codes;
}

// Adler-32 of the bytes the rows stand for. Sums stay unreduced within a
// row: a row of at most 49153 bytes cannot overflow 64 bits.
struct Adler {
    std::uint64_t a = 1, b = 0;

    void byte(std::uint32_t v) {
        a += v;
        b += a;
    }
    void pixel(std::uint32_t p) {
        byte((p >> 16) & 0xFF);
        byte((p >> 8) & 0xFF);
        byte(p & 0xFF);
    }
    // n more copies of the pixel p, in closed form: each byte adds the
    // running a to b, so b grows by 3n * a plus each byte weighted by how
    // many bytes (itself included) it and the bytes after it make.
    void repeat(std::uint32_t p, std::uint64_t n) {
        const std::uint64_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        b += 3 * n * a + (r + g + bl) * (3 * n * (n + 1) / 2) - n * (g + 2 * bl);
        a += n * (r + g + bl);
    }
    void reduce() {
        a %= kAdlerModulus;
        b %= kAdlerModulus;
    }
    std::uint32_t value() const { return static_cast<std::uint32_t>((b << 16) | a); }
};

// The deflate blocks: symbols are gathered, counted, and written a block at
// a time with whichever of the fixed codes and the block's own Huffman
// codes makes it smaller. Every match copies the pixel before it (distance
// 3); its distance code is one bit in a block's own codes.
class BlockWriter {
public:
    explicit BlockWriter(std::uint8_t* out)
        : bits_(out), symbols_(std::make_unique_for_overwrite<std::uint32_t[]>(kBlockSymbols)) {}

    void literal(std::uint32_t byte) { add(byte); }
    // A copy of length 3..258 bytes of the bytes 3 back.
    void match(int length) { add(kSymbolIsMatch | static_cast<std::uint32_t>(length)); }

    // Writes the last block; the position after the deflate data.
    std::uint8_t* finish() {
        write_block(true);
        return bits_.finish();
    }

private:
    static constexpr std::uint32_t kSymbolIsMatch = 1u << 16;

    void add(std::uint32_t symbol) {
        if (symbol_count_ == kBlockSymbols) write_block(false);
        symbols_[symbol_count_++] = symbol;
        const bool is_match = (symbol & kSymbolIsMatch) != 0;
        if (!is_match) {
            ++counts_[symbol];
            return;
        }
        const LengthSymbol& l = kLengthSymbols[symbol & 0xFFFF];
        ++counts_[l.symbol];
        extra_bits_ += l.extra_length;
        ++matches_;
    }

    void write_block(bool last) {
        counts_[kEndOfBlock] = 1;
        // Fixed codes: distances are five bits each.
        std::uint64_t fixed_cost = 3 + extra_bits_ + 5 * matches_;
        for (std::size_t s = 0; s < kSymbols; ++s) fixed_cost += counts_[s] * kFixedLengths[s];

        // The block's own codes. At least two symbols are counted (a
        // second one is made up when the block has only its end).
        std::array<std::uint32_t, kSymbols> counts = counts_;
        if (symbol_count_ == 0) counts[0] = 1;
        const std::array<std::uint8_t, kSymbols> lengths = code_lengths(counts, kLongestCode);
        int literal_codes = kSymbols;
        while (literal_codes > 257 && lengths[static_cast<std::size_t>(literal_codes - 1)] == 0) --literal_codes;
        // Distance codes 0..2: distance 1 and distance 3, one bit each (a
        // complete code; only distance 3 is used).
        constexpr int kDistanceCodes = 3;
        constexpr std::uint8_t kDistanceLengths[kDistanceCodes] = {1, 0, 1};
        std::array<std::uint32_t, kCodeLengthSymbols> length_counts{};
        for (int s = 0; s < literal_codes; ++s) ++length_counts[lengths[static_cast<std::size_t>(s)]];
        for (const std::uint8_t length : kDistanceLengths) ++length_counts[length];
        const std::array<std::uint8_t, kCodeLengthSymbols> length_code_lengths =
            code_lengths(length_counts, kLongestCodeLengthCode);
        // The order in which the code-length code's lengths are stored.
        constexpr int kOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int stored_lengths = kCodeLengthSymbols;
        while (stored_lengths > 4 && length_code_lengths[static_cast<std::size_t>(kOrder[stored_lengths - 1])] == 0)
            --stored_lengths;
        std::uint64_t own_cost = 3 + 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(stored_lengths) + extra_bits_ + matches_;
        for (std::size_t s = 0; s < kCodeLengthSymbols; ++s) own_cost += length_counts[s] * length_code_lengths[s];
        for (std::size_t s = 0; s < kSymbols; ++s) own_cost += counts_[s] * lengths[s];

        const bool own = own_cost < fixed_cost;
        const std::array<std::uint8_t, kSymbols>& used = own ? lengths : kFixedLengths;
        const std::array<std::uint16_t, kSymbols> codes = canonical_codes(used);
        bits_.put(last ? 1 : 0, 1);
        if (own) {
            bits_.put(2, 2);
            bits_.put(static_cast<std::uint32_t>(literal_codes - 257), 5);
            bits_.put(kDistanceCodes - 1, 5);
            bits_.put(static_cast<std::uint32_t>(stored_lengths - 4), 4);
            for (int i = 0; i < stored_lengths; ++i)
                bits_.put(length_code_lengths[static_cast<std::size_t>(kOrder[i])], 3);
            const std::array<std::uint16_t, kCodeLengthSymbols> length_codes = canonical_codes(length_code_lengths);
            const auto put_length = [&](std::uint8_t length) {
                bits_.put(length_codes[length], length_code_lengths[length]);
            };
            for (int s = 0; s < literal_codes; ++s) put_length(lengths[static_cast<std::size_t>(s)]);
            for (const std::uint8_t length : kDistanceLengths) put_length(length);
        } else {
            bits_.put(1, 2);
        }
        // Distance 3 is symbol 2: "1" in the block's own code, 00010 in
        // the fixed one.
        const std::uint32_t distance_code = own ? 1 : reversed(2, 5);
        const int distance_length = own ? 1 : 5;
        for (std::size_t i = 0; i < symbol_count_; ++i) {
            const std::uint32_t symbol = symbols_[i];
            if ((symbol & kSymbolIsMatch) == 0) {
                bits_.put(codes[symbol], used[symbol]);
                continue;
            }
            const LengthSymbol& l = kLengthSymbols[symbol & 0xFFFF];
            bits_.put(codes[l.symbol], used[l.symbol]);
            bits_.put(l.extra, l.extra_length);
            bits_.put(distance_code, distance_length);
        }
        bits_.put(codes[kEndOfBlock], used[kEndOfBlock]);
        symbol_count_ = 0;
        counts_.fill(0);
        matches_ = 0;
        extra_bits_ = 0;
    }

    BitWriter bits_;
    std::unique_ptr<std::uint32_t[]> symbols_;
    std::size_t symbol_count_ = 0;
    std::array<std::uint32_t, kSymbols> counts_{};
    std::uint64_t matches_ = 0;
    std::uint64_t extra_bits_ = 0;
};

// The first column from x on whose colour is not the given one, or width.
// Four pixels are compared at a time: most of a plot's pixels lie in long
// runs, whose scanning was the larger part of the deflating time.
int run_end(const std::uint32_t* row, int x, int width, std::uint32_t colour) {
    constexpr std::uint64_t kPairMask = (std::uint64_t{kColourMask} << 32) | kColourMask;
    const std::uint64_t pair = (std::uint64_t{colour} << 32) | colour;
    for (; x + 4 <= width; x += 4) {
        std::uint64_t first, second;
        std::memcpy(&first, row + x, 8);
        std::memcpy(&second, row + x + 2, 8);
        if ((((first ^ pair) | (second ^ pair)) & kPairMask) != 0) break;
    }
    while (x < width && (row[x] & kColourMask) == colour) ++x;
    return x;
}

}  // namespace

void deflate_pixel_rows(const unsigned char* pixels, int width, int height, int stride,
                        std::vector<std::uint8_t>& out) {
    if (width <= 0 || height <= 0) return;
    // No block is larger than with the fixed codes, at most 9 bits a byte,
    // plus each block's header and end, padding, the checksum and room for
    // one 4-byte store.
    const std::size_t bytes = (1 + 3 * static_cast<std::size_t>(width)) * static_cast<std::size_t>(height);
    const std::size_t blocks = bytes / kBlockSymbols + 2;
    const std::size_t worst = 2 + (bytes * 9 + blocks * 10) / 8 + 1 + 4 + 8;
    // Not zeroed: only the pages written are ever touched.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(worst);
    buffer[0] = 0x78;  // deflate, 32 KiB window
    buffer[1] = 0x01;  // fastest; (0x7801 % 31) == 0
    BlockWriter blocks_out(buffer.get() + 2);
    Adler adler;
    const auto put_pixel = [&](std::uint32_t pixel) {
        adler.pixel(pixel);
        blocks_out.literal((pixel >> 16) & 0xFF);
        blocks_out.literal((pixel >> 8) & 0xFF);
        blocks_out.literal(pixel & 0xFF);
    };
    const auto put_run = [&](std::uint32_t pixel, int count) {
        adler.repeat(pixel, static_cast<std::uint64_t>(count));
        int run_bytes = 3 * count;
        for (; run_bytes > kLongestMatch; run_bytes -= kLongestMatch) blocks_out.match(kLongestMatch);
        blocks_out.match(run_bytes);
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
        blocks_out.literal(0);  // filter type 0
        adler.byte(0);
        std::uint32_t previous = row[0] & kColourMask;
        put_pixel(previous);
        int x = 1;
        while (x < width) {
            const std::uint32_t pixel = row[x] & kColourMask;
            if (pixel != previous) {
                put_pixel(pixel);
                previous = pixel;
                ++x;
                continue;
            }
            const int start = x;
            x = run_end(row, x, width, previous);
            put_run(previous, x - start);
        }
        adler.reduce();
    }
    std::uint8_t* end = blocks_out.finish();
    const std::uint32_t check = adler.value();
    for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<std::uint8_t>(check >> shift);
    out.insert(out.end(), buffer.get(), end);
}

}  // namespace kelvorin::render
