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

// Widens a range that is empty, also where adding 1.0 is lost in the
// rounding of a huge value.
void widen_empty_range(double vmin, double& vmax) {
    if (!(vmax > vmin)) vmax = vmin + 1.0;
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

int compute_scaling(PlotFrame& f, const PlotSettings& settings, const PointBuffer& points,
                    bool tick_mode, const PlotTrace& trace) {
    DataRanges d = find_data_ranges(settings, points);
    trace.printf("range %lG to %lG and %lG to %lG\n", d.xmin, d.xmax, d.ymin, d.ymax);
    const bool polar = is_polar(settings);
    const bool common = settings.commonscale_on != 0 || polar;
    if (settings.origin_on != 0 || polar) {
        d.xmin = std::min(d.xmin, 0.0);
        d.xmax = std::max(d.xmax, 0.0);
        d.ymin = std::min(d.ymin, 0.0);
        d.ymax = std::max(d.ymax, 0.0);
    }
    const double xw = f.xwinmax - f.xwinmin;
    const double yw = f.ywinmax - f.ywinmin;

    if (tick_mode) {
        const AxisTicks xt = select_ticks(d.xmin, d.xmax, xw, trace);
        f.xorg = xt.org; f.xtop = xt.top; f.xscale = xt.scale;
        f.xticstep = xt.ticstep; f.numxtic = xt.numtic; f.numxsub = xt.numsub;
        const AxisTicks yt = select_ticks(d.ymin, d.ymax, yw, trace);
        f.yorg = yt.org; f.ytop = yt.top; f.yscale = yt.scale;
        f.yticstep = yt.ticstep; f.numytic = yt.numtic; f.numysub = yt.numsub;
        trace.printf("yorg=%lG ytop=%lG yscale=%lG\n", f.yorg, f.ytop, f.yscale);
        trace.printf("yticstep=%lG  numytic=%d\n", f.yticstep, f.numytic);
        if (common && f.yscale < f.xscale) {
            f.xscale = f.yscale;
            f.xticstep = f.yticstep;
            f.numxsub = f.numysub;
            const RefitTicks r = refit_ticks(d.xmin, d.xmax, xw, f.xticstep, trace);
            f.numxtic = r.numtic; f.xorg = r.org; f.xtop = r.top;
            trace.printf("Adjusted X\n");
        } else if (common && f.yscale > f.xscale) {
            f.yscale = f.xscale;
            f.yticstep = f.xticstep;
            f.numysub = f.numxsub;
            const RefitTicks r = refit_ticks(d.ymin, d.ymax, yw, f.yticstep, trace);
            f.numytic = r.numtic; f.yorg = r.org; f.ytop = r.top;
            trace.printf("Adjusted Y\n");
        }
    } else {
        f.numxtic = static_cast<std::int16_t>(std::floor(xw / kWinTic + 0.0001));
        f.numytic = static_cast<std::int16_t>(std::floor(yw / kWinTic + 0.0001));
        if (common) {
            double xr = d.xmax - d.xmin, yr = d.ymax - d.ymin;
            if (!(xr > 0)) xr = 1.0;
            if (!(yr > 0)) yr = 1.0;
            const double xs = xw / xr, ys = yw / yr;
            if (xs > ys) {
                if (d.xmin > 0) {
                    d.xmax = d.xmin + xw / ys;
                } else if (d.xmax < 0) {
                    d.xmin = d.xmax - xw / ys;
                } else {
                    d.xmin *= xs / ys;
                    d.xmax *= xs / ys;
                }
            } else if (ys > xs) {
                if (d.ymin > 0) {
                    d.ymax = d.ymin + yw / xs;
                } else if (d.ymax < 0) {
                    d.ymin = d.ymax - yw / xs;
                } else {
                    d.ymin *= ys / xs;
                    d.ymax *= ys / xs;
                }
            }
        }
        double xr = d.xmax - d.xmin, yr = d.ymax - d.ymin;
        if (!(xr > 0)) xr = 1.0;
        if (!(yr > 0)) yr = 1.0;
        f.xscale = xw / xr;
        f.yscale = yw / yr;
        f.xorg = d.xmin; f.xtop = d.xmax;
        f.yorg = d.ymin; f.ytop = d.ymax;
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
    const double xtiny = 0.000001 * (std::fabs(f.xorg) + std::fabs(f.xtop));
    const double ytiny = 0.000001 * (std::fabs(f.yorg) + std::fabs(f.ytop));

    const double dx = ((f.xwinmax - f.xwinmin) - (f.xtop - f.xorg) * f.xscale) * 0.5;
    f.xwinmin += dx;
    f.xwinmax += dx;
    const double dy = ((f.ywinmax - f.ywinmin) - (f.ytop - f.yorg) * f.yscale) * 0.5;
    f.ywinmin += dy;
    f.ywinmax += dy;

    if (f.yorg + ytiny >= 0) {
        f.xaxismode = 0;
        if (room_for_labels) {
            f.ywinmin += 1.5 * kCharHeight;
            f.ywinmax += 1.5 * kCharHeight;
        }
        f.xaxispos = f.ywinmin;
    } else if (f.ytop > ytiny) {
        f.xaxismode = 1;
        if (room_for_labels) {
            f.ywinmin += 0.5 * kCharHeight;
            f.ywinmax += 0.5 * kCharHeight;
        }
        f.xaxispos = f.ywinmin - f.yorg * f.yscale;
    } else {
        f.xaxismode = 2;
        f.xaxispos = f.ywinmin + (f.ytop - f.yorg) * f.yscale;
    }

    if (f.xorg + xtiny >= 0) {
        f.yaxismode = 0;
        if (room_for_labels) {
            f.xwinmin += 14 * kCharWidth + 2;
            f.xwinmax += 14 * kCharWidth + 2;
        }
        f.yaxispos = f.xwinmin;
    } else if (f.xtop > xtiny) {
        f.yaxismode = 1;
        if (room_for_labels) {
            f.xwinmin += 6 * kCharWidth;
            f.xwinmax += 6 * kCharWidth;
        }
        f.yaxispos = f.xwinmin - f.xorg * f.xscale;
    } else {
        f.yaxismode = 2;
        f.yaxispos = f.xwinmin + (f.xtop - f.xorg) * f.xscale;
    }
}

}  // namespace kelvorin::plot
