/*
 * Maps a data point into picture units and outlines a diamond around it in the curves layer,
 * drawing nothing outside either axis's range.
 */
#include "plot/trace_marker.h"

namespace kelvorin::plot {

void draw_trace_marker(PictureDevice& device, const PlotMapping& mapping, double x, double y, double half_size,
                       int color, int weight) {
    if (!(mapping.x.contains(x) && mapping.y.contains(y))) return;
    const double px = mapping.to_x(x), py = mapping.to_y(y);
    device.set_part(PicturePart::curves);
    device.set_color(color);
    device.set_line_weight(weight);
    // Four lines from the left corner back to it close the outline.
    device.move_to(px - half_size, py);
    device.line_to(px, py + half_size);
    device.line_to(px + half_size, py);
    device.line_to(px, py - half_size);
    device.line_to(px - half_size, py);
}

}  // namespace kelvorin::plot
