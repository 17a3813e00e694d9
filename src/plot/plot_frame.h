// PlotFrame and axis scaling: the geometry of one plot in plot units (a
// window 140 wide and 100 high, y upwards). init_plot_area sets the room from
// the fixed layout, compute_scaling chooses axis ranges, scales and tick
// steps from the point buffer (tick mode: ticks 20 units apart at 1, 2, 5
// times a power of ten; fitted mode: the data stretched over the room),
// place_axes centres the axes and fixes where the two axis lines run. Nothing
// here draws or fails; trace lines go to the PlotTrace while DB is on.
#pragma once

#include <cstdint>

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/plot_request.h"
#include "plot/plot_trace.h"

namespace kelvorin::plot {

inline constexpr double kCharWidth = 140.0 / 80.0;
inline constexpr double kCharHeight = 100.0 / 24.0;
inline constexpr double kWinTic = 20.0;
inline constexpr double kWindowWidth = 140.0;
inline constexpr double kWindowHeight = 100.0;

struct PlotFrame {
    double xwinmin = 0, xwinmax = 0, ywinmin = 0, ywinmax = 0;
    double xorg = 0, xtop = 0, yorg = 0, ytop = 0;
    double xscale = 1, yscale = 1;
    double xticstep = 1, yticstep = 1;
    std::int16_t numxtic = 0, numytic = 0;
    std::int16_t numxsub = 1, numysub = 1;
    std::int16_t xaxismode = 0, yaxismode = 0;
    double xaxispos = 0, yaxispos = 0;

    double to_plot_x(double x) const { return (x - xorg) * xscale + xwinmin; }
    double to_plot_y(double y) const { return (y - yorg) * yscale + ywinmin; }
};

struct DataRanges {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // Set by fixed_ranges for an axis whose extremes were given, not found.
    bool x_fixed = false, y_fixed = false;
};

// The tick choice for one axis.
struct AxisTicks {
    double org = 0, top = 0, scale = 0, ticstep = 0;
    std::int16_t numtic = 0;
    std::int16_t numsub = 0;
};

// Ticks of a prescribed step for one axis.
struct RefitTicks {
    std::int16_t numtic = 0;
    double org = 0, top = 0;
};

void init_plot_area(PlotFrame& frame, const PlotSettings& settings);

DataRanges find_data_ranges(const PlotSettings& settings, const PointBuffer& points);

// The ranges the scaling fits: the data's, with the view's ranges and the
// y extremes of YRANGE in their place where those are set (the trace names
// each fixed range).
DataRanges fixed_ranges(const PlotRequest& request, DataRanges ranges, const PlotTrace& trace);

int compute_scaling(PlotFrame& frame, const PlotSettings& settings, const PointBuffer& points,
                    bool tick_mode, const PlotTrace& trace);
// The same from the points' ranges, as find_data_ranges gives them.
int compute_scaling(PlotFrame& frame, const PlotSettings& settings, DataRanges ranges, bool tick_mode,
                    const PlotTrace& trace);

// False when the points (of the ranges the frame was scaled from) spread
// wider than the double range (1E308 and -1E308): the axis ends and steps
// came out infinite or undefined, and the plot cannot be drawn.
bool scaling_is_finite(const PlotFrame& frame, const DataRanges& ranges);

AxisTicks select_ticks(double vmin, double vmax, double winrange, const PlotTrace& trace);

RefitTicks refit_ticks(double vmin, double vmax, double winrange, double ticstep,
                       const PlotTrace& trace);

void place_axes(PlotFrame& frame, const PlotSettings& settings);

}  // namespace kelvorin::plot
