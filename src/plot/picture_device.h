// PictureDevice: the drawing calls that make up a plot picture, in plot
// units (the 140 x 100 window, y growing upwards), for any device that can
// draw them: the recorded PlotPicture, the smooth renderer, text cells.
// Colours are palette indexes 0..15 (the VGA palette). A line's weight is
// the width the plot asks for it (1 thin, 3 the default for axes and
// curves); devices scale it to their own resolution. Text comes with the
// box the screen font gives it, so every device puts it where the 640 x 480
// graphics screen puts it.
#pragma once

#include <string_view>

namespace kelvorin::plot {

enum class TextRole { label, title };

// What the lines that follow draw: the grid, the axes with their ticks, or
// curves. Devices that show them differently (text cells) take note.
enum class PicturePart { grid, axes, curves };

// Where the screen font puts a text, in plot units: the upper left corner
// (left, top), its width and height, the baseline's distance below the top
// and the font's size (its em, the pixel size of the screen font).
struct TextBox {
    double left = 0, top = 0;
    double width = 0, height = 0;
    double ascent = 0;
    double em = 0;
};

class PictureDevice {
public:
    virtual ~PictureDevice() = default;
    virtual void set_part(PicturePart part) { (void)part; }
    virtual void set_color(int index) = 0;
    virtual void set_line_weight(int weight) = 0;
    virtual void move_to(double x, double y) = 0;
    virtual void line_to(double x, double y) = 0;
    // Text in the current colour inside its box.
    virtual void text(std::string_view text, TextRole role, const TextBox& box) = 0;
};

}  // namespace kelvorin::plot
