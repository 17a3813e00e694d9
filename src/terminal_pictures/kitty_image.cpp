#include "terminal_pictures/kitty_image.h"

#include <algorithm>
#include <array>

#include "core/worker_pool.h"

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

std::string KittyEncoder::encode(const std::uint8_t* rgb, int width, int height, int columns, int rows,
                                 WorkerPool* workers) {
    if (rgb == nullptr || width <= 0 || height <= 0) return {};
    // The picture is deflated by PictureDeflater, which matches only the
    // pixel to the left and the one above: a plot is long runs and rows
    // like the row above, so that finds nearly all zlib would, much faster.
    // Bands of at least this many rows are deflated side by side, four a
    // thread, so that a thread held up by other programs holds up little
    // of the picture.
    constexpr int kFewestRowsPerBand = 32;
    const int parts = workers == nullptr || workers->threads() == 1
                          ? 1
                          : std::clamp(height / kFewestRowsPerBand, 1, 4 * workers->threads());
    render::PictureDeflater::Stream packed{nullptr, 0};
    if (parts == 1) {
        packed = deflater_.deflate_rgb(rgb, width, height, render::RowFilterByte::none);
    } else {
        while (band_deflaters_.size() < static_cast<std::size_t>(parts))
            band_deflaters_.push_back(std::make_unique<render::PictureDeflater>());
        bands_.assign(static_cast<std::size_t>(parts), {});
        workers->run(parts, [&](int k) {
            const int first = height * k / parts, end = height * (k + 1) / parts;
            bands_[static_cast<std::size_t>(k)] =
                band_deflaters_[static_cast<std::size_t>(k)]->deflate_rgb_band(rgb, width, first, end, k == parts - 1);
        });
        render::join_deflated_bands(bands_, joined_);
        packed = {joined_.data(), joined_.size()};
    }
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
