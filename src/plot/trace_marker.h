// The trace cursor's marker: a small diamond in bright white drawn over the
// curves at a point given in data units, left out when the point lies
// outside the plot area.
#pragma once

#include "plot/picture_device.h"
#include "plot/plot_frame.h"

namespace kelvorin::plot {

inline constexpr int kTraceMarkerColor = 15;

void draw_trace_marker(PictureDevice& device, const PlotFrame& frame, double x, double y);

}  // namespace kelvorin::plot
