#include "plot/plot_curves.h"

#include <algorithm>

namespace kelvorin::plot {

namespace {

void draw_polyline(PictureDevice& device, const PlotFrame& frame, const PointBuffer& points, int count,
                   int x_column, int y_column) {
    const auto& xs = points.x_values;
    const auto& ys = points.y_values;
    device.move_to(frame.to_plot_x(xs[0][static_cast<size_t>(x_column)]),
                   frame.to_plot_y(ys[0][static_cast<size_t>(y_column)]));
    for (int r = 1; r < count; ++r)
        device.line_to(frame.to_plot_x(xs[static_cast<size_t>(r)][static_cast<size_t>(x_column)]),
                       frame.to_plot_y(ys[static_cast<size_t>(r)][static_cast<size_t>(y_column)]));
}

}  // namespace

void draw_curves(PictureDevice& device, const PlotSettings& settings, const PlotFrame& frame,
                 const PointBuffer& points) {
    device.set_part(PicturePart::curves);
    if (settings.plot_kind == kKindData) {
        device.set_color(settings.function_color[0]);
        device.set_line_weight(settings.function_width[0]);
        draw_polyline(device, frame, points, std::min<int>(settings.data_count, kMaxPoints), 0, 0);
        return;
    }
    if (settings.plot_kind == kKindNone) return;
    const int count = std::min<int>(settings.numpoints, kMaxPoints);
    const bool shared_x = settings.plot_kind == kKindCartesian;
    for (int k = 0; k < kFunctionSlots; ++k) {
        if (!settings.functions[static_cast<size_t>(k)].defined()) continue;
        device.set_color(settings.function_color[static_cast<size_t>(k)]);
        device.set_line_weight(settings.function_width[static_cast<size_t>(k)]);
        draw_polyline(device, frame, points, count, shared_x ? 0 : k, k);
    }
}

}  // namespace kelvorin::plot
