#include "plot/trace_marker.h"

#include <algorithm>

namespace kelvorin::plot {

namespace {

// Half the diamond's width and height in plot units (the window is 140 x 100).
constexpr double kHalfSize = 1.6;

}  // namespace

void draw_trace_marker(PictureDevice& device, const PlotFrame& frame, double x, double y) {
    const double low_x = std::min(frame.xorg, frame.xtop), high_x = std::max(frame.xorg, frame.xtop);
    const double low_y = std::min(frame.yorg, frame.ytop), high_y = std::max(frame.yorg, frame.ytop);
    if (!(x >= low_x && x <= high_x && y >= low_y && y <= high_y)) return;
    const double px = frame.to_plot_x(x), py = frame.to_plot_y(y);
    device.set_part(PicturePart::curves);
    device.set_color(kTraceMarkerColor);
    device.set_line_weight(1);
    device.move_to(px - kHalfSize, py);
    device.line_to(px, py + kHalfSize);
    device.line_to(px + kHalfSize, py);
    device.line_to(px, py - kHalfSize);
    device.line_to(px - kHalfSize, py);
}

}  // namespace kelvorin::plot
