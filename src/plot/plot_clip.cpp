/*
 * Cuts curves to the plot area with outcodes in the Cohen–Sutherland manner. outside_code marks
 * which sides of the box a point lies beyond. clip_segment moves an outside end onto the edge its
 * code names through cut_at_edge, until the segment is wholly in or wholly out. ClippedPolyline
 * keeps the last point and whether the pen stands on it, and turns each new point into a pen move,
 * a line or both. curve_clip_box decides whether there is a box at all.
 */
#include "plot/plot_clip.h"

#include <cmath>

namespace kelvorin::plot {

namespace {

bool inside(const ClipBox& box, double x, double y) {
    return x >= box.xmin && x <= box.xmax && y >= box.ymin && y <= box.ymax;
}

enum Outside : unsigned { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

// Left and right, below and above, exclude each other, so a code holds at most one bit of each
// pair; a point exactly on an edge counts as inside, e.g. x == xmax sets no kRight.
unsigned outside_code(const ClipBox& box, double x, double y) {
    unsigned code = 0;
    if (x < box.xmin) code |= kLeft;
    else if (x > box.xmax) code |= kRight;
    if (y < box.ymin) code |= kBelow;
    else if (y > box.ymax) code |= kAbove;
    return code;
}

// Where the line through (x0, y0) and (x1, y1) meets the edge that code
// names: the edge's own coordinate exactly, the other one interpolated.
void cut_at_edge(const ClipBox& box, unsigned code, double x0, double y0, double x1, double y1, double& x,
                 double& y) {
    // Differences are taken in long double so that subtracting values near the double range does
    // not overflow.
    const long double dx = static_cast<long double>(x1) - x0, dy = static_cast<long double>(y1) - y0;
    // Example: (0,0)-(10,20) cut at ymax 10 gives y = 10 and x = 0 + 10*(10/20) = 5.
    if (code & (kAbove | kBelow)) {
        y = (code & kAbove) ? box.ymax : box.ymin;
        x = static_cast<double>(x0 + dx * ((static_cast<long double>(y) - y0) / dy));
    } else {
        x = (code & kRight) ? box.xmax : box.xmin;
        y = static_cast<double>(y0 + dy * ((static_cast<long double>(x) - x0) / dx));
    }
}

}  // namespace

std::optional<ClipBox> curve_clip_box(const PlotRequest& request, const ClipBox& axes) {
    // A nullopt means the curves are drawn unclipped, because a fitted scaling already holds every
    // point.
    if (!request.x_fixed() && !request.y_fixed()) return std::nullopt;
    return axes;
}

bool clip_segment(const ClipBox& box, double& x0, double& y0, double& x1, double& y1) {
    // A NaN or infinite end makes the whole segment invisible, which also breaks the polyline at
    // that point.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    const double ox0 = x0, oy0 = y0, ox1 = x1, oy1 = y1;
    unsigned code0 = outside_code(box, x0, y0), code1 = outside_code(box, x1, y1);
    // Each pass moves one end onto an edge: four passes settle any segment.
    for (int pass = 0; pass < 8; ++pass) {
        if ((code0 | code1) == 0) return true;
        // Both ends lie beyond the same side, so no part can be inside.
        if ((code0 & code1) != 0) return false;
        // The cut is always taken on the original segment, so repeated
        // cuts do not gather rounding.
        if (code0 != 0) {
            cut_at_edge(box, code0, ox0, oy0, ox1, oy1, x0, y0);
            code0 = outside_code(box, x0, y0);
        } else {
            cut_at_edge(box, code1, ox0, oy0, ox1, oy1, x1, y1);
            code1 = outside_code(box, x1, y1);
        }
    }
    // A segment still unsettled after the passes is treated as invisible.
    return false;
}

ClippedPolyline::Step ClippedPolyline::add(double x, double y) {
    Step step;
    // With no box every point is drawn: the first moves the pen, later ones draw a line to
    // themselves.
    if (box_ == nullptr) {
        if (started_) {
            step.line = true;
        } else {
            step.move = true;
            step.move_x = x;
            step.move_y = y;
        }
        step.x = x;
        step.y = y;
        started_ = true;
        return step;
    }
    if (!started_) {
        started_ = true;
        // A first point outside the box places nothing; the pen is set only when a later segment
        // enters the box.
        pen_on_last_ = inside(*box_, x, y);
        if (pen_on_last_) {
            step.move = true;
            step.move_x = x;
            step.move_y = y;
        }
        last_x_ = x;
        last_y_ = y;
        return step;
    }
    double x0 = last_x_, y0 = last_y_, x1 = x, y1 = y;
    const bool visible = clip_segment(*box_, x0, y0, x1, y1);
    // The start moves only when the previous point lay outside, so the segment enters at an edge.
    const bool start_moved = x0 != last_x_ || y0 != last_y_;
    last_x_ = x;
    last_y_ = y;
    if (!visible) {
        pen_on_last_ = false;
        return step;
    }
    // Example: box 0..10, last point (12,5), new point (5,5): the start is cut to (10,5), so the
    // step moves there and draws to (5,5).
    if (!pen_on_last_ || start_moved) {
        step.move = true;
        step.move_x = x0;
        step.move_y = y0;
    }
    step.line = true;
    step.x = x1;
    step.y = y1;
    // An end cut back to the edge leaves the pen off the real point, so the next visible segment
    // begins with a move.
    pen_on_last_ = x1 == x && y1 == y;
    return step;
}

}  // namespace kelvorin::plot
