// A picture as a sixel image, quickly: every pixel is mapped through a
// table onto a fixed palette made for plots (black, and each of the 15
// plot colours at 7 strengths, as smoothed edges on black give them; fewer
// strengths, down to the full colours alone, on a terminal with fewer
// colour registers than that palette needs; with registers enough, the
// dark theme's colours and the light theme's with 6 tints towards white
// besides), and
// each band of six rows is written colour by colour, each colour only up to
// the last column where it appears, with run lengths. The encoder keeps its
// working buffers from one picture to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvorin {
class WorkerPool;
}

namespace kelvorin::terminal_pictures {

class SixelEncoder {
public:
    // colour_registers: the terminal's number of sixel colour registers,
    // 0 when not known (the whole palette, 106 entries, is used then).
    explicit SixelEncoder(int colour_registers = 0);
    // rgb: width x height pixels, 3 bytes each, rows top to bottom; empty
    // text for an empty picture. With workers, runs of bands are encoded
    // side by side (each by an encoder of its own, kept) and joined: the
    // same text as encoded in one go.
    std::string encode(const std::uint8_t* rgb, int width, int height, WorkerPool* workers = nullptr);

    struct Colour {
        std::uint8_t r, g, b;
    };
    const std::vector<Colour>& palette() const { return palette_; }

private:
    // Where a colour appears in a band: in the same rows (bits) of count
    // columns from column on.
    struct Mark {
        std::uint32_t column;
        std::uint32_t count;
        std::uint8_t rows;
    };
    // The palette entry nearest the middle of the key's colours, kept.
    std::uint8_t look_up(std::size_t key);
    void map_band(const std::uint8_t* rgb, int width, int rows);
    void mark_band(int width, int rows);
    void mark(std::uint8_t colour, std::uint32_t column, std::uint32_t count, std::uint8_t rows);
    void write_band(std::string& out);
    // The bands of rows [first, end) (first a multiple of six) onto out.
    void encode_rows(const std::uint8_t* rgb, int width, int first, int end, std::string& out);

    int colour_registers_ = 0;
    std::vector<Colour> palette_;
    // The palette's definitions, as the image's header gives them.
    std::string palette_text_;
    // The nearest palette entry for each colour of 5 bits a channel, or
    // kNotLookedUp (never a palette entry: there are at most 211).
    static constexpr std::uint8_t kNotLookedUp = 255;
    std::vector<std::uint8_t> nearest_;
    // The band's palette entries, row by row.
    std::vector<std::uint8_t> band_;
    // Each palette entry's marks in the band, left to right.
    std::vector<std::vector<Mark>> marks_;
    // The encoders of the parts of a picture encoded side by side, and
    // their text.
    std::vector<std::unique_ptr<SixelEncoder>> parts_;
    std::string part_text_;
};

}  // namespace kelvorin::terminal_pictures
