// ExploreView: what the keys do to a plot while its picture is shown. It
// holds the visible ranges, the trace cursor and the parameter being
// stepped; view() gives them as the view of the next frame's request. The
// settings are only read. It draws nothing and reads no keys: the caller
// feeds it keys, draws a frame when it asks for one and shows its status
// line.
//
// The x range of a function of X is its domain, sampled again for each
// frame; for the other kinds (and data) it is the x axis, which the view
// fixes and the curves are clipped to. Enter keeps the view as the
// commands DOMAIN (functions of X only), YRANGE and Pn.
//
// A view is taken only while the doubles can tell its edges apart and
// its kept commands reproduce it to a ten-thousandth of its width and
// height; a key that would go past that changes nothing and says so.
//
// Keys: arrows pan by a tenth of the visible range (Left and Right step the
// trace cursor while tracing); + or = zooms in by 2 about the centre, -
// zooms out; x and X zoom the x axis alone in and out, y and Y the y axis;
// 0 goes back to the view the plot started with (parameters stay); t
// starts or ends the trace, Tab and 1-4 pick its curve, r m i move it to
// the next root, extremum or intersection; p picks the next parameter the functions use,
// ] and [ raise and lower it by a step, } and { by ten; ? lists the keys.
// Enter leaves and keeps the view, Escape ends a trace or leaves keeping
// nothing, and every other key leaves as a plot's wait always did.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "core/outside_world.h"
#include "plot/plot_request.h"

namespace kelvorin::plot {

struct ViewRanges {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The view moved by steps tenths of its width (x) or height (y).
ViewRanges pan_view(const ViewRanges& view, double x_steps, double y_steps);
// The view scaled about its centre: factor 2 shows half the range.
ViewRanges zoom_view(const ViewRanges& view, double x_factor, double y_factor);

// A value on the status line: six significant digits; a value within
// 1e-12 of span from zero (rounding left over where the value is 0 at the
// view's scale) and a negative zero read as 0.
std::string readout_number(double value, double span = 0);

// A number of a kept command (DOMAIN, YRANGE) on a view span wide: "%G"
// with as many digits (6 or more) as it takes to read back within a
// millionth of the span, at most the shortest form that reads back as the
// same double.
std::string kept_number(double value, double span);
// The value a command line reads for a number written by kept_number.
double read_back(const std::string& number);

enum class ExploreLeave { stay, keep, drop, as_before };

struct ExploreAction {
    ExploreLeave leave = ExploreLeave::stay;
    bool recompute = false;  // the points must be computed again
    bool redraw = false;     // the picture changed (the marker moved)
    bool status = false;     // only the status line changed
    // Merges a later key's action into this one.
    void add(const ExploreAction& later);
};

// The trace marker's place in data units.
struct TraceMarker {
    double x = 0, y = 0;
};

class ExploreView {
public:
    // settings: the session's, only read. shown: the axes' ranges of the
    // picture on show. points: those of the plot just drawn, computed again
    // for each frame that needs it.
    ExploreView(const PlotSettings& settings, const ValueRange& shown_x, const ValueRange& shown_y,
                const PointBuffer& points);

    ExploreAction key(int code);
    // The view of the next frame: the ranges once the view moved, and the
    // parameters' values.
    PlotView view() const;

    // After the points were computed again for a frame: the cursor follows
    // the new points, and the view is kept as the last that worked.
    void frame_drawn();
    // The points could not be computed for the new view: the view of the
    // last frame that worked comes back (its points must then be computed
    // again).
    void frame_failed();

    std::optional<TraceMarker> marker() const;
    const std::string& status() const { return status_; }

    // The commands that keep what the view changed (DOMAIN, YRANGE, Pn),
    // to be run as if typed once the view has ended.
    std::vector<std::string> kept_commands() const;

private:
    ExploreAction move_view(const ViewRanges& view);
    // The domain sampled for the next frame.
    double domain_min() const;
    double domain_max() const;
    ExploreAction trace_key(int code);
    ExploreAction start_trace(int curve);
    ExploreAction parameter_key(int code);
    void show_cursor();
    void find_feature(int code);
    int sample_count() const;
    double sample_t(int row) const;
    double sample_x(int row) const;
    double sample_y(int row) const;
    std::optional<int> next_defined_curve(int from) const;

    const PlotSettings& settings_;
    const PointBuffer& points_;
    std::array<double, 10> parameters_;
    // The last view whose points could be computed.
    std::array<double, 10> working_parameters_;
    ViewRanges working_view_;
    bool working_view_changed_ = false;
    ViewRanges start_;
    ViewRanges view_;
    bool view_changed_ = false;
    std::vector<int> used_parameters_;
    int parameter_ = -1;
    double parameter_step_ = 0.1;
    bool tracing_ = false;
    int curve_ = 0;
    int row_ = 0;
    // A refined point between samples: its variable and coordinates.
    std::optional<double> cursor_t_;
    double cursor_x_ = 0, cursor_y_ = 0;
    // The variable (x, t or the angle) of the point the cursor shows.
    double cursor_variable_ = 0;
    std::string status_;
};

}  // namespace kelvorin::plot
