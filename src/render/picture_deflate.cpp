#include "render/picture_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KELVORIN_X86_VECTORS 1
#endif

namespace kelvorin::render {

namespace {

constexpr std::uint64_t kAdlerModulus = 65521;
constexpr std::size_t kWindow = 32768;  // farthest distance a match may reach
constexpr int kLongestMatch = 258;
constexpr int kPixelBytes = 3;          // distance of the pixel to the left
constexpr int kEndOfBlock = 256;
constexpr int kSymbols = 286;           // literal/length symbols 0..285
constexpr int kDistanceSymbols = 30;
constexpr int kLongestCode = 15;
constexpr int kCodeLengthSymbols = 19;
constexpr int kLongestCodeLengthCode = 7;
// Symbols gathered before a block is written: enough for its code table
// to pay for itself, few enough to follow the picture's changes.
constexpr std::size_t kBlockSymbols = std::size_t{1} << 14;
// The stream buffer's first size: a 1920 x 1440 plot takes about 80 KB.
constexpr std::size_t kFirstBufferBytes = std::size_t{128} << 10;

// Huffman codes are stored most significant bit first.
constexpr std::uint32_t reversed(std::uint32_t code, int length) {
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

// A match length's or distance's symbol and the extra bits after its code.
struct CodedValue {
    std::uint16_t symbol = 0;
    std::uint8_t extra_length = 0;
    std::uint16_t extra = 0;
};

constexpr std::array<CodedValue, kLongestMatch + 1> make_length_symbols() {
    constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<CodedValue, kLongestMatch + 1> table{};
    for (int length = 3; length <= kLongestMatch; ++length) {
        int i = 28;
        while (kBase[i] > length) --i;
        table[static_cast<std::size_t>(length)] = {static_cast<std::uint16_t>(257 + i),
                                                   static_cast<std::uint8_t>(kExtra[i]),
                                                   static_cast<std::uint16_t>(length - kBase[i])};
    }
    return table;
}

constexpr std::array<CodedValue, kLongestMatch + 1> kLengthSymbols = make_length_symbols();

// The symbol and extra bits of a distance 1..32768.
constexpr CodedValue distance_symbol(std::size_t distance) {
    constexpr int kBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int i = kDistanceSymbols - 1;
    while (static_cast<std::size_t>(kBase[i]) > distance) --i;
    const int extra_length = i < 4 ? 0 : i / 2 - 1;
    return {static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(extra_length),
            static_cast<std::uint16_t>(distance - static_cast<std::size_t>(kBase[i]))};
}

// Deflate's fixed code lengths of the literal/length symbols.
constexpr std::array<std::uint8_t, kSymbols> make_fixed_lengths() {
    std::array<std::uint8_t, kSymbols> lengths{};
    for (int s = 0; s < kSymbols; ++s) lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return lengths;
}

constexpr std::array<std::uint8_t, kSymbols> kFixedLengths = make_fixed_lengths();

// Bits written first-lowest into a growing byte buffer. reserve() is told,
// before each stretch of writing, at most how many bytes it adds.
class BitWriter {
public:
    BitWriter(PictureDeflater::StreamBytes& buffer, std::size_t start) : buffer_(buffer), out_(buffer.data() + start) {}

    void reserve(std::size_t bytes) {
        const std::size_t used = static_cast<std::size_t>(out_ - buffer_.data());
        const std::size_t needed = used + bytes + 8;
        if (needed > buffer_.size()) {
            buffer_.grow(std::max(needed, 2 * buffer_.size()), used);
            out_ = buffer_.data() + used;
        }
    }

    // length at most 32.
    void put(std::uint32_t bits, int length) {
        pending_ |= static_cast<std::uint64_t>(bits) << count_;
        count_ += length;
        if (count_ >= 32) {
            if constexpr (std::endian::native == std::endian::little) {
                const auto low = static_cast<std::uint32_t>(pending_);
                std::memcpy(out_, &low, 4);
                out_ += 4;
            } else {
                for (int i = 0; i < 4; ++i) *out_++ = static_cast<std::uint8_t>(pending_ >> (8 * i));
            }
            pending_ >>= 32;
            count_ -= 32;
        }
    }

    // Pads to a whole byte; the number of bytes in the buffer so far.
    std::size_t finish() {
        while (count_ > 0) {
            *out_++ = static_cast<std::uint8_t>(pending_);
            pending_ >>= 8;
            count_ -= 8;
        }
        count_ = 0;
        return static_cast<std::size_t>(out_ - buffer_.data());
    }

private:
    PictureDeflater::StreamBytes& buffer_;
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

// Deflate's fixed literal/length codes. They are the canonical code of 288
// symbols, two more (286 and 287, 8 bits) than a stream may use; made
// from the 286 alone, every 9-bit code would come out 4 too low.
const std::array<std::uint16_t, kSymbols>& fixed_codes() {
    static const std::array<std::uint16_t, kSymbols> codes = [] {
        std::array<std::uint8_t, kSymbols + 2> lengths{};
        std::copy(kFixedLengths.begin(), kFixedLengths.end(), lengths.begin());
        lengths[kSymbols] = lengths[kSymbols + 1] = 8;
        const std::array<std::uint16_t, kSymbols + 2> all = canonical_codes(lengths);
        std::array<std::uint16_t, kSymbols> used{};
        std::copy_n(all.begin(), kSymbols, used.begin());
        return used;
    }();
    return codes;
}

// A row's part of the Adler-32 check: the sum of its bytes and each byte
// times its distance from the row's end (itself included). A row equal to
// the one before has the same sums, so they are reused.
struct RowSums {
    std::uint64_t sum = 0, weighted = 0;

    // Appends n bytes whose own sums are s and w.
    void append(std::uint64_t n, std::uint64_t s, std::uint64_t w) {
        weighted += n * sum + w;
        sum += s;
    }
};

// Sixteen bytes a step with SSE2 (part of every x86-64): a byte-wise
// Adler-32 would take as long as the matching itself.
RowSums row_sums(const std::uint8_t* data, std::size_t size) {
    RowSums row;
#if defined(__SSE2__)
    constexpr std::size_t kStep = 16;
    // Steps gathered in 32-bit lanes before they are added up: none can
    // overflow in that many.
    constexpr std::size_t kMostSteps = 5536 / kStep;
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i last_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    auto lanes_total = [](__m128i lanes) {
        alignas(16) std::uint32_t lane[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), lanes);
        return std::uint64_t{lane[0]} + lane[1] + lane[2] + lane[3];
    };
    while (size >= kStep) {
        const std::size_t steps = std::min(size / kStep, kMostSteps);
        size -= steps * kStep;
        // sums: the bytes so far; earlier: the sums before each step;
        // weighted: each byte times its distance from the step's end.
        __m128i sums = zero, earlier = zero, weighted = zero;
        for (std::size_t k = 0; k < steps; ++k, data += kStep) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), first_weights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), last_weights));
        }
        row.append(steps * kStep, lanes_total(sums), kStep * lanes_total(earlier) + lanes_total(weighted));
    }
#endif
    for (std::size_t i = 0; i < size; ++i) row.append(1, data[i], data[i]);
    return row;
}

#if defined(KELVORIN_X86_VECTORS)
// The same sums 32 bytes a step with AVX2, counted from the row's start
// (the weighted sum is then the row's size times its sum less each byte
// times its position), so that a step of zeros, most of a plot, is passed
// over: a third of the instructions of the SSE2 way on a plot.
__attribute__((target("avx2"))) RowSums row_sums_avx2(const std::uint8_t* data, std::size_t size) {
    const __m256i zero = _mm256_setzero_si256();
    // Each byte's position in its step, for the bytes unpacked low and high
    // in each 128-bit half.
    const __m256i low_positions = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    const __m256i high_positions = _mm256_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    // sums and step_starts in 64-bit lanes: the bytes, and each step's
    // bytes times the step's start; in_step in 32-bit lanes, which a row
    // of the longest kind (16384 pixels) cannot overflow: each byte times
    // its position in its step.
    __m256i sums = zero, step_starts = zero, in_step = zero;
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        if (_mm256_testz_si256(bytes, bytes)) continue;
        const __m256i step_sums = _mm256_sad_epu8(bytes, zero);
        sums = _mm256_add_epi64(sums, step_sums);
        step_starts = _mm256_add_epi64(
            step_starts, _mm256_mul_epu32(step_sums, _mm256_set1_epi64x(static_cast<long long>(at))));
        in_step = _mm256_add_epi32(in_step, _mm256_madd_epi16(_mm256_unpacklo_epi8(bytes, zero), low_positions));
        in_step = _mm256_add_epi32(in_step, _mm256_madd_epi16(_mm256_unpackhi_epi8(bytes, zero), high_positions));
    }
    alignas(32) std::uint64_t wide[4];
    alignas(32) std::uint32_t narrow[8];
    std::uint64_t sum = 0, positioned = 0;
    _mm256_store_si256(reinterpret_cast<__m256i*>(wide), sums);
    for (const std::uint64_t lane : wide) sum += lane;
    _mm256_store_si256(reinterpret_cast<__m256i*>(wide), step_starts);
    for (const std::uint64_t lane : wide) positioned += lane;
    _mm256_store_si256(reinterpret_cast<__m256i*>(narrow), in_step);
    for (const std::uint32_t lane : narrow) positioned += lane;
    for (; at < size; ++at) {
        sum += data[at];
        positioned += at * data[at];
    }
    return {sum, size * sum - positioned};
}
#endif

RowSums row_sums(const std::uint8_t* data, std::size_t size, bool avx2) {
#if defined(KELVORIN_X86_VECTORS)
    if (avx2) return row_sums_avx2(data, size);
#else
    (void)avx2;
#endif
    return row_sums(data, size);
}

bool has_avx2(VectorUse use) {
#if defined(KELVORIN_X86_VECTORS)
    return use == VectorUse::best && __builtin_cpu_supports("avx2");
#else
    (void)use;
    return false;
#endif
}

struct Adler {
    std::uint64_t a = 1, b = 0;

    void add(const RowSums& row, std::size_t size) {
        b = (b + size * a + row.weighted) % kAdlerModulus;
        a = (a + row.sum) % kAdlerModulus;
    }
    std::uint32_t value() const { return static_cast<std::uint32_t>((b << 16) | a); }
};

// How many bytes from a on equal those from b, up to limit; sixteen or
// eight at a time.
std::size_t match_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
#if defined(__SSE2__)
    for (; n + 16 <= limit; n += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
        if (differ != 0) return n + static_cast<std::size_t>(std::countr_zero(differ));
    }
#endif
    for (; n + 8 <= limit; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::size_t>(std::countr_zero(x ^ y) >> 3);
            break;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// The deflate blocks: symbols are gathered, counted, and written a block at
// a time with whichever of the fixed codes and the block's own Huffman
// codes makes it smaller. A match copies either the pixel to the left
// (distance 3) or the row above (distance: one row of the stream).
class BlockWriter {
public:
    // The stream goes into buffer after its first start bytes.
    BlockWriter(PictureDeflater::StreamBytes& buffer, std::size_t start, std::uint32_t* symbols,
                std::size_t row_distance)
        : bits_(buffer, start), symbols_(symbols), above_(distance_symbol(row_distance)) {}

    // A symbol: a literal byte, or a copy of length 3..258 bytes from the
    // pixel to the left or from the row above.
    static std::uint32_t literal(std::uint8_t byte) { return byte; }
    static std::uint32_t match_left(std::size_t length) {
        return kSymbolIsMatch | static_cast<std::uint32_t>(length);
    }
    static std::uint32_t match_above(std::size_t length) {
        return kSymbolIsMatch | kMatchIsAbove | static_cast<std::uint32_t>(length);
    }

    void add(std::uint32_t symbol) {
        if (symbol_count_ == kBlockSymbols) write_block(false);
        symbols_[symbol_count_++] = symbol;
        if ((symbol & kSymbolIsMatch) == 0) {
            ++counts_[symbol];
            return;
        }
        const CodedValue& length = kLengthSymbols[symbol & 0xFFFF];
        const CodedValue& distance = distance_of(symbol);
        ++counts_[length.symbol];
        ++distance_counts_[distance.symbol];
        extra_bits_ += length.extra_length + distance.extra_length;
        ++matches_;
    }

    // Writes the last block; the bytes in the buffer so far, with room for
    // four more after them.
    std::size_t finish() {
        write_block(true);
        bits_.reserve(8);
        return bits_.finish();
    }

    // Ends one band of a stream deflated in bands. The last band's final
    // block ends the stream; any other band's block is not final and is
    // followed by an empty stored block, which pads the stream to a whole
    // byte, so that the next band's bytes follow on as they stand.
    std::size_t finish_band(bool last) {
        if (last) return finish();
        write_block(false);
        bits_.reserve(8);
        bits_.put(0, 3);  // not final, stored
        bits_.finish();
        bits_.reserve(8);
        bits_.put(0xFFFF0000u, 32);  // length 0 and its complement
        return bits_.finish();
    }

private:
    static constexpr std::uint32_t kSymbolIsMatch = 1u << 16;
    static constexpr std::uint32_t kMatchIsAbove = 1u << 17;

    const CodedValue& distance_of(std::uint32_t symbol) const { return (symbol & kMatchIsAbove) ? above_ : left_; }

    // The block's own Huffman codes and what the block costs with them.
    struct OwnCodes {
        std::array<std::uint8_t, kSymbols> lengths;
        std::array<std::uint8_t, kDistanceSymbols> distance_lengths;
        std::array<std::uint8_t, kCodeLengthSymbols> length_code_lengths;
        int literal_codes;
        int distance_codes;
        int stored_lengths;
        std::uint64_t cost;  // every bit of the block, header and end included
    };

    // The order in which the code-length code's lengths are stored.
    static constexpr int kOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

    // The block's cost with the fixed codes, header and end included:
    // distance codes are five bits each.
    std::uint64_t fixed_cost() const {
        std::uint64_t cost = 3 + extra_bits_ + 5 * matches_;
        for (std::size_t s = 0; s < kSymbols; ++s) cost += counts_[s] * kFixedLengths[s];
        return cost;
    }

    // The block's own codes. Each code needs at least two symbols counted;
    // missing ones are made up (and never written).
    OwnCodes own_codes() const {
        OwnCodes own{};
        std::array<std::uint32_t, kSymbols> counts = counts_;
        if (symbol_count_ == 0) counts[0] = 1;
        own.lengths = code_lengths(counts, kLongestCode);
        std::array<std::uint32_t, kDistanceSymbols> distance_counts = distance_counts_;
        auto distances_used = std::count_if(distance_counts.begin(), distance_counts.end(),
                                            [](std::uint32_t c) { return c > 0; });
        for (std::size_t s = 0; distances_used < 2; ++s)
            if (distance_counts[s] == 0) distance_counts[s] = 1, ++distances_used;
        own.distance_lengths = code_lengths(distance_counts, kLongestCode);
        own.literal_codes = kSymbols;
        while (own.literal_codes > 257 && own.lengths[static_cast<std::size_t>(own.literal_codes - 1)] == 0)
            --own.literal_codes;
        own.distance_codes = kDistanceSymbols;
        while (own.distance_codes > 1 && own.distance_lengths[static_cast<std::size_t>(own.distance_codes - 1)] == 0)
            --own.distance_codes;
        std::array<std::uint32_t, kCodeLengthSymbols> length_counts{};
        for (int s = 0; s < own.literal_codes; ++s) ++length_counts[own.lengths[static_cast<std::size_t>(s)]];
        for (int s = 0; s < own.distance_codes; ++s)
            ++length_counts[own.distance_lengths[static_cast<std::size_t>(s)]];
        own.length_code_lengths = code_lengths(length_counts, kLongestCodeLengthCode);
        own.stored_lengths = kCodeLengthSymbols;
        while (own.stored_lengths > 4 &&
               own.length_code_lengths[static_cast<std::size_t>(kOrder[own.stored_lengths - 1])] == 0)
            --own.stored_lengths;
        own.cost = 3 + 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(own.stored_lengths) + extra_bits_;
        for (std::size_t s = 0; s < kCodeLengthSymbols; ++s) own.cost += length_counts[s] * own.length_code_lengths[s];
        for (std::size_t s = 0; s < kSymbols; ++s) own.cost += counts_[s] * own.lengths[s];
        for (std::size_t s = 0; s < kDistanceSymbols; ++s) own.cost += distance_counts_[s] * own.distance_lengths[s];
        return own;
    }

    // The header of a block with its own codes, after the block's first three bits.
    void write_own_code_header(const OwnCodes& own) {
        bits_.put(2, 2);
        bits_.put(static_cast<std::uint32_t>(own.literal_codes - 257), 5);
        bits_.put(static_cast<std::uint32_t>(own.distance_codes - 1), 5);
        bits_.put(static_cast<std::uint32_t>(own.stored_lengths - 4), 4);
        for (int i = 0; i < own.stored_lengths; ++i)
            bits_.put(own.length_code_lengths[static_cast<std::size_t>(kOrder[i])], 3);
        const std::array<std::uint16_t, kCodeLengthSymbols> length_codes = canonical_codes(own.length_code_lengths);
        const auto put_length = [&](std::uint8_t length) {
            bits_.put(length_codes[length], own.length_code_lengths[length]);
        };
        for (int s = 0; s < own.literal_codes; ++s) put_length(own.lengths[static_cast<std::size_t>(s)]);
        for (int s = 0; s < own.distance_codes; ++s) put_length(own.distance_lengths[static_cast<std::size_t>(s)]);
    }

    // The gathered symbols and the end of the block, in the codes `used`
    // (the block's own distance codes when own, else the fixed ones).
    void write_symbols(const std::array<std::uint8_t, kSymbols>& used, bool own,
                       const std::array<std::uint8_t, kDistanceSymbols>& distance_lengths) {
        const std::array<std::uint16_t, kSymbols> codes = own ? canonical_codes(used) : fixed_codes();
        // The code, with its extra bits, of each of the two distances.
        const std::array<std::uint16_t, kDistanceSymbols> distance_codes_own = canonical_codes(distance_lengths);
        const auto distance_bits = [&](const CodedValue& d) {
            const int length = own ? distance_lengths[d.symbol] : 5;
            const std::uint32_t code = own ? distance_codes_own[d.symbol] : reversed(d.symbol, 5);
            return std::pair<std::uint32_t, int>{code | std::uint32_t{d.extra} << length, length + d.extra_length};
        };
        const std::pair<std::uint32_t, int> left_bits = distance_bits(left_), above_bits = distance_bits(above_);
        // Each length's code and extra bits together: one write.
        std::array<std::pair<std::uint32_t, int>, kLongestMatch + 1> length_bits{};
        for (int n = 3; n <= kLongestMatch; ++n) {
            const CodedValue& length = kLengthSymbols[static_cast<std::size_t>(n)];
            const int code_length = used[length.symbol];
            length_bits[static_cast<std::size_t>(n)] = {codes[length.symbol] | std::uint32_t{length.extra} << code_length,
                                                        code_length + length.extra_length};
        }
        for (std::size_t i = 0; i < symbol_count_; ++i) {
            const std::uint32_t symbol = symbols_[i];
            if ((symbol & kSymbolIsMatch) == 0) {
                bits_.put(codes[symbol], used[symbol]);
                continue;
            }
            const std::pair<std::uint32_t, int>& length = length_bits[symbol & 0xFFFF];
            bits_.put(length.first, length.second);
            const std::pair<std::uint32_t, int>& distance = (symbol & kMatchIsAbove) ? above_bits : left_bits;
            bits_.put(distance.first, distance.second);
        }
        bits_.put(codes[kEndOfBlock], used[kEndOfBlock]);
    }

    // Writes the gathered symbols as one block, in whichever codes make it
    // smaller, and starts the next block empty.
    void write_block(bool last) {
        counts_[kEndOfBlock] = 1;
        const std::uint64_t fixed = fixed_cost();
        const OwnCodes own_codes_of_block = own_codes();
        const bool own = own_codes_of_block.cost < fixed;
        bits_.reserve(std::min(own_codes_of_block.cost, fixed) / 8 + 8);
        bits_.put(last ? 1 : 0, 1);
        if (own) {
            write_own_code_header(own_codes_of_block);
        } else {
            bits_.put(1, 2);
        }
        write_symbols(own ? own_codes_of_block.lengths : kFixedLengths, own, own_codes_of_block.distance_lengths);
        symbol_count_ = 0;
        counts_.fill(0);
        distance_counts_.fill(0);
        matches_ = 0;
        extra_bits_ = 0;
    }

    BitWriter bits_;
    std::uint32_t* symbols_;
    const CodedValue left_ = distance_symbol(kPixelBytes);
    const CodedValue above_;
    std::size_t symbol_count_ = 0;
    std::array<std::uint32_t, kSymbols> counts_{};
    std::array<std::uint32_t, kDistanceSymbols> distance_counts_{};
    std::uint64_t matches_ = 0;
    std::uint64_t extra_bits_ = 0;
};

// One row of the stream as the matcher gets it: its bytes, and whether it
// is known to equal the row before.
struct StreamRow {
    const std::uint8_t* bytes;
    bool same_as_previous;
};

// Room a converted row needs beyond its own bytes.
constexpr std::size_t kRowSlack = 8;

// Writes the row's bytes 0, R, G, B, ... (the filter byte only when asked)
// from Cairo's 32-bit pixels. out has kRowSlack bytes of room beyond the
// row. Where the processor has SSSE3, four pixels are turned around in
// one shuffle (a pixel at a time, the turning around would take half the
// deflating), and with AVX2 eight.
#if defined(KELVORIN_X86_VECTORS)
__attribute__((target("ssse3"))) void convert_cairo_row_ssse3(const unsigned char* pixels, int width,
                                                              std::uint8_t* out, int& done) {
    const __m128i to_rgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * static_cast<std::size_t>(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(four, to_rgb));
    }
    done = x;
}
#endif

#if defined(KELVORIN_X86_VECTORS)
// Eight pixels a step with AVX2: each half turned around as with SSSE3,
// then the two twelve-byte runs put side by side.
__attribute__((target("avx2"))) void convert_cairo_row_avx2(const unsigned char* pixels, int width,
                                                            std::uint8_t* out, int& done) {
    const __m256i to_rgb = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                            2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i side_by_side = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= width; x += 8, out += 24) {
        const __m256i eight =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * static_cast<std::size_t>(x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(eight, to_rgb), side_by_side));
    }
    done = x;
}
#endif

// The ways the processor offers of turning pixels around.
struct RowConversion {
    bool ssse3 = false, avx2 = false;
};

void convert_cairo_row(const unsigned char* pixels, int width, bool filter_byte, RowConversion ways,
                       std::uint8_t* out) {
    if (filter_byte) *out++ = 0;
    int x = 0;
#if defined(KELVORIN_X86_VECTORS)
    if (ways.avx2) {
        convert_cairo_row_avx2(pixels, width, out, x);
        out += 3 * static_cast<std::size_t>(x);
    }
    if (ways.ssse3) {
        int done = 0;
        convert_cairo_row_ssse3(pixels + 4 * static_cast<std::size_t>(x), width - x, out, done);
        x += done;
        out += 3 * static_cast<std::size_t>(done);
    }
#else
    (void)ways;
#endif
    for (; x < width; ++x, out += 3) {
        std::uint32_t p;
        std::memcpy(&p, pixels + 4 * static_cast<std::size_t>(x), 4);
        if constexpr (std::endian::native == std::endian::little) {
            // 0x??RRGGBB to the bytes R, G, B and one byte the next pixel overwrites.
            const std::uint32_t rgb = __builtin_bswap32(p) >> 8;
            std::memcpy(out, &rgb, 4);
        } else {
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
        }
    }
}

}  // namespace

void cairo_rows_to_rgb(const unsigned char* data, int stride, int width, int rows, std::uint8_t* out,
                       std::size_t room) {
    RowConversion ways;
#if defined(KELVORIN_X86_VECTORS)
    ways.ssse3 = __builtin_cpu_supports("ssse3");
    ways.avx2 = has_avx2(VectorUse::best);
#endif
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(width);
    for (int row = 0; row < rows; ++row, out += row_bytes, room -= row_bytes) {
        const unsigned char* pixels = data + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        if (room >= row_bytes + kRowSlack) {
            convert_cairo_row(pixels, width, false, ways, out);
            continue;
        }
        // Too near the end of out for the converters' few bytes of overrun:
        // the row goes in pieces through a buffer of its own.
        constexpr int kPiece = 32;
        std::uint8_t piece[3 * kPiece + kRowSlack];
        for (int x = 0; x < width; x += kPiece) {
            const int count = std::min(kPiece, width - x);
            convert_cairo_row(pixels + 4 * static_cast<std::size_t>(x), count, false, ways, piece);
            std::memcpy(out + 3 * static_cast<std::size_t>(x), piece, 3 * static_cast<std::size_t>(count));
        }
    }
}

namespace {

// One row's symbols, in order, to put: at each position the longer copy of
// the pixel to the left or the same place in the row above (above null:
// none), else literals to the end of the pixel.
template <class Put>
void match_row(const std::uint8_t* bytes, const std::uint8_t* above, std::size_t row_bytes, Put&& put) {
    std::size_t at = 0;
    while (at < row_bytes) {
        // A copy from the left is preferred: its distance takes fewer bits.
        const std::size_t limit = std::min<std::size_t>(kLongestMatch, row_bytes - at);
        std::size_t best = at >= kPixelBytes ? match_length(bytes + at, bytes + at - kPixelBytes, limit) : 0;
        bool from_above = false;
        if (above && best < limit) {
            const std::size_t run = match_length(bytes + at, above + at, limit);
            if (run > best) best = run, from_above = true;
        }
        if (best >= 3) {
            put(from_above ? BlockWriter::match_above(best) : BlockWriter::match_left(best));
            at += best;
        } else {
            // No copy here: the rest of this pixel goes as literals too,
            // as a copy starting within a pixel seldom pays.
            for (const std::size_t pixel_end = std::min(at + kPixelBytes, row_bytes); at < pixel_end;)
                put(BlockWriter::literal(bytes[at++]));
        }
    }
}

}  // namespace

template <class RowReader>
PictureDeflater::Stream PictureDeflater::deflate(int width, int height, RowFilterByte filter, RowReader& read_row) {
    if (width <= 0 || height <= 0) return {nullptr, 0};
    const std::size_t row_bytes = (filter == RowFilterByte::png ? 1 : 0) + kPixelBytes * static_cast<std::size_t>(width);
    // A plot packs into a few per cent of its bytes: the buffer starts small,
    // so that the memory after it stays in use, grows when a picture needs
    // more, and is kept for the next one.
    buffer_.grow(kFirstBufferBytes, 0);
    if (!symbols_) symbols_ = std::make_unique_for_overwrite<std::uint32_t[]>(kBlockSymbols);
    buffer_[0] = 0x78;  // deflate, 32 KiB window
    buffer_[1] = 0x01;  // fastest; (0x7801 % 31) == 0
    const bool match_above = row_bytes <= kWindow;
    BlockWriter blocks_out(buffer_, 2, symbols_.get(), match_above ? row_bytes : kPixelBytes);
    const bool avx2 = has_avx2(vectors_);
    Adler adler;
    RowSums sums;
    const std::uint8_t* previous = nullptr;
    row_symbols_.reserve(row_bytes);
    for (int y = 0; y < height; ++y) {
        const StreamRow row = read_row(y);
        const std::uint8_t* bytes = row.bytes;
        if (!(row.same_as_previous && y > 0)) sums = row_sums(bytes, row_bytes, avx2);
        adler.add(sums, row_bytes);
        const std::uint8_t* above = match_above ? previous : nullptr;
        previous = bytes;
        if (row.same_as_previous && y > 0) {
            // The row before's symbols make this row too: its literals and
            // copies from the left are the same bytes, and a copy from above
            // now copies the row before, which is this row.
            for (const std::uint32_t symbol : row_symbols_) blocks_out.add(symbol);
            continue;
        }
        row_symbols_.clear();
        match_row(bytes, above, row_bytes, [&](std::uint32_t symbol) {
            row_symbols_.push_back(symbol);
            blocks_out.add(symbol);
        });
    }
    std::size_t size = blocks_out.finish();
    const std::uint32_t check = adler.value();
    for (int shift = 24; shift >= 0; shift -= 8) buffer_[size++] = static_cast<std::uint8_t>(check >> shift);
    return {buffer_.data(), size};
}

void PictureDeflater::StreamBytes::grow(std::size_t size, std::size_t keep) {
    if (size <= size_) return;
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (keep > 0) std::memcpy(grown.get(), bytes_.get(), std::min(keep, size_));
    bytes_ = std::move(grown);
    size_ = size;
}

PictureDeflater::Stream PictureDeflater::deflate_cairo(const unsigned char* pixels, int width, int height, int stride,
                                                       RowFilterByte filter) {
    if (pixels == nullptr) return {nullptr, 0};
    return deflate_cairo(
        [pixels, stride](int y) { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride); },
        width, height, stride, filter);
}

PictureDeflater::Stream PictureDeflater::deflate_cairo(const CairoRows& row_at, int width, int height, int stride,
                                                       RowFilterByte filter) {
    if (width <= 0 || height <= 0) return {nullptr, 0};
    const bool filter_byte = filter == RowFilterByte::png;
    const std::size_t row_bytes = (filter_byte ? 1 : 0) + kPixelBytes * static_cast<std::size_t>(width);
    const std::size_t pixel_row_bytes = 4 * static_cast<std::size_t>(width);
    const std::size_t slot = row_bytes + kRowSlack;
    rows_.resize(2 * slot);
    int current = 1;
    RowConversion ways;
#if defined(KELVORIN_X86_VECTORS)
    ways.ssse3 = __builtin_cpu_supports("ssse3");
    ways.avx2 = has_avx2(vectors_);
#endif
    // Rows whose pixels equal the row before keep its converted bytes.
    auto read_row = [&](int y) {
        const unsigned char* row = row_at(y);
        if (y > 0 && std::memcmp(row, row - stride, pixel_row_bytes) == 0)
            return StreamRow{rows_.data() + current * slot, true};
        current ^= 1;
        std::uint8_t* out = rows_.data() + current * slot;
        convert_cairo_row(row, width, filter_byte, ways, out);
        return StreamRow{out, false};
    };
    return deflate(width, height, filter, read_row);
}

PictureDeflater::Stream PictureDeflater::deflate_rgb(const std::uint8_t* rgb, int width, int height,
                                                     RowFilterByte filter) {
    if (rgb == nullptr || width <= 0 || height <= 0) return {nullptr, 0};
    const std::size_t pixel_row_bytes = kPixelBytes * static_cast<std::size_t>(width);
    if (filter == RowFilterByte::none) {
        // The rows are the stream as they stand.
        auto read_row = [&](int y) {
            const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * pixel_row_bytes;
            return StreamRow{row, y > 0 && std::memcmp(row, row - pixel_row_bytes, pixel_row_bytes) == 0};
        };
        return deflate(width, height, filter, read_row);
    }
    rows_.resize(2 * (pixel_row_bytes + 1));
    int current = 1;
    auto read_row = [&](int y) {
        const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * pixel_row_bytes;
        if (y > 0 && std::memcmp(row, row - pixel_row_bytes, pixel_row_bytes) == 0)
            return StreamRow{rows_.data() + current * (pixel_row_bytes + 1), true};
        current ^= 1;
        std::uint8_t* out = rows_.data() + current * (pixel_row_bytes + 1);
        out[0] = 0;
        std::memcpy(out + 1, row, pixel_row_bytes);
        return StreamRow{out, false};
    };
    return deflate(width, height, filter, read_row);
}

PictureDeflater::Band PictureDeflater::deflate_rgb_band(const std::uint8_t* rgb, int width, int first, int end,
                                                       bool last) {
    if (rgb == nullptr || width <= 0 || first < 0 || end <= first) return {};
    const std::size_t row_bytes = kPixelBytes * static_cast<std::size_t>(width);
    buffer_.grow(kFirstBufferBytes, 0);
    if (!symbols_) symbols_ = std::make_unique_for_overwrite<std::uint32_t[]>(kBlockSymbols);
    const bool match_above = row_bytes <= kWindow;
    BlockWriter blocks_out(buffer_, 0, symbols_.get(), match_above ? row_bytes : kPixelBytes);
    const bool avx2 = has_avx2(vectors_);
    Adler adler;
    RowSums sums;
    row_symbols_.reserve(row_bytes);
    for (int y = first; y < end; ++y) {
        const std::uint8_t* bytes = rgb + static_cast<std::size_t>(y) * row_bytes;
        // The row above is in the stream just before this one, also at the
        // band's first row: the band before ends with it.
        const std::uint8_t* above = match_above && y > 0 ? bytes - row_bytes : nullptr;
        const bool same_as_previous = y > first && std::memcmp(bytes, bytes - row_bytes, row_bytes) == 0;
        if (!same_as_previous) sums = row_sums(bytes, row_bytes, avx2);
        adler.add(sums, row_bytes);
        if (same_as_previous) {
            // As in deflate(): the row before's symbols make this row too.
            for (const std::uint32_t symbol : row_symbols_) blocks_out.add(symbol);
            continue;
        }
        row_symbols_.clear();
        match_row(bytes, above, row_bytes, [&](std::uint32_t symbol) {
            row_symbols_.push_back(symbol);
            blocks_out.add(symbol);
        });
    }
    const std::size_t size = blocks_out.finish_band(last);
    return {{buffer_.data(), size}, static_cast<std::uint32_t>(adler.a), static_cast<std::uint32_t>(adler.b),
            static_cast<std::uint64_t>(end - first) * row_bytes};
}

void join_deflated_bands(const std::vector<PictureDeflater::Band>& bands, std::vector<std::uint8_t>& out) {
    out.clear();
    if (bands.empty()) return;
    std::size_t size = 2 + 4;
    for (const PictureDeflater::Band& band : bands) size += band.data.size;
    out.reserve(size);
    out.push_back(0x78);  // deflate, 32 KiB window
    out.push_back(0x01);  // fastest; (0x7801 % 31) == 0
    // The Adler-32 sums of the bands, run on: the bytes of each band after
    // the first add its sum (less the starting 1) to every later running sum.
    std::uint64_t a = 1, b = 0;
    for (const PictureDeflater::Band& band : bands) {
        out.insert(out.end(), band.data.data, band.data.data + band.data.size);
        const std::uint64_t length = band.bytes % kAdlerModulus;
        b = (b + band.adler_b + length * ((a + kAdlerModulus - 1) % kAdlerModulus)) % kAdlerModulus;
        a = (a + band.adler_a + kAdlerModulus - 1) % kAdlerModulus;
    }
    const std::uint32_t check = static_cast<std::uint32_t>((b << 16) | a);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(check >> shift));
}

}  // namespace kelvorin::render
