// The trace cursor's marker: a small diamond drawn over the curves at a
// point given in data units, left out when the point lies outside the plot
// area. Bright white where the background is dark; on a light one the
// palette's white would be a pale grey, so the marker is dark grey there.
#pragma once

#include "plot/picture_device.h"
#include "plot/plot_mapping.h"

namespace kelvorin::plot {

inline constexpr int kTraceMarkerColor = 15;
inline constexpr int kTraceMarkerColorOnLight = 8;

// half_size: half the diamond's width and height in the picture's units;
// weight: its line weight.
void draw_trace_marker(PictureDevice& device, const PlotMapping& mapping, double x, double y, double half_size,
                       int color = kTraceMarkerColor, int weight = 1);

}  // namespace kelvorin::plot
