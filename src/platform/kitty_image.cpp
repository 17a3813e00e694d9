/*
 * Packs RGB pixels with zlib and wraps the result as kitty graphics escape sequences. kitty_image
 * compresses the whole picture in one deflate call, then cuts the output into pieces that each fit
 * one sequence. append_base64 encodes each piece on its own.
 */
#include "platform/kitty_image.h"

#include <zlib.h>

#include <vector>

namespace kelvorin::platform {
namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes a sequence may carry

// Each three input bytes become four digits; a leftover byte gives two digits and "==", two
// leftover bytes give three digits and "=".
void append_base64(std::string& out, const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < size) {
        const unsigned v = (unsigned{data[i]} << 16) | (i + 1 < size ? unsigned{data[i + 1]} << 8 : 0u);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

std::string kitty_image(const std::uint8_t* rgb, int width, int height, int columns, int rows) {
    if (rgb == nullptr || width <= 0 || height <= 0) return {};
    const uLong size = static_cast<uLong>(width) * static_cast<uLong>(height) * 3;
    // Run-length matches only: a plot is long runs of one colour, and this
    // is the quickest way zlib has to pack them.
    std::vector<unsigned char> packed(compressBound(size));
    z_stream stream{};
    // Level 1 with the run-length strategy, a 32 KiB window and memory level 8.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    stream.next_in = const_cast<Bytef*>(rgb);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t packed_size = stream.total_out;
    deflateEnd(&stream);
    // Anything other than a finished stream gives empty text, so no partial image is sent.
    if (status != Z_STREAM_END) return {};
    // Each chunk's raw bytes are a multiple of 3, so each base64 part stands alone.
    constexpr std::size_t kRawChunk = kChunk / 4 * 3;
    std::string out;
    out.reserve(packed_size * 4 / 3 + packed_size / kRawChunk * 16 + 128);
    // For example, 7000 packed bytes go as 3072, 3072 and 856; only the last piece carries m=0,
    // and only the first carries the image keys.
    for (std::size_t at = 0; at < packed_size; at += kRawChunk) {
        const std::size_t n = std::min<std::size_t>(kRawChunk, packed_size - at);
        const bool last = at + n >= packed_size;
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,q=2,f=24,o=z,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                   ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,";
        }
        out += last ? "m=0;" : "m=1;";
        append_base64(out, packed.data() + at, n);
        out += "\x1b\\";
    }
    return out;
}

}  // namespace kelvorin::platform
