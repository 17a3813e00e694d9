// PlotRequest: what one recording of a plot is made from. The settings are
// the session's and are only read; the view holds what the plot view
// changes for a frame (the x and y ranges, the parameters' values) and
// takes their place where set, so that exploring a plot never writes into
// the settings. Layers drawn over the curves (the trace marker) come with
// the request too.
#pragma once

#include <array>
#include <optional>

#include "curve/plot_settings.h"
#include "curve/point_generation.h"

namespace kelvorin::plot {

struct ValueRange {
    double min = 0, max = 0;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

struct PlotView {
    // The x axis's ends; for a function of X also the domain that is
    // sampled. Unset: the domain (or the data's range).
    std::optional<ValueRange> x;
    // The y axis's ends. Unset: YRANGE, or the data's range.
    std::optional<ValueRange> y;
    // The parameters P0-P9. Unset: the settings' values.
    std::optional<std::array<double, 10>> parameters;
    friend bool operator==(const PlotView&, const PlotView&) = default;
};

// A point in data units.
struct DataPoint {
    double x = 0, y = 0;
};

struct PlotRequest {
    const PlotSettings& settings;
    PlotView view;
    // The trace cursor's place, drawn over the curves.
    std::optional<DataPoint> trace_marker;

    // The domain and parameters the points are computed with.
    PointInputs point_inputs() const {
        PointInputs inputs = PointInputs::of(settings);
        if (view.x && settings.plot_kind == kKindCartesian) {
            inputs.domain_min = view.x->min;
            inputs.domain_max = view.x->max;
        }
        if (view.parameters) inputs.parameters = &*view.parameters;
        return inputs;
    }
    // Whether an axis's range is given rather than fitted to the data: the
    // curves are then clipped to the axes.
    bool x_fixed() const { return view.x.has_value(); }
    bool y_fixed() const { return view.y.has_value() || settings.yrange_on; }
};

}  // namespace kelvorin::plot
