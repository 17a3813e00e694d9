#include "render/picture_deflate.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace kelvorin::render {
namespace {

using Colour = std::function<std::uint32_t(int x, int y)>;  // 0xRRGGBB

// A picture in both forms the deflater reads, and the stream bytes it must
// inflate to.
struct Picture {
    int width, height;
    Colour colour;

    // Cairo's 32-bit words, rows padded to stride; the top byte is either
    // 0xFF throughout or changes from pixel to pixel (it is not part of the
    // colour, and rows equal in colour may differ in it).
    std::vector<std::uint8_t> cairo(int stride, bool varied_top_byte) const {
        std::vector<std::uint8_t> bytes(static_cast<size_t>(stride) * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t top = varied_top_byte ? static_cast<std::uint32_t>(x * 37 + y) & 0xFF : 0xFF;
                const std::uint32_t p = top << 24 | colour(x, y);
                std::memcpy(&bytes[static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x)], &p, 4);
            }
        return bytes;
    }
    std::vector<std::uint8_t> rgb() const { return rows(false); }
    // R, G, B of each pixel, each row led by filter byte 0 when asked.
    std::vector<std::uint8_t> rows(bool filter_bytes) const {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < height; ++y) {
            if (filter_bytes) out.push_back(0);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = colour(x, y);
                out.insert(out.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                       static_cast<std::uint8_t>(p)});
            }
        }
        return out;
    }
};

// zlib's own inflate, which also checks the Adler-32 sum.
::testing::AssertionResult inflates_to(PictureDeflater::Stream stream, const std::vector<std::uint8_t>& expected) {
    std::vector<std::uint8_t> inflated(expected.size() + 16);
    uLongf size = inflated.size();
    const int status = uncompress(inflated.data(), &size, stream.data, stream.size);
    if (status != Z_OK) return ::testing::AssertionFailure() << "inflate status " << status;
    inflated.resize(size);
    if (inflated != expected) return ::testing::AssertionFailure() << "inflated bytes differ";
    return ::testing::AssertionSuccess();
}

std::uint32_t hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return (h ^ h >> 13) & 0xFFFFFF;
}

// Pictures that take every path of the matching and the checksum: runs
// around the longest match (86 pixels) and its multiples, rows equal to the
// row above and rows nearly so, short runs, lone bytes, noise over several
// blocks, tiny pictures, all bytes 255 (the checksum's largest sums), rows
// just short of deflate's window and rows too long to be matched above.
// Each is read from Cairo pixels and from packed RGB, with and without
// filter bytes, by one deflater whose buffers are reused, and again by one
// that uses only the vector instructions every x86-64 has.
TEST(PictureDeflate, EveryPictureInflatesToItsRowsExactly) {
    const auto run_row = [](int x) {
        int start = 0;
        std::uint32_t colour = 0xAA5500;
        for (const int length : {1, 2, 3, 85, 86, 87, 172, 173, 258}) {
            if (x < start + length) return colour;
            start += length;
            colour ^= 0xFF00FF;
        }
        return 0u;
    };
    const std::vector<Picture> cases = {
        {1, 1, [](int, int) { return 0x123456u; }},
        {1, 500, [](int, int y) { return y < 250 ? 0xABCDEFu : hash(0, y / 3); }},
        // A block small enough for the fixed codes, with bytes of 144 and
        // more, whose fixed codes are nine bits long.
        {1, 25, [](int, int y) { return hash(0, 83 + y / 3); }},
        {400, 300, [](int, int) { return 0xFFFFFFu; }},
        {344, 200, [](int, int) { return 0u; }},  // rows of 4 x 258 + 1 bytes with filter bytes
        {700, 6, [&](int x, int y) { return y % 3 == 0 ? run_row(x) : y % 3 == 1 ? (x < 350 ? 0xFFFFFFu : 0u)
                                                                  : x % 5 == 0 ? hash(x, y) : 0x102030u; }},
        {333, 251,
         [](int x, int y) {
             if (y == x / 2) return 0xC8C9CAu;  // a diagonal
             if (x % 50 == 0 || y % 40 == 0) return 0x555555u;
             return x % 97 == 3 ? 0x001122u : 0u;
         }},
        {97, 31, [](int x, int y) { return static_cast<std::uint32_t>((x / 2 + y / 3) % 5) * 0x010101u; }},
        {300, 300, hash},
        {10922, 3, [](int x, int y) { return x % 700 < 5 ? 0xFF0000u + static_cast<std::uint32_t>(y) : 0x00FF00u; }},
        {10923, 3, [](int x, int y) { return x % 700 < 5 ? 0xFF0000u + static_cast<std::uint32_t>(y) : 0x00FF00u; }},
        {16384, 2, [](int x, int y) { return y == 0 ? 0xFFFFFFu : x < 16000 ? 0xFEFDFCu : hash(x, y); }},
    };
    PictureDeflater best, baseline(VectorUse::baseline);
    for (PictureDeflater* const way : {&best, &baseline}) {
        PictureDeflater& deflater = *way;
        for (const Picture& picture : cases) {
            const std::string name = std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                                     (way == &baseline ? " (baseline vectors)" : "");
            for (const RowFilterByte filter : {RowFilterByte::none, RowFilterByte::png}) {
                const std::vector<std::uint8_t> expected = picture.rows(filter == RowFilterByte::png);
                const std::string what = name + (filter == RowFilterByte::png ? " with filter bytes" : "");
                const std::vector<std::uint8_t> rgb = picture.rgb();
                EXPECT_TRUE(inflates_to(deflater.deflate_rgb(rgb.data(), picture.width, picture.height, filter), expected))
                    << what << " from RGB";
                for (const bool varied_top_byte : {false, true}) {
                    const int stride = 4 * picture.width + 12;
                    const std::vector<std::uint8_t> cairo = picture.cairo(stride, varied_top_byte);
                    EXPECT_TRUE(inflates_to(
                        deflater.deflate_cairo(cairo.data(), picture.width, picture.height, stride, filter), expected))
                        << what << " from Cairo pixels" << (varied_top_byte ? ", top byte varied" : "");
                }
            }
        }
    }
}

// Bands of rows deflated apart, each by its own deflater, and joined must
// make one stream that inflates to the picture's rows with its checksum,
// however the rows are split: one band, a few uneven ones, a band a row,
// across blocks of noise and rows too long to be matched above.
TEST(PictureDeflate, BandsDeflatedApartJoinIntoOneStream) {
    const std::vector<Picture> cases = {
        {333, 251,
         [](int x, int y) {
             if (y == x / 2) return 0xC8C9CAu;
             return x % 50 == 0 || y % 40 == 0 ? 0x555555u : 0u;
         }},
        {300, 300, hash},
        {400, 300, [](int, int) { return 0xFFFFFFu; }},
        {1, 500, [](int, int y) { return y < 250 ? 0xABCDEFu : hash(0, y / 3); }},
        {10923, 5, [](int x, int y) { return x % 700 < 5 ? 0xFF0000u + static_cast<std::uint32_t>(y) : 0x00FF00u; }},
    };
    // Deflaters kept from picture to picture, as the kitty encoder keeps them.
    std::vector<PictureDeflater> deflaters(500);
    std::vector<std::uint8_t> joined;
    for (const Picture& picture : cases) {
        const std::vector<std::uint8_t> rgb = picture.rgb();
        for (const int parts : {1, 2, 3, 7, 20, picture.height}) {
            if (parts > picture.height) continue;
            std::vector<PictureDeflater::Band> bands;
            for (int k = 0; k < parts; ++k) {
                PictureDeflater& deflater = deflaters[static_cast<std::size_t>(k)];
                bands.push_back(deflater.deflate_rgb_band(rgb.data(), picture.width, picture.height * k / parts,
                                                          picture.height * (k + 1) / parts, k == parts - 1));
            }
            join_deflated_bands(bands, joined);
            EXPECT_TRUE(inflates_to({joined.data(), joined.size()}, rgb))
                << picture.width << "x" << picture.height << " in " << parts << " bands";
        }
    }
}

TEST(PictureDeflate, EmptyPicturesGiveNoStream) {
    PictureDeflater deflater;
    const std::uint8_t pixel[4] = {};
    EXPECT_EQ(deflater.deflate_rgb(pixel, 0, 5, RowFilterByte::none).size, 0u);
    EXPECT_EQ(deflater.deflate_rgb(nullptr, 5, 5, RowFilterByte::none).size, 0u);
    EXPECT_EQ(deflater.deflate_cairo(pixel, 1, 0, 4, RowFilterByte::png).size, 0u);
}

// Plot-like pictures must pack into a small part of their bytes, and noise
// must not grow beyond the literal bound.
TEST(PictureDeflate, FlatPicturesPackSmallAndNoisyOnesStayBounded) {
    PictureDeflater deflater;
    const Picture plot{1920, 1440, [](int x, int y) {
                           if (y == 720 + (x - 960) / 3) return 0xFF0000u;
                           return x % 160 == 0 || y % 120 == 0 ? 0xC0C0C0u : 0xFFFFFFu;
                       }};
    const std::vector<std::uint8_t> cairo = plot.cairo(4 * 1920, false);
    EXPECT_LT(deflater.deflate_cairo(cairo.data(), 1920, 1440, 4 * 1920, RowFilterByte::png).size, 60000u)
        << "runs and repeated rows must become matches";

    const Picture noise{200, 100, hash};
    const std::vector<std::uint8_t> rgb = noise.rgb();
    EXPECT_LE(deflater.deflate_rgb(rgb.data(), 200, 100, RowFilterByte::png).size, (rgb.size() + 100) * 9 / 8 + 64);
}

}  // namespace
}  // namespace kelvorin::render
