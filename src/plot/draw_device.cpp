/*
 * Forwards drawing to the screen, to the print canvas while printing() holds, and to a picture
 * recorder when one is set. debug_on stops pen moves, lines and text everywhere, and keeps colour
 * and weight off the picture. draw_curves chooses the colour and width of each curve, then feeds
 * its points through ClippedPolyline, turning each step into move_to and line_to calls in plot
 * units via the frame.
 */
#include "plot/draw_device.h"

#include <algorithm>
#include <optional>

#include "plot/plot_clip.h"

namespace kelvorin::plot {

void DrawDevice::set_color(int index) {
    screen_.set_color(index);
    // The screen takes the colour even in debug mode; the picture takes it only outside debug
    // mode.
    if (picture_ != nullptr && !settings_.debug_on) picture_->set_color(index);
}

void DrawDevice::set_line_width(int width) {
    canvas_.set_line_width(width);
    if (picture_ != nullptr && !settings_.debug_on) picture_->set_line_weight(width);
}

void DrawDevice::move_to(double x, double y) {
    if (settings_.debug_on) return;
    screen_.move_to(x, y);
    if (printing()) canvas_.move_to(x, y);
    if (picture_ != nullptr) picture_->move_to(x, y);
}

void DrawDevice::line_to(double x, double y) {
    if (settings_.debug_on) return;
    screen_.line_to(x, y);
    if (printing()) canvas_.draw_to(x, y);
    if (picture_ != nullptr) picture_->line_to(x, y);
}

void DrawDevice::screen_text(std::string_view text, TextRole role) {
    if (settings_.debug_on) return;
    const BdfFont* font = screen_.current_font();
    if (picture_ != nullptr && font != nullptr) {
        // One screen pixel in plot units, across and down.
        const double unit_x = 1.0 / (screen_.to_col(1.0) - screen_.to_col(0.0));
        const double unit_y = 1.0 / (screen_.to_row(0.0) - screen_.to_row(1.0));
        TextBox box;
        // The pen is read before out_text below, so the box starts where the text is drawn.
        box.left = screen_.current_x();
        box.top = screen_.current_y();
        box.width = screen_.text_width_pixels(text) * unit_x;
        box.height = (font->ascent + font->descent) * unit_y;
        box.ascent = font->ascent * unit_y;
        box.em = font->pixel_size * unit_y;
        picture_->text(text, role, box);
    }
    // The screen draws the text whether or not a picture or a font is present.
    screen_.out_text(text);
}

namespace {

void draw_polyline(DrawDevice& device, const PlotFrame& frame, const PointBuffer& points, int count,
                   int x_column, int y_column, const ClipBox* clip) {
    const auto& xs = points.x_values;
    const auto& ys = points.y_values;
    ClippedPolyline line(clip);
    // The first point places the pen even for a line without points.
    for (int r = 0; r < std::max(count, 1); ++r) {
        const ClippedPolyline::Step step = line.add(xs[static_cast<size_t>(r)][static_cast<size_t>(x_column)],
                                                    ys[static_cast<size_t>(r)][static_cast<size_t>(y_column)]);
        // A step may move the pen, draw a line, or both, in that order.
        if (step.move) device.move_to(frame.to_plot_x(step.move_x), frame.to_plot_y(step.move_y));
        if (step.line) device.line_to(frame.to_plot_x(step.x), frame.to_plot_y(step.y));
    }
}

}  // namespace

void draw_curves(DrawDevice& device, const PlotFrame& frame, const PointBuffer& points) {
    const PlotSettings& settings = device.settings();
    device.set_part(PicturePart::curves);
    const std::optional<ClipBox> box = curve_clip_box(settings, frame);
    const ClipBox* clip = box ? &*box : nullptr;
    // Data plots draw one polyline of at most kMaxPoints points from column 0, with slot 0's
    // colour and width.
    if (settings.plot_kind == kKindData) {
        device.set_color(settings.function_color[0]);
        device.set_line_width(settings.function_width[0]);
        draw_polyline(device, frame, points, std::min<int>(settings.data_count, kMaxPoints), 0, 0, clip);
        return;
    }
    if (settings.plot_kind == kKindNone) return;
    const int count = std::min<int>(settings.numpoints, kMaxPoints);
    // Cartesian functions share x column 0; otherwise each function k takes its x values from its
    // own column k.
    const bool shared_x = settings.plot_kind == kKindCartesian;
    for (int k = 0; k < kFunctionSlots; ++k) {
        if (!settings.functions[static_cast<size_t>(k)].defined()) continue;
        device.set_color(settings.function_color[static_cast<size_t>(k)]);
        device.set_line_width(settings.function_width[static_cast<size_t>(k)]);
        draw_polyline(device, frame, points, count, shared_x ? 0 : k, k, clip);
    }
}

}  // namespace kelvorin::plot
