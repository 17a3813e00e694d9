#include "render/run_deflate.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace kelvorin::render {
namespace {

// Pixels as Cairo keeps them: 32-bit words, rows stride bytes apart.
struct Pixels {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;

    Pixels(int w, int h, int padding = 0)
        : width(w), height(h), stride(4 * w + padding), bytes(static_cast<size_t>(stride) * h, 0xEE) {}
    void set(int x, int y, std::uint32_t p) {
        std::memcpy(&bytes[static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x)], &p, 4);
    }
    // What the PNG rows must hold: filter byte 0, then R, G, B of each pixel.
    std::vector<std::uint8_t> png_rows() const {
        std::vector<std::uint8_t> rows;
        for (int y = 0; y < height; ++y) {
            rows.push_back(0);
            for (int x = 0; x < width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, &bytes[static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x)], 4);
                rows.insert(rows.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p)});
            }
        }
        return rows;
    }
};

std::vector<std::uint8_t> compress(const Pixels& pixels) {
    std::vector<std::uint8_t> stream;
    deflate_pixel_rows(pixels.bytes.data(), pixels.width, pixels.height, pixels.stride, stream);
    return stream;
}

// zlib's own inflate, which also checks the Adler-32 sum.
void expect_inflates_to_rows(const Pixels& pixels, const std::string& what) {
    const std::vector<std::uint8_t> stream = compress(pixels);
    const std::vector<std::uint8_t> expected = pixels.png_rows();
    std::vector<std::uint8_t> inflated(expected.size() + 16);
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &size, stream.data(), stream.size()), Z_OK) << what;
    inflated.resize(size);
    EXPECT_TRUE(inflated == expected) << what;
}

std::uint32_t random_pixel(std::mt19937& random) { return static_cast<std::uint32_t>(random()); }

TEST(RunDeflate, EveryPictureInflatesToItsRowsExactly) {
    std::mt19937 random(7);
    std::vector<std::pair<std::string, Pixels>> cases;
    cases.emplace_back("one pixel", Pixels(1, 1));
    cases.back().second.set(0, 0, 0x00123456);

    // Runs around the longest match (86 pixels) and its multiples; the top
    // byte differs within runs (Cairo leaves it unset or 0xFF) and is not
    // part of the colour.
    Pixels runs(700, 3, 12);
    int x = 0;
    std::uint32_t colour = 0x00AA5500;
    for (const int length : {1, 2, 3, 85, 86, 87, 172, 173, 258}) {
        for (int i = 0; i < length; ++i) runs.set(x + i, 0, (i % 2 ? 0xFF000000u : 0u) | colour);
        x += length;
        colour ^= 0x00FF00FF;
    }
    for (; x < 700; ++x) runs.set(x, 0, 0);
    for (int c = 0; c < 700; ++c) {
        runs.set(c, 1, c < 350 ? 0x00FFFFFF : 0xFF000000);
        runs.set(c, 2, c % 5 == 0 ? random_pixel(random) : 0x00102030);
    }
    cases.emplace_back("runs", std::move(runs));

    Pixels column(1, 40);
    for (int y = 0; y < 40; ++y) column.set(0, y, y < 20 ? 0x00ABCDEF : random_pixel(random));
    cases.emplace_back("one column", std::move(column));

    // Noise: every symbol is a literal, over several blocks of symbols.
    Pixels noise(300, 300);
    for (int y = 0; y < 300; ++y)
        for (int c = 0; c < 300; ++c) noise.set(c, y, random_pixel(random));
    cases.emplace_back("noise", std::move(noise));

    // The widest rows: the checksum's sums at their largest within a row.
    Pixels wide(16384, 3);
    for (int c = 0; c < 16384; ++c) {
        wide.set(c, 0, 0x00FFFFFF);
        wide.set(c, 1, random_pixel(random));
        wide.set(c, 2, c < 16000 ? 0x00FEFDFC : 0x00FFFFFF);
    }
    cases.emplace_back("widest rows", std::move(wide));

    for (const auto& [what, pixels] : cases) expect_inflates_to_rows(pixels, what);
}

TEST(RunDeflate, FlatPicturesPackSmallAndNoisyOnesStayBounded) {
    Pixels black(1920, 1440);
    for (int y = 0; y < 1440; ++y)
        for (int c = 0; c < 1920; ++c) black.set(c, y, 0);
    EXPECT_LT(compress(black).size(), 20000u) << "runs must become matches";

    std::mt19937 random(11);
    Pixels noise(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int c = 0; c < 200; ++c) noise.set(c, y, random_pixel(random));
    const size_t raw = noise.png_rows().size();
    EXPECT_LE(compress(noise).size(), raw * 9 / 8 + 64);
}

}  // namespace
}  // namespace kelvorin::render
