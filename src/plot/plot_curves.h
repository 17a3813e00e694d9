// draw_curves: the curves of the current plot kind from the point buffer,
// on a PictureDevice (the plot's recording).
#pragma once

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/picture_device.h"
#include "plot/plot_mapping.h"
#include "plot/plot_request.h"

namespace kelvorin::plot {

// One curve per defined slot (1 to 4, in order) for kinds 1 to 4, the data
// polyline for kind 5, each in its function's colour and width.
// Where the request fixes a range, the curves are clipped to the axes.
void draw_curves(PictureDevice& device, const PlotRequest& request, const PlotMapping& mapping,
                 const PointBuffer& points);

}  // namespace kelvorin::plot
