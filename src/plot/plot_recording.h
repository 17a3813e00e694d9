// PlotRecording: the one way a plot is recorded. prepare() computes the
// points of a request (the settings with a view) and the classic scaling;
// the plot is then recorded for any target on request: fitted to a
// target's size (fitted_layout.h), or in the classic layout of the screen
// and the page (grid, axes and labels placed on a copy of the scaled
// frame, then the title and the curves), which is also drawn on the 640 x
// 480 screen for whoever shows that. The plot driver and the live plot
// each keep one.
#pragma once

#include <optional>

#include "core/messages.h"
#include "curve/point_buffer.h"
#include "plot/graphics_screen.h"
#include "plot/plot_frame.h"
#include "plot/plot_mapping.h"
#include "plot/plot_picture.h"
#include "plot/plot_request.h"
#include "plot/plot_sink.h"
#include "plot/plot_trace.h"

namespace kelvorin::plot {

// About how many drawing calls a plot of these settings records: a step a
// point of each curve, and a few hundred for the rest.
std::size_t expected_steps(const PlotSettings& settings);

class PlotRecording : public PlotRecorder {
public:
    // points: where the points are computed (for data: where they are);
    // frame: the classic layout's frame; screen: the classic screen, whose
    // fonts measure the classic layout's texts. All outlive the recording.
    PlotRecording(const PlotSettings& settings, PointBuffer& points, PlotFrame& frame, GraphicsScreen& screen)
        : settings_(settings), points_(points), frame_(frame), screen_(screen) {}

    // Computes the points for the view (unless they come from a data file)
    // and the classic scaling, with its trace. False when the points could
    // not be computed or spread too wide to scale: the message says why.
    bool prepare(const PlotView& view, Messages& messages, const PlotTrace& trace);
    // The trace cursor drawn over the curves of the recordings that follow.
    void set_marker(const std::optional<DataPoint>& marker) {
        marker_ = marker;
        classic_recorded_ = false;
    }
    PlotRequest request() const { return {settings_, view_, marker_}; }

    // Records the classic picture from the scaled frame (the placed frame
    // is left in the frame given); with the trace on (DB) it is a dry run
    // that writes the trace and keeps no picture: false then.
    bool record_classic(const PlotTrace& trace);

    bool record(const PlotTarget& target, PlotPicture& picture) override;
    const PlotPicture* classic_picture() override { return classic_recorded_ ? &classic_ : nullptr; }
    const GraphicsScreen* classic_screen() override;

    // Where data values lie in the last picture recorded.
    const PlotMapping& mapping() const { return mapping_; }
    const DataRanges& data_ranges() const { return data_; }

private:
    const PlotSettings& settings_;
    PointBuffer& points_;
    PlotFrame& frame_;
    GraphicsScreen& screen_;
    PlotView view_;
    std::optional<DataPoint> marker_;
    DataRanges data_;
    PlotFrame scaled_;
    PlotPicture classic_;
    bool classic_recorded_ = false;
    bool screen_drawn_ = false;
    PlotMapping mapping_;
};

}  // namespace kelvorin::plot
