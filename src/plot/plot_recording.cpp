/*
 * Computes a plot's points and classic scaling once, then records that plot for each target.
 * prepare must come first: it fills the points and ranges and keeps a copy of the scaled frame.
 * record_classic restores that copy, places the axes, then records the title, curves and marker.
 * classic_screen replays the recording onto the screen at most once per recording. record hands
 * out the classic picture, or lays out a fitted one for the target's size. Two flags stop a stale
 * classic picture or screen from being used.
 */
#include "plot/plot_recording.h"

#include <algorithm>

#include "curve/point_generation.h"
#include "plot/fitted_layout.h"
#include "plot/plot_axes.h"
#include "plot/plot_curves.h"
#include "plot/trace_marker.h"

namespace kelvorin::plot {

namespace {

// The trace marker's half size in plot units of the classic window.
constexpr double kClassicMarkerHalfSize = 1.6;

}  // namespace

std::size_t expected_steps(const PlotSettings& s) {
    // For example, with numpoints 200 and data_count 50, this gives 200 steps for each of
    // kFunctionSlots curves, plus 512.
    const std::size_t points = static_cast<std::size_t>(std::max(s.numpoints, s.data_count));
    return points * static_cast<std::size_t>(kFunctionSlots) + 512;
}

bool PlotRecording::prepare(const PlotView& view, Messages& messages, const PlotTrace& trace) {
    view_ = view;
    // Clearing the flags keeps a picture or screen made for an earlier view from being handed out.
    classic_recorded_ = false;
    screen_drawn_ = false;
    const PlotRequest request = this->request();
    init_plot_area(frame_, settings_);
    // Data plots skip computation, because their points are already in the buffer; a failure
    // leaves its message from compute_points.
    if (settings_.plot_kind != kKindData && !compute_points(settings_, request.point_inputs(), points_, messages))
        return false;
    data_ = find_data_ranges(settings_, points_);
    const DataRanges ranges = fixed_ranges(request, data_, trace);
    // Tick mode is chosen when labels or the grid are on. The result is not used; the finiteness
    // check below decides instead.
    compute_scaling(frame_, settings_, ranges, settings_.label_on || settings_.grid_on, trace);
    if (!scaling_is_finite(frame_, ranges)) {
        messages.show_message(msg::kValuesTooLargeToPlot);
        return false;
    }
    // Placing the axes changes frame_, so this copy lets each classic recording start again from
    // the unplaced scaling.
    scaled_ = frame_;
    mapping_ = PlotMapping::of(frame_);
    return true;
}

bool PlotRecording::record_classic(const PlotTrace& trace) {
    classic_.clear();
    classic_.reserve(expected_steps(settings_));
    classic_recorded_ = false;
    screen_drawn_ = false;
    // Each recording places the axes afresh on the frame as it was scaled,
    // so that drawing the plot again never moves it.
    frame_ = scaled_;
    // The screen's window measures the texts in plot units.
    screen_.set_window(0, 0, kWindowWidth, kWindowHeight);
    AxesContext axes{classic_, screen_, frame_, settings_, trace};
    if (settings_.axes_on || settings_.label_on || settings_.grid_on) draw_axes(axes);
    if (settings_.debug_on) {
        // A dry run: only the trace was wanted.
        classic_.clear();
        // classic_recorded_ stays false, so classic_picture and classic_screen both return null.
        return false;
    }
    draw_title(axes);
    const PlotRequest request = this->request();
    // The mapping is taken after the axes are placed, so curves follow the frame as drawn.
    mapping_ = PlotMapping::of(frame_);
    draw_curves(classic_, request, mapping_, points_);
    if (marker_) draw_trace_marker(classic_, mapping_, marker_->x, marker_->y, kClassicMarkerHalfSize);
    classic_recorded_ = true;
    return true;
}

const GraphicsScreen* PlotRecording::classic_screen() {
    if (!classic_recorded_) return nullptr;
    if (!screen_drawn_) {
        // The current mode is remembered so a screen that was in text mode goes back to it.
        const bool graphics = screen_.in_graphics_mode();
        screen_.set_graphics_mode();
        screen_.set_window(0, 0, kWindowWidth, kWindowHeight);
        classic_.replay(screen_);
        if (!graphics) screen_.set_text_mode();
        screen_drawn_ = true;
    }
    return &screen_;
}

bool PlotRecording::record(const PlotTarget& target, PlotPicture& picture) {
    if (target.layout == PlotLayout::classic) {
        if (!classic_recorded_) {
            picture.clear();
            return false;
        }
        picture = classic_;
        return true;
    }
    // The negated tests also reject NaN sizes, not just those below 1.
    if (target.measure == nullptr || !(target.width >= 1) || !(target.height >= 1)) {
        picture.clear();
        return false;
    }
    const PlotRequest request = this->request();
    const FittedLayout layout = lay_out_fitted(request, data_, points_, target);
    picture.reserve(expected_steps(settings_));
    draw_fitted(picture, layout, request, points_, target);
    // From here on, mapping() describes the fitted picture, not the classic one.
    mapping_ = layout.mapping;
    return true;
}

}  // namespace kelvorin::plot
