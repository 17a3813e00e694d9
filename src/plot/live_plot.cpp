#include "plot/live_plot.h"

#include <algorithm>

#include "core/messages.h"
#include "plot/plot_driver.h"

namespace kelvorin::plot {

LiveSignature live_signature(const PlotSettings& s, const PointBuffer& points) {
    LiveSignature signature;
    signature.values = s;
    for (std::size_t k = 0; k < s.functions.size(); ++k) {
        // A slot's texts stay when its code is dropped: only defined slots are drawn.
        const FunctionSlot& slot = s.functions[k];
        signature.defined[k] = slot.defined();
        if (!slot.defined()) continue;
        signature.primary[k] = slot.primary_text;
        signature.secondary[k] = slot.secondary_code ? slot.secondary_text : std::string();
    }
    if (s.plot_kind == kKindData) {
        // A data plot reads the first column only.
        const int count = std::clamp(s.data_count, 0, kMaxPoints);
        signature.data.reserve(static_cast<std::size_t>(count) * 2);
        for (int i = 0; i < count; ++i) {
            signature.data.push_back(points.x_values[static_cast<std::size_t>(i)][0]);
            signature.data.push_back(points.y_values[static_cast<std::size_t>(i)][0]);
        }
    }
    return signature;
}

LivePlot::LivePlot(FontFinder find_font) : find_font_(std::move(find_font)) {}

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

bool LivePlot::draw(const PlotSettings& settings, const PointBuffer& points, bool classic) {
    recording_.reset();
    message_.clear();
    // With DB on a plot is a dry run that draws nothing: there is nothing to show.
    if (settings.debug_on) return false;
    // Before anything is defined there is nothing to show, not a complaint.
    if (settings.plot_kind == kKindNone) return false;
    if (settings.plot_kind == kKindData) {
        const int count = std::clamp(settings.data_count, 0, kMaxPoints);
        std::copy_n(points.x_values.begin(), count, points_->x_values.begin());
        std::copy_n(points.y_values.begin(), count, points_->y_values.begin());
    }
    recording_.emplace(settings, *points_, frame_, screen_);
    MessageLog said;
    // No trace: the live plot never writes to the text output.
    if (!recording_->prepare(PlotView{}, said, PlotTrace())) {
        for (int line = 1; line <= 3; ++line)
            if (!said.line(line).empty()) message_.push_back(said.line(line));
        recording_.reset();
        return false;
    }
    if (classic) {
        if (!fonts_registered_ && plot_needs_text(settings) && !register_fonts()) {
            recording_.reset();
            return false;
        }
        recording_->record_classic(PlotTrace());
    }
    return true;
}

}  // namespace kelvorin::plot
