/*
 * Builds a palette of black plus 7 strengths of plot colours 1 to 15 (106 entries) and a table
 * from each colour of 5 bits a channel to its nearest entry, both once in the constructor and only
 * read afterwards. encode maps each pixel through that table and writes the sixel header and
 * palette. It then writes each band of six rows colour by colour, over the columns where that
 * colour appears, with run lengths, and closes the sequence.
 */
#include "platform/sixel_image.h"

#include <algorithm>
#include <array>

#include "plot/graphics_screen.h"

namespace kelvorin::platform {
namespace {

// Strength k gives k/7 of the full colour, so a channel of 255 becomes 36, 72, ..., 255.
constexpr int kStrengths = 7;

void append_run(std::string& out, char sixel, int count) {
    // From 4 on, the repeat form is shorter: "!4x" is 3 characters against 4.
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

SixelEncoder::SixelEncoder() {
    palette_.push_back({0, 0, 0});
    for (int index = 1; index < 16; ++index) {
        const plot::Rgb& full = plot::vga_color(index);
        for (int k = 1; k <= kStrengths; ++k) {
            palette_.push_back({static_cast<std::uint8_t>(full.r * k / kStrengths),
                                static_cast<std::uint8_t>(full.g * k / kStrengths),
                                static_cast<std::uint8_t>(full.b * k / kStrengths)});
        }
    }
    // Keys hold the top 5 bits of red, green and blue as r << 10 | g << 5 | b.
    nearest_.resize(32 * 32 * 32);
    for (int key = 0; key < 32 * 32 * 32; ++key) {
        // The middle of the colours that share the key.
        const int r = ((key >> 10) << 3) | 4, g = (((key >> 5) & 31) << 3) | 4, b = ((key & 31) << 3) | 4;
        int best = 0, best_distance = 1 << 30;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const int dr = r - palette_[i].r, dg = g - palette_[i].g, db = b - palette_[i].b;
            const int distance = dr * dr + dg * dg + db * db;
            // Only a strictly nearer entry wins, so ties keep the lower index.
            if (distance < best_distance) best = static_cast<int>(i), best_distance = distance;
        }
        nearest_[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(best);
    }
}

std::string SixelEncoder::encode(const std::uint8_t* rgb, int width, int height) const {
    if (rgb == nullptr || width <= 0 || height <= 0) return {};
    const std::size_t w = static_cast<std::size_t>(width);
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        // Colours are given as RGB in percent, so 128 becomes 128 * 100 / 255 = 50.
        out += '#' + std::to_string(i) + ";2;" + std::to_string(palette_[i].r * 100 / 255) + ';' +
               std::to_string(palette_[i].g * 100 / 255) + ';' + std::to_string(palette_[i].b * 100 / 255);
    }
    std::vector<std::uint8_t> band(w * 6);
    const std::size_t colours = palette_.size();
    std::vector<int> first(colours), last(colours);
    for (int top = 0; top < height; top += 6) {
        // The last band may be shorter: a height of 10 gives bands of 6 and 4 rows.
        const int rows = std::min(6, height - top);
        std::fill(first.begin(), first.end(), width);
        // A colour whose last column stays -1 does not occur in the band and is skipped.
        std::fill(last.begin(), last.end(), -1);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* pixel = rgb + (static_cast<std::size_t>(top + r) * w) * 3;
            std::uint8_t* index = band.data() + static_cast<std::size_t>(r) * w;
            for (int x = 0; x < width; ++x, pixel += 3) {
                const std::uint8_t c = nearest_[static_cast<std::size_t>(((pixel[0] >> 3) << 10) |
                                                                         ((pixel[1] >> 3) << 5) | (pixel[2] >> 3))];
                index[x] = c;
                first[c] = std::min(first[c], x);
                last[c] = std::max(last[c], x);
            }
        }
        bool first_colour = true;
        for (std::size_t c = 0; c < colours; ++c) {
            if (last[c] < 0) continue;
            // The '$' returns to the band's left edge, so each colour overlays the same six rows.
            if (!first_colour) out += '$';
            first_colour = false;
            out += '#' + std::to_string(c);
            if (first[c] > 0) append_run(out, '?', first[c]);
            char run_sixel = 0;
            int run = 0;
            for (int x = first[c]; x <= last[c]; ++x) {
                int bits = 0;
                for (int r = 0; r < rows; ++r)
                    bits |= (band[static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x)] == c) << r;
                // Bit r stands for row r of the band, with the top row lowest; 63 + bits gives '?'
                // for none up to '~' for all six.
                const char sixel = static_cast<char>(63 + bits);
                if (sixel == run_sixel) {
                    ++run;
                } else {
                    if (run > 0) append_run(out, run_sixel, run);
                    run_sixel = sixel;
                    run = 1;
                }
            }
            append_run(out, run_sixel, run);
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

}  // namespace kelvorin::platform
