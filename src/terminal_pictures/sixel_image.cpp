#include "terminal_pictures/sixel_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/worker_pool.h"
#include "plot/graphics_screen.h"

namespace kelvorin::terminal_pictures {
namespace {

constexpr int kStrengths = 7;

void append_number(std::string& out, int value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) out += digits[--n];
}

// Sixel characters with their repeat counts, a run at a time.
class RunWriter {
public:
    explicit RunWriter(std::string& out) : out_(out) {}
    void put(char sixel, int count) {
        if (sixel == sixel_) {
            count_ += count;
            return;
        }
        flush();
        sixel_ = sixel;
        count_ = count;
    }
    void flush() {
        if (count_ >= 4) {
            out_ += '!';
            append_number(out_, count_);
            out_ += sixel_;
        } else {
            out_.append(static_cast<std::size_t>(count_), sixel_);
        }
        count_ = 0;
    }

private:
    std::string& out_;
    char sixel_ = 0;
    int count_ = 0;
};

}  // namespace

SixelEncoder::SixelEncoder(int colour_registers) : colour_registers_(colour_registers) {
    // As many strengths of each colour as the registers hold after black;
    // with fewer than 16 registers, black and the first colours at full
    // strength, so that no colour is defined past the last register.
    int colours = 15, strengths = kStrengths;
    if (colour_registers > 0) {
        strengths = std::clamp((colour_registers - 1) / colours, 1, kStrengths);
        colours = std::clamp(colour_registers - 1, 1, colours);
    }
    palette_.push_back({0, 0, 0});
    for (int index = 1; index <= colours; ++index) {
        const plot::Rgb& full = plot::vga_color(index);
        for (int k = 1; k <= strengths; ++k) {
            palette_.push_back({static_cast<std::uint8_t>(full.r * k / strengths),
                                static_cast<std::uint8_t>(full.g * k / strengths),
                                static_cast<std::uint8_t>(full.b * k / strengths)});
        }
    }
    // Where the registers are known to hold them, the dark theme's colours
    // and the light theme's with the tints that smoothed edges on white
    // give them (without them the nearest of the colours above stand in).
    const bool themes_fit = colour_registers >= static_cast<int>(palette_.size()) + 15 * kStrengths;
    for (int index = 1; themes_fit && index < 16; ++index) {
        const plot::Rgb& dark = plot::Palette::of(plot::Theme::dark).color(index);
        palette_.push_back({dark.r, dark.g, dark.b});
        const plot::Rgb& full = plot::Palette::of(plot::Theme::light).color(index);
        for (int k = 0; k < kStrengths - 1; ++k) {
            const auto tint = [k](int c) { return static_cast<std::uint8_t>(c + (255 - c) * k / kStrengths); };
            palette_.push_back({tint(full.r), tint(full.g), tint(full.b)});
        }
    }
    // Filled in as colours are met: a plot meets a few hundred of the 32768
    // keys, so searching the palette for all of them first would be waste.
    nearest_.assign(32 * 32 * 32, kNotLookedUp);
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        palette_text_ += '#' + std::to_string(i) + ";2;" + std::to_string(palette_[i].r * 100 / 255) + ';' +
                         std::to_string(palette_[i].g * 100 / 255) + ';' + std::to_string(palette_[i].b * 100 / 255);
    }
}

std::uint8_t SixelEncoder::look_up(std::size_t key) {
    // The middle of the colours that share the key.
    const int r = static_cast<int>(((key >> 10) << 3) | 4), g = static_cast<int>((((key >> 5) & 31) << 3) | 4),
              b = static_cast<int>(((key & 31) << 3) | 4);
    int best = 0, best_distance = 1 << 30;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const int dr = r - palette_[i].r, dg = g - palette_[i].g, db = b - palette_[i].b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) best = static_cast<int>(i), best_distance = distance;
    }
    nearest_[key] = static_cast<std::uint8_t>(best);
    return nearest_[key];
}

void SixelEncoder::map_band(const std::uint8_t* rgb, int width, int rows) {
    const std::size_t w = static_cast<std::size_t>(width);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* pixel = rgb + static_cast<std::size_t>(r) * w * 3;
        std::uint8_t* index = band_.data() + static_cast<std::size_t>(r) * w;
        std::size_t x = 0;
        while (x < w) {
            // Eight pixels of one colour at once: most of a plot is its
            // background, black or white.
            if (x + 8 <= w) {
                std::uint64_t words[3];
                std::memcpy(words, pixel, sizeof words);
                if ((words[0] | words[1] | words[2]) == 0) {
                    std::memset(index + x, 0, 8);
                    x += 8, pixel += 24;
                    continue;
                }
                if (std::memcmp(pixel, pixel + 3, 21) == 0) {
                    const auto key = static_cast<std::size_t>(((pixel[0] >> 3) << 10) | ((pixel[1] >> 3) << 5) |
                                                              (pixel[2] >> 3));
                    const std::uint8_t entry = nearest_[key];
                    std::memset(index + x, entry != kNotLookedUp ? entry : look_up(key), 8);
                    x += 8, pixel += 24;
                    continue;
                }
            }
            const std::size_t stop = std::min(w, x + 8);
            for (; x < stop; ++x, pixel += 3) {
                const auto key = static_cast<std::size_t>(((pixel[0] >> 3) << 10) | ((pixel[1] >> 3) << 5) |
                                                          (pixel[2] >> 3));
                const std::uint8_t entry = nearest_[key];
                index[x] = entry != kNotLookedUp ? entry : look_up(key);
            }
        }
    }
}

void SixelEncoder::mark(std::uint8_t colour, std::uint32_t column, std::uint32_t count, std::uint8_t rows) {
    std::vector<Mark>& marks = marks_[colour];
    if (!marks.empty() && marks.back().rows == rows && marks.back().column + marks.back().count == column)
        marks.back().count += count;
    else
        marks.push_back({column, count, rows});
}

void SixelEncoder::mark_band(int width, int rows) {
    for (std::vector<Mark>& marks : marks_) marks.clear();
    const std::size_t w = static_cast<std::size_t>(width);
    const std::uint8_t all_rows = static_cast<std::uint8_t>((1 << rows) - 1);
    for (std::size_t x = 0; x < w;) {
        // Eight columns of one colour (the background) at once.
        if (x + 8 <= w) {
            const std::uint8_t colour = band_[x];
            const std::uint64_t same = 0x0101010101010101ULL * colour;
            std::uint64_t differs = 0;
            for (int r = 0; r < rows; ++r) {
                std::uint64_t word;
                std::memcpy(&word, &band_[static_cast<std::size_t>(r) * w + x], 8);
                differs |= word ^ same;
            }
            if (differs == 0) {
                mark(colour, static_cast<std::uint32_t>(x), 8, all_rows);
                x += 8;
                continue;
            }
        }
        const std::size_t stop = std::min(w, x + 8);
        for (; x < stop; ++x) {
            const auto column = static_cast<std::uint32_t>(x);
            std::uint8_t colours[6], bits[6];
            int found = 0;
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t c = band_[static_cast<std::size_t>(r) * w + x];
                int k = 0;
                while (k < found && colours[k] != c) ++k;
                if (k == found) colours[found] = c, bits[found++] = 0;
                bits[k] = static_cast<std::uint8_t>(bits[k] | (1 << r));
            }
            for (int k = 0; k < found; ++k) mark(colours[k], column, 1, bits[k]);
        }
    }
}

void SixelEncoder::write_band(std::string& out) {
    bool first_colour = true;
    for (std::size_t c = 0; c < marks_.size(); ++c) {
        if (marks_[c].empty()) continue;
        if (!first_colour) out += '$';
        first_colour = false;
        out += '#';
        append_number(out, static_cast<int>(c));
        RunWriter runs(out);
        std::uint32_t next = 0;  // the column the next sixel goes to
        for (const Mark& mark : marks_[c]) {
            if (mark.column > next) runs.put('?', static_cast<int>(mark.column - next));
            runs.put(static_cast<char>(63 + mark.rows), static_cast<int>(mark.count));
            next = mark.column + mark.count;
        }
        runs.flush();
    }
    out += '-';
}

void SixelEncoder::encode_rows(const std::uint8_t* rgb, int width, int first, int end, std::string& out) {
    band_.resize(static_cast<std::size_t>(width) * 6);
    marks_.resize(palette_.size());
    for (int top = first; top < end; top += 6) {
        const int rows = std::min(6, end - top);
        map_band(rgb + static_cast<std::size_t>(top) * static_cast<std::size_t>(width) * 3, width, rows);
        mark_band(width, rows);
        write_band(out);
    }
}

std::string SixelEncoder::encode(const std::uint8_t* rgb, int width, int height, WorkerPool* workers) {
    if (rgb == nullptr || width <= 0 || height <= 0) return {};
    std::string out = "\x1b" "P0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    out += palette_text_;
    // The sixel code before this encoder spent 60% of a 1920 x 1440 picture
    // scanning every colour's span of columns in every band; marks per
    // colour make the work proportional to the pixels, and a plot's
    // background is skipped eight pixels at a time.
    // Bands of six rows stand alone, so runs of them can be encoded apart;
    // four runs a thread keep a thread held up by other programs from
    // holding up much of the picture.
    constexpr int kFewestBandsPerPart = 8;
    const int bands = (height + 5) / 6;
    const int parts = workers == nullptr || workers->threads() == 1
                          ? 1
                          : std::clamp(bands / kFewestBandsPerPart, 1, 4 * workers->threads());
    if (parts == 1) {
        encode_rows(rgb, width, 0, height, out);
    } else {
        while (parts_.size() < static_cast<std::size_t>(parts)) parts_.push_back(std::make_unique<SixelEncoder>(colour_registers_));
        workers->run(parts, [&](int k) {
            SixelEncoder& part = *parts_[static_cast<std::size_t>(k)];
            const int first = 6 * (bands * k / parts), end = std::min(height, 6 * (bands * (k + 1) / parts));
            part.part_text_.clear();
            part.encode_rows(rgb, width, first, end, part.part_text_);
        });
        std::size_t size = out.size() + 2;
        for (int k = 0; k < parts; ++k) size += parts_[static_cast<std::size_t>(k)]->part_text_.size();
        out.reserve(size);
        for (int k = 0; k < parts; ++k) out += parts_[static_cast<std::size_t>(k)]->part_text_;
    }
    out += "\x1b\\";
    return out;
}

}  // namespace kelvorin::terminal_pictures
