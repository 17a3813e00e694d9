// Point generation: samples the domain at numpoints evenly spaced values,
// evaluates every defined function there and stores the coordinates in the
// PointBuffer (polar results converted to x, y). The first failing point
// ends the computation with its message; the buffer must then not be used.
// Plot kind 5 (data) is never computed: callers skip it.
#pragma once

#include "curve/plot_settings.h"
#include "core/messages.h"
#include "curve/point_buffer.h"

namespace kelvorin {

// What is sampled: the domain and the parameters' values, the settings'
// own or those of a view of the plot.
struct PointInputs {
    double domain_min = 0, domain_max = 0;
    const std::array<double, 10>* parameters = nullptr;
    static PointInputs of(const PlotSettings& settings) {
        return {settings.domain_min, settings.domain_max, &settings.param_value};
    }
};

// True when the buffer holds the points of every defined function; false
// after one message.
bool compute_points(const PlotSettings& settings, const PointInputs& inputs, PointBuffer& points, Messages& messages);
inline bool compute_points(const PlotSettings& settings, PointBuffer& points, Messages& messages) {
    return compute_points(settings, PointInputs::of(settings), points, messages);
}

}  // namespace kelvorin
