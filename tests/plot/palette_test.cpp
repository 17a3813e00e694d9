// The palettes: every colour a curve, axis, grid or text can be given has a
// contrast of at least 3:1 with the background it is drawn on, computed
// with the WCAG relative-luminance formula, and keeps its hue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plot/palette.h"

namespace kelvorin::plot {
namespace {

// WCAG 2: relative luminance from linearised sRGB channels.
double wcag_luminance(const Rgb& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double wcag_contrast(const Rgb& a, const Rgb& b) {
    const double la = wcag_luminance(a), lb = wcag_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The hue in degrees, or -1 for a grey.
double hue(const Rgb& c) {
    const double r = c.r, g = c.g, b = c.b;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 1) return -1;
    double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

TEST(Palette, EveryEntryHasThreeToOneOnItsBackground) {
    for (const Theme theme : {Theme::dark, Theme::light}) {
        const Palette& palette = Palette::of(theme);
        const Rgb background = theme == Theme::dark ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        EXPECT_EQ(palette.background(), background);
        for (int i = 1; i < 16; ++i) {
            const Rgb& c = palette.color(i);
            EXPECT_GE(wcag_contrast(c, background), 3.0) << "theme " << static_cast<int>(theme) << " entry " << i;
            // Same hue as the VGA colour (greys stay grey).
            const double want = hue(vga_color(i)), got = hue(c);
            if (want < 0) {
                EXPECT_LT(got, 0) << i;
            } else {
                EXPECT_NEAR(got, want, 3.0) << "theme " << static_cast<int>(theme) << " entry " << i;
            }
        }
    }
}

TEST(Palette, DarkBlueLightensOnBlackAndYellowDarkensOnWhite) {
    // Function 2's default blue is unreadable on black as it is.
    EXPECT_LT(wcag_contrast(vga_color(1), {0, 0, 0}), 3.0);
    const Rgb blue = Palette::of(Theme::dark).color(1);
    EXPECT_GT(wcag_luminance(blue), wcag_luminance(vga_color(1)));
    const Rgb yellow = Palette::of(Theme::light).color(14);
    EXPECT_LT(wcag_luminance(yellow), wcag_luminance(vga_color(14)));
    // Colours that had the contrast already are left alone.
    EXPECT_EQ(Palette::of(Theme::dark).color(15), vga_color(15));
    EXPECT_EQ(Palette::of(Theme::light).color(1), vga_color(1));
    // The classic palette is the VGA palette on black.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Palette::of(Theme::classic).color(i), vga_color(i));
}

}  // namespace
}  // namespace kelvorin::plot
