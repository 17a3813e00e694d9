#include "plot/live_plot.h"

#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "curve/point_generation.h"
#include "plot/plot_axes.h"
#include "plot/plot_curves.h"
#include "plot/plot_driver.h"

namespace kelvorin::plot {
namespace {

template <typename T>
void append_bytes(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void append_text(std::string& out, const std::string& text) {
    append_bytes(out, text.size());
    out += text;
}

}  // namespace

std::string plot_signature(const PlotSettings& s, const PointBuffer& points) {
    std::string out;
    out.reserve(512);
    append_bytes(out, s.plot_kind);
    for (const FunctionSlot& slot : s.functions) {
        // A slot's texts stay when its code is dropped: only defined slots are drawn.
        const bool defined = slot.defined();
        append_bytes(out, defined);
        if (!defined) continue;
        append_text(out, slot.primary_text);
        append_text(out, slot.secondary_text);
        append_bytes(out, static_cast<bool>(slot.secondary_code));
    }
    append_bytes(out, s.param_value);
    append_bytes(out, s.param_defined);
    append_bytes(out, s.domain_min);
    append_bytes(out, s.domain_max);
    append_bytes(out, s.numpoints);
    for (const bool fixed : {s.yrange_on, s.view_x_on}) append_bytes(out, fixed);
    for (const double end : {s.yrange_min, s.yrange_max, s.view_x_min, s.view_x_max}) append_bytes(out, end);
    for (const std::int16_t flag : {s.axes_on, s.label_on, s.grid_on, s.origin_on, s.commonscale_on, s.debug_on,
                                    s.axes_color, s.grid_color, s.title_color, s.axes_width, s.grid_width})
        append_bytes(out, flag);
    append_bytes(out, s.function_color);
    append_bytes(out, s.function_width);
    append_text(out, s.title);
    append_bytes(out, s.data_count);
    if (s.plot_kind == kKindData) {
        // A data plot reads the first column only.
        const int count = std::clamp(s.data_count, 0, kMaxPoints);
        for (int i = 0; i < count; ++i) {
            append_bytes(out, points.x_values[static_cast<std::size_t>(i)][0]);
            append_bytes(out, points.y_values[static_cast<std::size_t>(i)][0]);
        }
    }
    return out;
}

bool LivePlot::register_fonts() {
    const std::optional<std::string> path = find_font_ ? find_font_(kScreenFontFile) : std::nullopt;
    if (!path || screen_.register_fonts(*path) <= 0) {
        message_ = {msg::kUnableToOpenFontFile(kScreenFontFile).text()};
        return false;
    }
    fonts_registered_ = true;
    screen_.set_color(2);
    return true;
}

bool LivePlot::draw(const PlotSettings& settings, const PointBuffer& points) {
    picture_.clear();
    message_.clear();
    // With DB on a plot is a dry run that draws nothing: there is nothing to show.
    if (settings.debug_on) return false;
    // Before anything is defined there is nothing to show, not a complaint.
    if (settings.plot_kind == kKindNone) return false;
    init_plot_area(frame_, settings);
    const bool data = settings.plot_kind == kKindData;
    if (!data) {
        MessageLog said;
        if (!compute_points(settings, points_, said)) {
            for (int line = 1; line <= 3; ++line)
                if (!said.line(line).empty()) message_.push_back(said.line(line));
            return false;
        }
    }
    const PointBuffer& used = data ? points : points_;
    // No trace: the live plot never writes to the text output.
    const DataRanges ranges = fixed_ranges(settings, find_data_ranges(settings, used), PlotTrace());
    compute_scaling(frame_, settings, ranges, settings.label_on || settings.grid_on, PlotTrace());
    if (!scaling_is_finite(frame_, ranges)) {
        message_.push_back(Message(msg::kValuesTooLargeToPlot).text());
        return false;
    }
    if (!fonts_registered_ && plot_needs_text(settings) && !register_fonts()) return false;
    // The screen's window measures the texts while the plot is recorded.
    if (screen_.set_graphics_mode()) screen_.set_window(0, 0, kWindowWidth, kWindowHeight);
    // Recorded once, then replayed to the screen; nothing is ever printed here.
    AxesContext context{picture_, screen_, frame_, settings, PlotTrace()};
    if (settings.axes_on || settings.label_on || settings.grid_on) draw_axes(context);
    draw_title(context);
    draw_curves(picture_, settings, frame_, used);
    picture_.replay(screen_);
    screen_.set_text_mode();
    return true;
}

}  // namespace kelvorin::plot
