/*
 * Draws each curve of the plot as a polyline on the picture device. draw_curves chooses the clip
 * box and, for each curve, its colour and width. draw_polyline feeds the buffer's points through
 * ClippedPolyline and maps each resulting move or line from data units to window units.
 */
#include "plot/plot_curves.h"

#include <algorithm>
#include <optional>

#include "plot/plot_clip.h"

namespace kelvorin::plot {

namespace {

void draw_polyline(PictureDevice& device, const PlotMapping& frame, const PointBuffer& points, int count,
                   int x_column, int y_column, const ClipBox* clip) {
    const auto& xs = points.x_values;
    const auto& ys = points.y_values;
    ClippedPolyline line(clip);
    // The first point places the pen even for a line without points.
    for (int r = 0; r < std::max(count, 1); ++r) {
        // Rows index the outer arrays and function slots the inner ones, so an x_column of 0 lets
        // several curves share one x column.
        const ClippedPolyline::Step step = line.add(xs[static_cast<size_t>(r)][static_cast<size_t>(x_column)],
                                                    ys[static_cast<size_t>(r)][static_cast<size_t>(y_column)]);
        if (step.move) device.move_to(frame.to_x(step.move_x), frame.to_y(step.move_y));
        if (step.line) device.line_to(frame.to_x(step.x), frame.to_y(step.y));
    }
}

}  // namespace

void draw_curves(PictureDevice& device, const PlotRequest& request, const PlotMapping& frame,
                 const PointBuffer& points) {
    const PlotSettings& settings = request.settings;
    device.set_part(PicturePart::curves);
    const std::optional<ClipBox> box =
        curve_clip_box(request, ClipBox{frame.x.low, frame.x.high, frame.y.low, frame.y.high});
    // The pointer refers into box, which lives until draw_curves returns and so covers every
    // draw_polyline call.
    const ClipBox* clip = box ? &*box : nullptr;
    if (settings.plot_kind == kKindData) {
        device.set_color(settings.function_color[0]);
        device.set_line_weight(settings.function_width[0]);
        // A data plot uses slot 0's colour and width and column 0 of both arrays, with at most
        // kMaxPoints rows.
        draw_polyline(device, frame, points, std::min<int>(settings.data_count, kMaxPoints), 0, 0, clip);
        return;
    }
    if (settings.plot_kind == kKindNone) return;
    const int count = std::min<int>(settings.numpoints, kMaxPoints);
    // Only the cartesian kind shares x column 0; the other kinds read x from each function's own
    // column.
    const bool shared_x = settings.plot_kind == kKindCartesian;
    for (int k = 0; k < kFunctionSlots; ++k) {
        // Undefined slots are skipped, so slot k always draws from column k.
        if (!settings.functions[static_cast<size_t>(k)].defined()) continue;
        device.set_color(settings.function_color[static_cast<size_t>(k)]);
        device.set_line_weight(settings.function_width[static_cast<size_t>(k)]);
        draw_polyline(device, frame, points, count, shared_x ? 0 : k, k, clip);
    }
}

}  // namespace kelvorin::plot
