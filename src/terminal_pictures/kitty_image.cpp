#include "terminal_pictures/kitty_image.h"

#include <algorithm>
#include <array>

namespace kelvorin::terminal_pictures {
namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes a sequence may carry
// Each chunk's raw bytes are a multiple of 3, so each base64 part stands alone.
constexpr std::size_t kRawChunk = kChunk / 4 * 3;

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two base64 digits of every 12 bits: two lookups for three bytes.
constexpr std::array<char, 4096 * 2> make_digit_pairs() {
    std::array<char, 4096 * 2> pairs{};
    for (std::size_t v = 0; v < 4096; ++v) {
        pairs[2 * v] = kDigits[v >> 6];
        pairs[2 * v + 1] = kDigits[v & 63];
    }
    return pairs;
}
constexpr std::array<char, 4096 * 2> kDigitPairs = make_digit_pairs();

// Writes the base64 text of size bytes at out; returns its end.
char* put_base64(char* out, const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
        const char* high = &kDigitPairs[2 * (v >> 12)];
        const char* low = &kDigitPairs[2 * (v & 4095)];
        out[0] = high[0], out[1] = high[1], out[2] = low[0], out[3] = low[1];
        out += 4;
    }
    if (i < size) {
        const unsigned v = (unsigned{data[i]} << 16) | (i + 1 < size ? unsigned{data[i + 1]} << 8 : 0u);
        *out++ = kDigits[v >> 18];
        *out++ = kDigits[(v >> 12) & 63];
        *out++ = i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

}  // namespace

std::string KittyEncoder::encode(const std::uint8_t* rgb, int width, int height, int columns, int rows) {
    if (rgb == nullptr || width <= 0 || height <= 0) return {};
    // zlib's quickest setting (level 1, run lengths only) took 14 ms for a
    // 1920 x 1440 plot; matching only the pixel to the left and the one
    // above takes a quarter of that.
    const render::PictureDeflater::Stream packed =
        deflater_.deflate_rgb(rgb, width, height, render::RowFilterByte::none);
    const std::string first_keys = "a=T,q=2,f=24,o=z,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                                   ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,";
    const std::size_t chunks = (packed.size + kRawChunk - 1) / kRawChunk;
    // Each chunk: ESC _ G, "m=1;", its digits, ESC backslash.
    std::string out(first_keys.size() + chunks * (3 + 4 + kChunk + 2), '\0');
    char* at = out.data();
    for (std::size_t done = 0; done < packed.size; done += kRawChunk) {
        const std::size_t n = std::min(kRawChunk, packed.size - done);
        at = std::copy_n("\x1b_G", 3, at);
        if (done == 0) at = std::copy(first_keys.begin(), first_keys.end(), at);
        at = std::copy_n(done + n >= packed.size ? "m=0;" : "m=1;", 4, at);
        at = put_base64(at, packed.data + done, n);
        at = std::copy_n("\x1b\\", 2, at);
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

}  // namespace kelvorin::terminal_pictures
