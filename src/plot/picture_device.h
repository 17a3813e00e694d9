// PictureDevice: the drawing calls that make up a plot picture, in plot
// units (the 140 x 100 window, y growing upwards), for any device that can
// draw them: the recorded PlotPicture, the classic graphics screen, the
// printed page, the smooth renderer, text cells. A plot is recorded once and
// replayed to each device that is wanted. Colours are palette indexes 0..15
// (the VGA palette). A line's weight is the width the plot asks for it (1
// thin, 3 the default for axes and curves); devices scale it to their own
// resolution.
//
// Text comes with its anchor, a point and the side of the text that lies
// against it, so that each device places it with its own font (the screen's
// bitmap fonts, the page's soft fonts). It also comes with the box the
// classic screen gives it, for devices that draw the classic picture at
// another size and fit their own font into that box.
#pragma once

#include <string_view>

#include "plot/palette.h"

namespace kelvorin::plot {

// What a picture was recorded for. Classic: the 140 x 100 plot-unit window
// shown 4:3 in the classic colours; the rest of the fields are unused.
// Fitted: width x height of the target's own units, each unit_aspect as
// wide as high (braille dots are not square), drawn in the theme's
// palette, with line widths measured in line_unit units (the width of a
// pixel of the classic screen).
struct PictureGeometry {
    bool fitted = false;
    double width = 140.0, height = 100.0;
    double unit_aspect = 1.0;
    Theme theme = Theme::classic;
    double line_unit = 1.0;
    // Width over height as shown.
    double aspect() const { return fitted ? width * unit_aspect / height : 4.0 / 3.0; }
};

enum class TextRole { label, title };

// What the lines that follow draw: the grid, the axes with their ticks, or
// curves. Devices that show them differently (text cells) take note.
enum class PicturePart { grid, axes, curves };

// Which part of a text lies at its anchor, across and down.
enum class AlignAcross { left, centre, right };
enum class AlignDown { top, middle, bottom };

// A text's anchor: the point (x, y) and the side of the text placed against
// it, kept gap plot units away from it: a text whose left side is at the
// anchor starts gap to the right of x, one whose top is at the anchor hangs
// gap below y; a centred or middle text is not moved that way.
struct TextAnchor {
    double x = 0, y = 0;
    AlignAcross across = AlignAcross::left;
    AlignDown down = AlignDown::top;
    double gap = 0;
};

// Where the classic screen's font puts a text, in plot units: the upper
// left corner (left, top), its width and height, the baseline's distance
// below the top and the font's size (its em, the pixel size of the font).
struct TextBox {
    double left = 0, top = 0;
    double width = 0, height = 0;
    double ascent = 0;
    double em = 0;
};

class PictureDevice {
public:
    virtual ~PictureDevice() = default;
    // The geometry of the picture replayed next, before its first call.
    virtual void begin_picture(const PictureGeometry& geometry) { (void)geometry; }
    virtual void set_part(PicturePart part) { (void)part; }
    virtual void set_color(int index) = 0;
    virtual void set_line_weight(int weight) = 0;
    virtual void move_to(double x, double y) = 0;
    virtual void line_to(double x, double y) = 0;
    // Text in the current colour at its anchor; screen_box is where the
    // classic screen shows it.
    virtual void text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) = 0;
    // A box filled with the background, framed in the current colour, that
    // covers what was drawn under it (the legend's).
    virtual void box(double left, double bottom, double right, double top) {
        (void)left, (void)bottom, (void)right, (void)top;
    }
};

}  // namespace kelvorin::plot
