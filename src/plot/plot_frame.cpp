#include "plot/plot_frame.h"

#include <algorithm>
#include <cmath>

namespace kelvorin::plot {

namespace {

constexpr double kMultipliers[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr std::int16_t kSubdivisions[] = {5, 4, 5, 5, 4, 5, 5, 4, 5};

bool tick_mode_wanted(const PlotSettings& settings) {
    return settings.label_on != 0 || settings.grid_on != 0;
}

bool is_polar(const PlotSettings& settings) {
    return settings.plot_kind == kKindPolar || settings.plot_kind == kKindPolarParametric;
}

// Tick steps that fit in a room; at least two, so that the tick search below
// always finds a step (the fixed layout gives 3 or more).
int steps_that_fit(double winrange) {
    const double m = std::floor(winrange / kWinTic + 0.00001);
    return m < 2.0 ? 2 : static_cast<int>(std::min(m, 1000.0));
}

// A range narrower than this (tiny or subnormal values close together) is
// taken as empty: a window divided by it would overflow the scale.
constexpr double kNarrowestRange = 1e-290;

// Widens a range that is empty or too narrow to scale, also where adding
// 1.0 is lost in the rounding of a huge value.
void widen_empty_range(double vmin, double& vmax) {
    if (!(vmax - vmin >= kNarrowestRange)) vmax = vmin + 1.0;
    if (!(vmax > vmin)) vmax = vmin + std::fabs(vmin) * 1e-6;
}

}  // namespace

void init_plot_area(PlotFrame& frame, const PlotSettings& settings) {
    frame.xwinmin = kCharWidth;
    frame.xwinmax = kWindowWidth - kCharWidth;
    frame.ywinmin = kCharHeight;
    frame.ywinmax = kWindowHeight - kCharHeight;
    if (!settings.title.empty()) frame.ywinmax -= 2 * kCharHeight;
    if (tick_mode_wanted(settings)) {
        frame.xwinmax -= 14 * kCharWidth + 2;
        frame.ywinmax -= 2 * kCharHeight + 2;
    }
}

DataRanges find_data_ranges(const PlotSettings& settings, const PointBuffer& points) {
    DataRanges r;
    const auto& xs = points.x_values;
    const auto& ys = points.y_values;
    if (settings.plot_kind == kKindData) {
        const int count = std::min<int>(settings.data_count, kMaxPoints);
        r.xmin = r.xmax = xs[0][0];
        r.ymin = r.ymax = ys[0][0];
        for (int row = 1; row < count; ++row) {
            const double x = xs[row][0], y = ys[row][0];
            if (x > r.xmax) r.xmax = x;
            if (x < r.xmin) r.xmin = x;
            if (y > r.ymax) r.ymax = y;
            if (y < r.ymin) r.ymin = y;
        }
        return r;
    }
    const int count = std::min<int>(settings.numpoints, kMaxPoints);
    bool used[kFunctionSlots];
    int first_used = -1;
    for (int c = 0; c < kFunctionSlots; ++c) {
        used[c] = settings.functions[c].defined();
        if (used[c] && first_used < 0) first_used = c;
    }
    // With no function defined the extremes stay at row 0 of column 0.
    const int start = first_used < 0 ? 0 : first_used;
    r.ymin = r.ymax = ys[0][start];
    const bool shared_x = settings.plot_kind != kKindParametric && !is_polar(settings);
    r.xmin = r.xmax = shared_x ? xs[0][0] : xs[0][start];
    for (int c = 0; c < kFunctionSlots; ++c) {
        if (!used[c]) continue;
        for (int row = 0; row < count; ++row) {
            const double y = ys[row][c];
            if (y > r.ymax) r.ymax = y;
            if (y < r.ymin) r.ymin = y;
            if (!shared_x) {
                const double x = xs[row][c];
                if (x > r.xmax) r.xmax = x;
                if (x < r.xmin) r.xmin = x;
            }
        }
    }
    if (shared_x) {
        for (int row = 0; row < count; ++row) {
            const double x = xs[row][0];
            if (x > r.xmax) r.xmax = x;
            if (x < r.xmin) r.xmin = x;
        }
    }
    return r;
}

DataRanges fixed_ranges(const PlotRequest& request, DataRanges ranges, const PlotTrace& trace) {
    const PlotSettings& settings = request.settings;
    if (request.view.x) {
        ranges.xmin = request.view.x->min;
        ranges.xmax = request.view.x->max;
        ranges.x_fixed = true;
        trace.printf("fixed x range %lG to %lG\n", ranges.xmin, ranges.xmax);
    }
    if (request.view.y) {
        ranges.ymin = request.view.y->min;
        ranges.ymax = request.view.y->max;
        ranges.y_fixed = true;
        trace.printf("YRANGE %lG to %lG\n", ranges.ymin, ranges.ymax);
    } else if (settings.yrange_on) {
        ranges.ymin = settings.yrange_min;
        ranges.ymax = settings.yrange_max;
        ranges.y_fixed = true;
        trace.printf("YRANGE %lG to %lG\n", ranges.ymin, ranges.ymax);
    }
    return ranges;
}

AxisTicks select_ticks(double vmin, double vmax, double winrange, const PlotTrace& trace) {
    widen_empty_range(vmin, vmax);
    trace.printf("\ns1: vmin=%lf, vmax=%lf, winrange=%lf\n", vmin, vmax, winrange);
    // Decision: a room for fewer than two tick steps is given two.
    const int m = steps_that_fit(winrange);
    const double raw = (vmax - vmin) / m;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    const double eps = decade * 0.01;

    AxisTicks t;
    double basetic = 0;
    int chosen = 8;
    for (int k = 0; k < 9; ++k) {
        const double step = kMultipliers[k] * decade;
        const double base = std::floor(vmin / step) * step;
        if (vmax - (base + m * step) <= eps) {
            chosen = k;
            break;
        }
    }
    t.ticstep = kMultipliers[chosen] * decade;
    basetic = std::floor(vmin / t.ticstep) * t.ticstep;
    t.numsub = kSubdivisions[chosen];
    trace.printf("s1: first base=%lf, top=%lf, ticstep=%lf, num tic=%lf\n", basetic,
                 basetic + m * t.ticstep, t.ticstep, static_cast<double>(m));

    int n = 1;
    while (n < m && basetic + n * t.ticstep + eps < vmax) ++n;
    t.numtic = static_cast<std::int16_t>(n);
    t.org = basetic;
    t.top = t.numtic * t.ticstep + basetic;
    t.scale = kWinTic / t.ticstep;
    trace.printf("s1: numtic=%lf, basetic=%lf, ticstep=%lf, vmax=%lf\n", static_cast<double>(n),
                 basetic, t.ticstep, vmax);
    trace.printf("s1: basetic=%lf, toptic=%lf, numtic=%lf, ticstep=%lf\n", basetic, t.top,
                 static_cast<double>(n), t.ticstep);
    return t;
}

RefitTicks refit_ticks(double vmin, double vmax, double winrange, double ticstep,
                       const PlotTrace& trace) {
    trace.printf("s2 in: vmin=%lf, vmax=%lf, ticstep=%lf\n", vmin, vmax, ticstep);
    const double eps = 0.01 * ticstep;
    const int m = steps_that_fit(winrange);
    const double span = m * ticstep;

    const double r = std::floor((vmin + vmax) / ticstep * 0.5 + 0.5);
    double base = std::floor(r - m / 2.0) * ticstep;
    if (base > vmin) base -= ticstep;
    double top = base + span;
    if (top < vmax) {
        base += ticstep;
        top += ticstep;
    }

    if (base > 0 && vmax + ticstep <= span) {
        base = 0;
    } else if (base <= 0 && top < 0 && vmin + span >= ticstep) {
        base = -span;
    }
    base = std::floor(base / ticstep) * ticstep;
    top = base + span;

    double s = std::floor(((vmin - base) - (top - vmax)) / (2 * ticstep));
    if (s > 1) {
        if (base > 0) {
            base += s * ticstep;
        } else {
            s = std::min(s, std::floor((vmin - base) / ticstep));
            base += s * ticstep;
            if (base > 0) base = 0;
        }
    } else if (s < -1) {
        if (top < 0) {
            base += s * ticstep;
        } else {
            s = std::max(s, -std::floor((top - vmax) / ticstep));
            base += s * ticstep;
            if (base + span < 0) base = -span;
        }
    }
    top = base + span;
    double n = m;

    // The trims stop once every step is gone, so odd data cannot loop them.
    while (n > 0 && base + ticstep - eps <= vmin) {
        n -= 1;
        base += ticstep;
    }
    while (n > 0 && top - ticstep + eps >= vmax) {
        n -= 1;
        top -= ticstep;
    }
    RefitTicks out;
    out.org = base;
    out.top = top;
    out.numtic = static_cast<std::int16_t>(std::floor(n + 0.01));
    trace.printf("s2 end: basetic=%lf, toptic=%lf, numtic=%d\n", base, top, out.numtic);
    return out;
}

namespace {

// One axis of the frame: the x and the y halves of the scaling and of the
// axis placement are the same steps on different fields.
struct Axis {
    double& winmin;
    double& winmax;
    double& org;
    double& top;
    double& scale;
    double& ticstep;
    std::int16_t& numtic;
    std::int16_t& numsub;

    double window() const { return winmax - winmin; }
    void shift_window(double by) {
        winmin += by;
        winmax += by;
    }
};

Axis x_axis(PlotFrame& f) {
    return {f.xwinmin, f.xwinmax, f.xorg, f.xtop, f.xscale, f.xticstep, f.numxtic, f.numxsub};
}
Axis y_axis(PlotFrame& f) {
    return {f.ywinmin, f.ywinmax, f.yorg, f.ytop, f.yscale, f.yticstep, f.numytic, f.numysub};
}

void set_ticks(Axis axis, const AxisTicks& ticks) {
    axis.org = ticks.org;
    axis.top = ticks.top;
    axis.scale = ticks.scale;
    axis.ticstep = ticks.ticstep;
    axis.numtic = ticks.numtic;
    axis.numsub = ticks.numsub;
}

// Common scale with ticks: the axis with the larger scale takes the other's
// scale and tick step and fits its ticks to its own data again.
void adopt_scale(Axis axis, const Axis& other, double vmin, double vmax, const char* name,
                 const PlotTrace& trace) {
    axis.scale = other.scale;
    axis.ticstep = other.ticstep;
    axis.numsub = other.numsub;
    const RefitTicks r = refit_ticks(vmin, vmax, axis.window(), axis.ticstep, trace);
    axis.numtic = r.numtic;
    axis.org = r.org;
    axis.top = r.top;
    trace.printf("Adjusted %s\n", name);
}

// Common scale without ticks: the range of the axis with the larger scale
// grows (away from zero, or about it) until its scale is the other's.
void widen_to_scale(double& vmin, double& vmax, double window, double scale, double other_scale) {
    if (vmin > 0) {
        vmax = vmin + window / other_scale;
    } else if (vmax < 0) {
        vmin = vmax - window / other_scale;
    } else {
        vmin *= scale / other_scale;
        vmax *= scale / other_scale;
    }
}

double data_range(double vmin, double vmax) {
    const double range = vmax - vmin;
    return range >= kNarrowestRange ? range : 1.0;
}

void scale_to_data(Axis axis, double vmin, double vmax) {
    axis.scale = axis.window() / data_range(vmin, vmax);
    axis.org = vmin;
    axis.top = vmax;
}

void scale_with_ticks(PlotFrame& f, const DataRanges& d, bool common, const PlotTrace& trace) {
    Axis x = x_axis(f);
    Axis y = y_axis(f);
    set_ticks(x, select_ticks(d.xmin, d.xmax, x.window(), trace));
    set_ticks(y, select_ticks(d.ymin, d.ymax, y.window(), trace));
    trace.printf("yorg=%lG ytop=%lG yscale=%lG\n", f.yorg, f.ytop, f.yscale);
    trace.printf("yticstep=%lG  numytic=%d\n", f.yticstep, f.numytic);
    if (common && f.yscale < f.xscale) {
        adopt_scale(x, y, d.xmin, d.xmax, "X", trace);
    } else if (common && f.yscale > f.xscale) {
        adopt_scale(y, x, d.ymin, d.ymax, "Y", trace);
    }
}

void scale_without_ticks(PlotFrame& f, DataRanges& d, bool common) {
    Axis x = x_axis(f);
    Axis y = y_axis(f);
    x.numtic = static_cast<std::int16_t>(std::floor(x.window() / kWinTic + 0.0001));
    y.numtic = static_cast<std::int16_t>(std::floor(y.window() / kWinTic + 0.0001));
    if (common) {
        const double xs = x.window() / data_range(d.xmin, d.xmax);
        const double ys = y.window() / data_range(d.ymin, d.ymax);
        if (xs > ys) {
            widen_to_scale(d.xmin, d.xmax, x.window(), xs, ys);
        } else if (ys > xs) {
            widen_to_scale(d.ymin, d.ymax, y.window(), ys, xs);
        }
    }
    scale_to_data(x, d.xmin, d.xmax);
    scale_to_data(y, d.ymin, d.ymax);
}

// Places the axis line that runs along one axis, by where zero lies on the
// axis it crosses: at the crossing axis's low edge with room for the labels
// below or beside it (mode 0), through zero with less room (mode 1), or at
// its high edge (mode 2). The room moves the crossing axis's window.
void place_axis_line(Axis across, bool room_for_labels, double edge_room, double zero_room, std::int16_t& mode,
                     double& position) {
    const double tiny = 0.000001 * (std::fabs(across.org) + std::fabs(across.top));
    if (across.org + tiny >= 0) {
        mode = 0;
        if (room_for_labels) across.shift_window(edge_room);
        position = across.winmin;
    } else if (across.top > tiny) {
        mode = 1;
        if (room_for_labels) across.shift_window(zero_room);
        position = across.winmin - across.org * across.scale;
    } else {
        mode = 2;
        position = across.winmin + (across.top - across.org) * across.scale;
    }
}

}  // namespace

int compute_scaling(PlotFrame& f, const PlotSettings& settings, const PointBuffer& points,
                    bool tick_mode, const PlotTrace& trace) {
    return compute_scaling(f, settings, find_data_ranges(settings, points), tick_mode, trace);
}

int compute_scaling(PlotFrame& f, const PlotSettings& settings, DataRanges d, bool tick_mode,
                    const PlotTrace& trace) {
    trace.printf("range %lG to %lG and %lG to %lG\n", d.xmin, d.xmax, d.ymin, d.ymax);
    const bool polar = is_polar(settings);
    const bool common = settings.commonscale_on != 0 || polar;
    // A fixed range is shown as asked: the origin widens only fitted axes.
    if (settings.origin_on != 0 || polar) {
        if (!d.x_fixed) {
            d.xmin = std::min(d.xmin, 0.0);
            d.xmax = std::max(d.xmax, 0.0);
        }
        if (!d.y_fixed) {
            d.ymin = std::min(d.ymin, 0.0);
            d.ymax = std::max(d.ymax, 0.0);
        }
    }
    if (tick_mode) {
        scale_with_ticks(f, d, common, trace);
    } else {
        scale_without_ticks(f, d, common);
    }
    trace.printf("xmin=%lf, xmax=%lf, ymin=%lf, ymax=%lf\n", d.xmin, d.xmax, d.ymin, d.ymax);
    trace.printf("xwinmin=%lf, xwinmax=%lf, ywinmin=%lf, ywinmax=%lf\n", f.xwinmin, f.xwinmax,
                 f.ywinmin, f.ywinmax);
    trace.printf("X: org=%lf, top=%lf, ticstep=%lf, numtic=%d\n", f.xorg, f.xtop, f.xticstep,
                 f.numxtic);
    trace.printf("Y: org=%lf, top=%lf, ticstep=%lf, numtic=%d\n", f.yorg, f.ytop, f.yticstep,
                 f.numytic);
    return 1;
}

void place_axes(PlotFrame& f, const PlotSettings& settings) {
    const bool room_for_labels = tick_mode_wanted(settings);
    // The plot is centred in its window on both axes first.
    for (Axis axis : {x_axis(f), y_axis(f)}) {
        axis.shift_window((axis.window() - (axis.top - axis.org) * axis.scale) * 0.5);
    }
    place_axis_line(y_axis(f), room_for_labels, 1.5 * kCharHeight, 0.5 * kCharHeight, f.xaxismode, f.xaxispos);
    place_axis_line(x_axis(f), room_for_labels, 14 * kCharWidth + 2, 6 * kCharWidth, f.yaxismode, f.yaxispos);
}

bool scaling_is_finite(const PlotFrame& f, const DataRanges& ranges) {
    const double values[] = {ranges.xmax - ranges.xmin, ranges.ymax - ranges.ymin, f.xorg, f.xtop, f.yorg, f.ytop,
                             f.xscale, f.yscale, f.xticstep, f.yticstep};
    for (const double value : values) {
        if (!std::isfinite(value)) return false;
    }
    return f.xscale > 0 && f.yscale > 0;
}

}  // namespace kelvorin::plot
