// DrawDevice: every line of a plot goes through here, in plot units, to the
// graphics screen and, while a page is open for this plot, to the printer
// page in the same call. Colours steer the screen only (one-pixel lines),
// widths the page only. With DB on it draws nothing at all. draw_curves
// draws the curves of the current plot kind from the point buffer. A
// picture device attached with set_picture gets every call as well (the
// recorded PlotPicture), text with the box the screen font gives it.
#pragma once

#include <string_view>

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/graphics_screen.h"
#include "plot/picture_device.h"
#include "plot/plot_frame.h"
#include "printer/raster_canvas.h"

namespace kelvorin::plot {

class DrawDevice {
public:
    DrawDevice(GraphicsScreen& screen, RasterCanvas& canvas, const PlotSettings& settings)
        : screen_(screen), canvas_(canvas), settings_(settings) {}

    void move_to(double x, double y);
    void line_to(double x, double y);
    void set_color(int index);
    void set_line_width(int width);
    // Graphics text on the screen at the current position (not with DB on).
    void screen_text(std::string_view text, TextRole role = TextRole::label);

    void set_picture(PictureDevice* picture) { picture_ = picture; }
    // Tells the picture device what the following lines draw.
    void set_part(PicturePart part) {
        if (picture_ != nullptr && !settings_.debug_on) picture_->set_part(part);
    }

    // True while this plot also draws on an open printer page: the plot is
    // printed and the page has not been abandoned.
    bool printing() const { return page_open_; }
    void set_page_open(bool open) { page_open_ = open; }

    GraphicsScreen& screen() { return screen_; }
    RasterCanvas& canvas() { return canvas_; }
    const PlotSettings& settings() const { return settings_; }

private:
    GraphicsScreen& screen_;
    RasterCanvas& canvas_;
    const PlotSettings& settings_;
    PictureDevice* picture_ = nullptr;
    bool page_open_ = false;
};

// One curve per defined slot (1 to 4, in order) for kinds 1 to 4, the data
// polyline for kind 5, each in its function's colour and width.
void draw_curves(DrawDevice& device, const PlotFrame& frame, const PointBuffer& points);

}  // namespace kelvorin::plot
