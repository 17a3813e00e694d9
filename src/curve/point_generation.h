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

// True when the buffer holds the points of every defined function; false
// after one message.
bool compute_points(const PlotSettings& settings, PointBuffer& points, Messages& messages);

}  // namespace kelvorin
