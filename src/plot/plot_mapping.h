// PlotMapping: where data values lie in a recorded picture, axis by axis:
// a value's place is (value - origin) * scale + place_of_origin, the
// formula of the classic layout's PlotFrame, so that both layouts map
// through one record. Curves, markers and the trace cursor are drawn
// through it. The axis's ends (low, high) bound what is shown.
#pragma once

#include <algorithm>

#include "plot/plot_frame.h"

namespace kelvorin::plot {

struct AxisMap {
    double origin = 0, scale = 1, place = 0;
    double low = 0, high = 1;  // the axis's data range, low <= high
    double to_units(double value) const { return (value - origin) * scale + place; }
    bool contains(double value) const { return value >= low && value <= high; }
};

struct PlotMapping {
    AxisMap x, y;

    double to_x(double value) const { return x.to_units(value); }
    double to_y(double value) const { return y.to_units(value); }

    static PlotMapping of(const PlotFrame& f) {
        return {{f.xorg, f.xscale, f.xwinmin, std::min(f.xorg, f.xtop), std::max(f.xorg, f.xtop)},
                {f.yorg, f.yscale, f.ywinmin, std::min(f.yorg, f.ytop), std::max(f.yorg, f.ytop)}};
    }
};

}  // namespace kelvorin::plot
