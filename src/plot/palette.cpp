#include "plot/palette.h"

#include <algorithm>
#include <cmath>

namespace kelvorin::plot {

namespace {

constexpr Rgb kVgaPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t mix(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

// The colour moved towards `towards` (white on a dark background, black on
// a light one) by the least step of a hundredth that gives it the
// contrast asked for; mixing with white or black keeps its hue. A little
// above the floor, so that rounding never takes it below.
Rgb with_contrast(const Rgb& color, const Rgb& background, const Rgb& towards) {
    for (int step = 0; step <= 100; ++step) {
        const double t = step / 100.0;
        const Rgb moved{mix(color.r, towards.r, t), mix(color.g, towards.g, t), mix(color.b, towards.b, t)};
        if (contrast_ratio(moved, background) >= kLeastContrast + 0.05) return moved;
    }
    return towards;
}

}  // namespace

double relative_luminance(const Rgb& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast_ratio(const Rgb& a, const Rgb& b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Palette::Palette(Theme theme) : theme_(theme) {
    std::copy(std::begin(kVgaPalette), std::end(kVgaPalette), colors_.begin());
    if (theme == Theme::classic) return;
    const Rgb background = theme == Theme::dark ? kBlack : kWhite;
    const Rgb towards = theme == Theme::dark ? kWhite : kBlack;
    colors_[0] = background;
    for (std::size_t i = 1; i < colors_.size(); ++i) colors_[i] = with_contrast(kVgaPalette[i], background, towards);
}

const Palette& Palette::of(Theme theme) {
    static const Palette classic(Theme::classic), dark(Theme::dark), light(Theme::light);
    switch (theme) {
        case Theme::dark: return dark;
        case Theme::light: return light;
        case Theme::classic: break;
    }
    return classic;
}

const Rgb& vga_color(int index) { return kVgaPalette[index & 15]; }

const Rgb* vga_palette() { return kVgaPalette; }

}  // namespace kelvorin::plot
