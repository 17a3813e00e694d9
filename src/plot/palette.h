// The colours pictures are drawn in. A picture names its colours by palette
// index 0..15 (the VGA palette's order: 0 black, 1 blue, 2 green, ... 15
// white) and is drawn on a background; the palette turns indexes into RGB.
//
// Three palettes: classic, the VGA colours on black as the graphics screen
// shows them; dark and light, the same hues moved towards white (on black)
// or towards black (on white) just far enough that every entry has a
// contrast of at least kLeastContrast with the background, so that a line
// in any colour can be seen. Index 0 is the background itself.
#pragma once

#include <array>
#include <cstdint>

namespace kelvorin::plot {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What a picture is drawn on: the classic screen's black with its own
// colours, a dark background or a light one.
enum class Theme { classic, dark, light };

// The least contrast of a line with its background (the usual floor for
// graphics on a background).
inline constexpr double kLeastContrast = 3.0;

// The relative luminance of a colour (sRGB, 0 for black to 1 for white),
// and the contrast ratio of two colours, 1 to 21.
double relative_luminance(const Rgb& color);
double contrast_ratio(const Rgb& a, const Rgb& b);

class Palette {
public:
    // The palette of a theme, made once.
    static const Palette& of(Theme theme);

    const Rgb& color(int index) const { return colors_[static_cast<std::size_t>(index & 15)]; }
    const Rgb& background() const { return colors_[0]; }
    const Rgb* colors() const { return colors_.data(); }
    Theme theme() const { return theme_; }

private:
    explicit Palette(Theme theme);
    Theme theme_;
    std::array<Rgb, 16> colors_;
};

// The 16 colours of the VGA palette, index 0 black to 15 white.
const Rgb& vga_color(int index);
const Rgb* vga_palette();

}  // namespace kelvorin::plot
