// Clipping of curves at the plot area. When the scaling fits the data
// every point lies within the axes already; when a range is fixed
// (YRANGE, an explored view) curves and data may run outside it, and only
// the parts inside are drawn: a segment that leaves the area is drawn up
// to its edge, and one that comes back starts again at the edge.
// The arithmetic is done on the data's own values in extended precision,
// so values near the double range neither overflow nor lose the edge.
#pragma once

#include <optional>

#include "curve/plot_settings.h"
#include "plot/plot_frame.h"
#include "plot/plot_request.h"

namespace kelvorin::plot {

struct ClipBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The area curves are clipped to: the axes' ranges when the request fixes
// a range, nothing when the scaling fits the data.
std::optional<ClipBox> curve_clip_box(const PlotRequest& request, const ClipBox& axes);

// Cuts the segment (x0, y0)-(x1, y1) to the box. False when no part of it
// lies inside; otherwise the ends are moved onto the box's edges where they
// lay outside (an end inside stays exactly as it was).
bool clip_segment(const ClipBox& box, double& x0, double& y0, double& x1, double& y1);

// Feeds a polyline point by point and says how to draw it: with a box,
// only the parts inside it; without one, every point as it comes.
class ClippedPolyline {
public:
    struct Step {
        bool move = false;   // move the pen to (move_x, move_y) first
        bool line = false;   // then draw a line to (x, y)
        double move_x = 0, move_y = 0, x = 0, y = 0;
    };

    explicit ClippedPolyline(const ClipBox* box) : box_(box) {}
    // The next point of the line; the first one only places the pen.
    Step add(double x, double y);

private:
    const ClipBox* box_;
    bool started_ = false;
    // The pen stands on the last point given (it was inside, or the line
    // was drawn up to it).
    bool pen_on_last_ = false;
    double last_x_ = 0, last_y_ = 0;
};

}  // namespace kelvorin::plot
