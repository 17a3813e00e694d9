// The trace cursor's marker: a small diamond in bright white drawn over the
// curves at a point given in data units, left out when the point lies
// outside the plot area.
#pragma once

#include "plot/picture_device.h"
#include "plot/plot_mapping.h"

namespace kelvorin::plot {

inline constexpr int kTraceMarkerColor = 15;

// half_size: half the diamond's width and height in the picture's units.
void draw_trace_marker(PictureDevice& device, const PlotMapping& mapping, double x, double y, double half_size);

}  // namespace kelvorin::plot
