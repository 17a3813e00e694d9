// A picture as a sixel image, quickly: every pixel is mapped through a
// table onto a fixed palette made for plots (black, and each of the 16
// plot colours at 7 strengths, as smoothed edges on black give them), and
// each band of six rows is written colour by colour, only over the columns
// where that colour appears, with run lengths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvorin::platform {

class SixelEncoder {
public:
    SixelEncoder();
    // rgb: width x height pixels, 3 bytes each, rows top to bottom; empty
    // text for an empty picture.
    std::string encode(const std::uint8_t* rgb, int width, int height) const;

    struct Colour {
        std::uint8_t r, g, b;
    };
    const std::vector<Colour>& palette() const { return palette_; }

private:
    std::vector<Colour> palette_;
    // The nearest palette entry for each colour of 5 bits a channel.
    std::vector<std::uint8_t> nearest_;
};

}  // namespace kelvorin::platform
