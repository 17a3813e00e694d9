#include "platform/picture_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvorin::platform {
namespace {

constexpr std::size_t kWindow = 32768;   // farthest distance a match may reach
constexpr std::size_t kLongestMatch = 258;

// A code as it goes into the stream: its bits, first bit lowest, and how many.
struct Code {
    std::uint32_t bits = 0;
    int count = 0;
};

constexpr std::uint32_t reversed(std::uint32_t value, int count) {
    std::uint32_t out = 0;
    for (int i = 0; i < count; ++i) out |= ((value >> i) & 1u) << (count - 1 - i);
    return out;
}

// The fixed Huffman code of a literal/length symbol (0..287).
constexpr Code fixed_symbol(int symbol) {
    if (symbol < 144) return {reversed(0x30u + static_cast<unsigned>(symbol), 8), 8};
    if (symbol < 256) return {reversed(0x190u + static_cast<unsigned>(symbol - 144), 9), 9};
    if (symbol < 280) return {reversed(static_cast<unsigned>(symbol - 256), 7), 7};
    return {reversed(0xC0u + static_cast<unsigned>(symbol - 280), 8), 8};
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Tables {
    std::array<Code, 256> literal{};
    std::array<Code, kLongestMatch + 1> length{};  // code and extra bits of each length 3..258
};

constexpr Tables make_tables() {
    Tables t;
    for (int c = 0; c < 256; ++c) t.literal[static_cast<std::size_t>(c)] = fixed_symbol(c);
    for (int length = 3; length <= static_cast<int>(kLongestMatch); ++length) {
        int k = static_cast<int>(kLengthBase.size()) - 1;
        while (kLengthBase[static_cast<std::size_t>(k)] > length) --k;
        const Code symbol = fixed_symbol(257 + k);
        const auto extra = static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(k)]);
        t.length[static_cast<std::size_t>(length)] = {symbol.bits | extra << symbol.count,
                                                       symbol.count + kLengthExtra[static_cast<std::size_t>(k)]};
    }
    return t;
}

constexpr Tables kTables = make_tables();

// The fixed code and extra bits of a distance (1..32768).
Code distance_code(std::size_t distance) {
    int k = static_cast<int>(kDistanceBase.size()) - 1;
    while (static_cast<std::size_t>(kDistanceBase[static_cast<std::size_t>(k)]) > distance) --k;
    const auto extra = static_cast<std::uint32_t>(distance - static_cast<std::size_t>(kDistanceBase[static_cast<std::size_t>(k)]));
    return {reversed(static_cast<std::uint32_t>(k), 5) | extra << 5, 5 + kDistanceExtra[static_cast<std::size_t>(k)]};
}

// How many bytes from a on equal those from b, up to limit; eight at a time.
std::size_t match_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
            break;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// The Adler-32 check of the data. zlib's took 2.6 ms for a 1920 x 1440
// picture, as long as the matching; sixteen bytes a step with SSE2 (part
// of every x86-64) take 0.7 ms.
std::uint32_t adler32_of(const std::uint8_t* data, std::size_t size) {
#if defined(__SSE2__)
    constexpr std::uint64_t kModulus = 65521;
    constexpr std::size_t kStep = 16;
    // Steps between reductions: no 32-bit lane can overflow in that many.
    constexpr std::size_t kMostSteps = 5536 / kStep;
    std::uint64_t a = 1, b = 0;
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
        b = (b + a * kStep * steps + kStep * lanes_total(earlier) + lanes_total(weighted)) % kModulus;
        a = (a + lanes_total(sums)) % kModulus;
    }
    for (std::size_t i = 0; i < size; ++i) {
        a += data[i];
        b += a;
    }
    return static_cast<std::uint32_t>((b % kModulus) << 16 | (a % kModulus));
#else
    return static_cast<std::uint32_t>(adler32_z(adler32_z(0, nullptr, 0), data, size));
#endif
}

class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    // count <= 32
    void put(std::uint32_t bits, int count) {
        pending_ |= static_cast<std::uint64_t>(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            for (int i = 0; i < 4; ++i) *out_++ = static_cast<std::uint8_t>(pending_ >> (8 * i));
            pending_ >>= 32;
            filled_ -= 32;
        }
    }
    // Writes the bits still held, up to the next whole byte; returns the end.
    std::uint8_t* finish() {
        for (; filled_ > 0; filled_ -= 8, pending_ >>= 8) *out_++ = static_cast<std::uint8_t>(pending_);
        filled_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t pending_ = 0;
    int filled_ = 0;
};

}  // namespace

PictureDeflater::Stream PictureDeflater::deflate(const std::uint8_t* data, std::size_t size, std::size_t row_bytes,
                                                 std::size_t pixel_bytes) {
    // No code costs more than 9 bits a byte it stands for: header, block
    // bits, every byte a literal, end code, 4 bytes of flush slack, Adler-32.
    const std::size_t bound = 2 + (3 + size * 9 + 7) / 8 + 1 + 8 + 4;
    if (bound > capacity_) {
        // Left uninitialised: only the pages the stream reaches are touched.
        buffer_.reset(new std::uint8_t[bound]);
        capacity_ = bound;
    }
    std::uint8_t* out = buffer_.get();
    *out++ = 0x78;  // deflate, 32 KiB window
    *out++ = 0x01;  // no dictionary; header check bits
    BitWriter bits(out);
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed Huffman codes
    const bool above = row_bytes > 0 && row_bytes <= kWindow;
    const bool left = pixel_bytes > 0 && pixel_bytes <= kWindow;
    const Code above_code = above ? distance_code(row_bytes) : Code{};
    const Code left_code = left ? distance_code(pixel_bytes) : Code{};
    std::size_t at = 0;
    while (at < size) {
        const std::size_t limit = std::min(kLongestMatch, size - at);
        std::size_t best = 0;
        const Code* distance = nullptr;
        if (above && at >= row_bytes) {
            best = match_length(data + at, data + at - row_bytes, limit);
            distance = &above_code;
        }
        if (left && best < limit && at >= pixel_bytes) {
            const std::size_t run = match_length(data + at, data + at - pixel_bytes, limit);
            if (run > best) best = run, distance = &left_code;
        }
        if (best >= 3) {
            const Code& length = kTables.length[best];
            bits.put(length.bits, length.count);
            bits.put(distance->bits, distance->count);
            at += best;
        } else {
            const Code& literal = kTables.literal[data[at]];
            bits.put(literal.bits, literal.count);
            ++at;
        }
    }
    bits.put(0, 7);  // end of block
    out = bits.finish();
    const std::uint32_t check = adler32_of(data, size);
    for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<std::uint8_t>(check >> shift);
    return {buffer_.get(), static_cast<std::size_t>(out - buffer_.get())};
}

}  // namespace kelvorin::platform
