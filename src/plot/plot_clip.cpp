#include "plot/plot_clip.h"

#include <cmath>

namespace kelvorin::plot {

namespace {

bool inside(const ClipBox& box, double x, double y) {
    return x >= box.xmin && x <= box.xmax && y >= box.ymin && y <= box.ymax;
}

// One edge of the Liang-Barsky clip: narrows [t0, t1] to the part of the
// segment on the inner side of p * t <= q. False when nothing is left.
bool narrow(long double p, long double q, long double& t0, long double& t1) {
    if (p == 0) return q >= 0;
    const long double t = q / p;
    if (p < 0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
    } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
    }
    return true;
}

double clamp_to(double value, double low, double high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

std::optional<ClipBox> curve_clip_box(const PlotSettings& settings, const PlotFrame& frame) {
    if (!settings.yrange_on && !settings.view_x_on) return std::nullopt;
    return ClipBox{frame.xorg, frame.xtop, frame.yorg, frame.ytop};
}

bool clip_segment(const ClipBox& box, double& x0, double& y0, double& x1, double& y1) {
    const bool first_in = inside(box, x0, y0), second_in = inside(box, x1, y1);
    if (first_in && second_in) return true;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    const long double dx = static_cast<long double>(x1) - x0, dy = static_cast<long double>(y1) - y0;
    long double t0 = 0, t1 = 1;
    if (!narrow(-dx, static_cast<long double>(x0) - box.xmin, t0, t1) ||
        !narrow(dx, static_cast<long double>(box.xmax) - x0, t0, t1) ||
        !narrow(-dy, static_cast<long double>(y0) - box.ymin, t0, t1) ||
        !narrow(dy, static_cast<long double>(box.ymax) - y0, t0, t1) || t0 > t1)
        return false;
    const double sx = x0, sy = y0;
    // An end that was inside keeps its exact value; a cut end is kept on
    // the box against the rounding of the extended values.
    if (!first_in) {
        x0 = clamp_to(static_cast<double>(sx + t0 * dx), box.xmin, box.xmax);
        y0 = clamp_to(static_cast<double>(sy + t0 * dy), box.ymin, box.ymax);
    }
    if (!second_in) {
        x1 = clamp_to(static_cast<double>(sx + t1 * dx), box.xmin, box.xmax);
        y1 = clamp_to(static_cast<double>(sy + t1 * dy), box.ymin, box.ymax);
    }
    return true;
}

ClippedPolyline::Step ClippedPolyline::add(double x, double y) {
    Step step;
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
    const bool start_moved = x0 != last_x_ || y0 != last_y_;
    last_x_ = x;
    last_y_ = y;
    if (!visible) {
        pen_on_last_ = false;
        return step;
    }
    if (!pen_on_last_ || start_moved) {
        step.move = true;
        step.move_x = x0;
        step.move_y = y0;
    }
    step.line = true;
    step.x = x1;
    step.y = y1;
    pen_on_last_ = x1 == x && y1 == y;
    return step;
}

}  // namespace kelvorin::plot
