#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/worker_pool.h"
#include "terminal_pictures/sixel_image.h"
#include "plot/graphics_screen.h"
#include "plot/plot_picture.h"
#include "render/smooth_renderer.h"

namespace kelvorin::terminal_pictures {
namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<int> index;  // palette entry of each pixel, -1 where none
    std::vector<int> paints;  // how many times each pixel was painted
};

// Reads sixel data back onto a grid of palette entries.
Decoded decode_sixels(const std::string& text, int width, int height) {
    Decoded d{width, height, std::vector<int>(static_cast<size_t>(width * height), -1),
              std::vector<int>(static_cast<size_t>(width * height), 0)};
    size_t i = text.find('q');
    EXPECT_NE(i, std::string::npos);
    int colour = 0, x = 0, band = 0;
    auto number = [&](size_t& at) {
        int v = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) v = v * 10 + (text[at++] - '0');
        return v;
    };
    auto put = [&](char sixel, int count) {
        for (int k = 0; k < count; ++k, ++x)
            for (int r = 0; r < 6; ++r)
                if (((sixel - 63) >> r) & 1) {
                    const int y = band * 6 + r;
                    if (x < width && y < height) {
                        d.index[static_cast<size_t>(y * width + x)] = colour;
                        ++d.paints[static_cast<size_t>(y * width + x)];
                    }
                }
    };
    for (++i; i < text.size() && text[i] != '\x1b';) {
        const char c = text[i];
        if (c == '"') {  // raster attributes
            ++i;
            for (int k = 0; k < 4; ++k) {
                number(i);
                if (text[i] == ';') ++i;
            }
        } else if (c == '#') {
            ++i;
            colour = number(i);
            if (i < text.size() && text[i] == ';') {  // a definition: skip it
                for (int k = 0; k < 4; ++k) {
                    ++i;
                    number(i);
                }
            }
        } else if (c == '!') {
            ++i;
            const int count = number(i);
            put(text[i++], count);
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else {
            put(c, 1);
            ++i;
        }
    }
    return d;
}

TEST(SixelImage, DecodesBackToTheNearestPaletteColours) {
    SixelEncoder encoder;
    const auto& palette = encoder.palette();
    // 50 x 13 pixels (a short last band) of palette colours in stripes and a
    // diagonal, so runs, skipped columns and several colours a band occur.
    const int width = 50, height = 13;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width * height * 3));
    std::vector<int> want(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int entry = x == y * 3 ? 100 : (x / 7 + y) % 3 == 0 ? 0 : static_cast<int>((x / 7) * 9 + 5) % 106;
            want[static_cast<size_t>(y * width + x)] = entry;
            const auto& c = palette[static_cast<size_t>(entry)];
            rgb[static_cast<size_t>((y * width + x) * 3)] = c.r;
            rgb[static_cast<size_t>((y * width + x) * 3 + 1)] = c.g;
            rgb[static_cast<size_t>((y * width + x) * 3 + 2)] = c.b;
        }
    const std::string text = encoder.encode(rgb.data(), width, height);
    EXPECT_EQ(text.rfind("\x1bP0;1;0q\"1;1;50;13", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\x1b\\");
    const Decoded d = decode_sixels(text, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int got = d.index[static_cast<size_t>(y * width + x)];
            const int expected = want[static_cast<size_t>(y * width + x)];
            // Equal colours may sit in two palette entries.
            ASSERT_TRUE(got >= 0 && palette[static_cast<size_t>(got)].r == palette[static_cast<size_t>(expected)].r &&
                        palette[static_cast<size_t>(got)].g == palette[static_cast<size_t>(expected)].g &&
                        palette[static_cast<size_t>(got)].b == palette[static_cast<size_t>(expected)].b)
                << x << "," << y << " got " << got << " want " << expected;
        }
    EXPECT_EQ(encoder.encode(rgb.data(), 0, 5), "");
}

// A terminal with few colour registers gets a palette that fits them: no
// colour is defined or used past its last register, and the plot colours
// at full strength are kept while there is room for them.
TEST(SixelImage, ThePaletteFitsTheTerminalsColourRegisters) {
    struct Case { int registers; std::size_t entries; } cases[] = {
        // With registers enough, the themes' colours and tints besides.
        {0, 106}, {1024, 211}, {211, 211}, {210, 106}, {64, 61}, {16, 16}, {4, 4}, {2, 2},
    };
    const int width = 30, height = 12;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width * height * 3));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 53);
    for (const Case& c : cases) {
        SixelEncoder encoder(c.registers);
        EXPECT_EQ(encoder.palette().size(), c.entries) << c.registers;
        const plot::Rgb& bright_green = plot::vga_color(10);
        bool has_full_green = false;
        for (const auto& colour : encoder.palette())
            has_full_green |= colour.r == bright_green.r && colour.g == bright_green.g && colour.b == bright_green.b;
        EXPECT_EQ(has_full_green, c.entries >= 16) << c.registers;
        const std::string text = encoder.encode(rgb.data(), width, height);
        const Decoded d = decode_sixels(text, width, height);
        for (const int index : d.index) ASSERT_LT(index, static_cast<int>(c.entries)) << c.registers;
        EXPECT_EQ(text.find("#" + std::to_string(c.entries) + ";"), std::string::npos) << c.registers;
    }
}

// A rendered plot (smoothed edges, crossing lines, a short last band) comes
// back with every pixel painted once, in the palette colour nearest to it.
TEST(SixelImage, RenderedPlotDecodesBackPixelForPixel) {
    plot::PlotPicture picture;
    picture.set_part(plot::PicturePart::grid);
    picture.set_color(8);
    for (int i = 0; i <= 10; ++i) {
        picture.move_to(10 + 12 * i, 5);
        picture.line_to(10 + 12 * i, 95);
    }
    picture.set_part(plot::PicturePart::curves);
    for (int k = 1; k <= 3; ++k) {
        picture.set_color(k + 9);
        picture.move_to(10, 10 * k);
        for (int i = 1; i <= 60; ++i) picture.line_to(10 + 2 * i, 50 + 30 * std::sin(i * 0.1 * k));
    }
    render::SmoothRenderer renderer([]() -> std::optional<std::string> { return std::nullopt; });
    const int width = 333, height = 250;
    const std::vector<std::uint8_t> rgb = renderer.render_rgb(picture, width, height);
    SixelEncoder encoder;
    WorkerPool workers(1);
    for (int round = 0; round < 2; ++round) {  // buffers kept from the first picture
        const std::string text = encoder.encode(rgb.data(), width, height);
        // Runs of bands encoded side by side and joined: the same text.
        EXPECT_EQ(encoder.encode(rgb.data(), width, height, &workers), text);
        const Decoded d = decode_sixels(text, width, height);
        const auto& palette = encoder.palette();
        auto distance = [](const SixelEncoder::Colour& c, const std::uint8_t* p) {
            const int dr = c.r - p[0], dg = c.g - p[1], db = c.b - p[2];
            return std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
        };
        int coloured = 0;
        for (int i = 0; i < width * height; ++i) {
            ASSERT_EQ(d.paints[static_cast<size_t>(i)], 1) << "pixel " << i % width << "," << i / width;
            const std::uint8_t* p = &rgb[static_cast<size_t>(i) * 3];
            double best = 1e9;
            for (const auto& c : palette) best = std::min(best, distance(c, p));
            // The palette is looked up by 5 bits a channel: a little off the nearest.
            ASSERT_LE(distance(palette[static_cast<size_t>(d.index[static_cast<size_t>(i)])], p), best + 14)
                << "pixel " << i % width << "," << i / width;
            coloured += d.index[static_cast<size_t>(i)] != 0;
        }
        EXPECT_GT(coloured, 2000);
    }
}

}  // namespace
}  // namespace kelvorin::terminal_pictures
