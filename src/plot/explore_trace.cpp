// The trace cursor of ExploreView: stepping along the computed points of a
// curve, picking the curve, and moving to the next root, extremum or
// intersection refined on the curve's own function.
#include <algorithm>
#include <cmath>

#include "core/message_catalogue.h"
#include "core/messages.h"
#include "curve/curve_features.h"
#include "plot/explore_view.h"

namespace kelvorin::plot {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The point (x, y) of a curve at its variable t (x for a function of X,
// t for the parametric kinds, the angle for polar ones).
bool curve_point(const FunctionSlot& slot, const expr::EvaluationContext& context, int kind, double t, double& x,
                 double& y) {
    switch (kind) {
        case kKindCartesian: x = t; return expr::evaluate(slot.primary_code, t, y, context);
        case kKindParametric:
            return expr::evaluate(slot.secondary_code, t, x, context) &&
                   expr::evaluate(slot.primary_code, t, y, context);
        case kKindPolar: {
            double rho = 0;
            if (!expr::evaluate(slot.primary_code, t, rho, context)) return false;
            x = std::cos(t) * rho;
            y = std::sin(t) * rho;
            return true;
        }
        case kKindPolarParametric: {
            double theta = 0, rho = 0;
            if (!expr::evaluate(slot.secondary_code, t, theta, context) ||
                !expr::evaluate(slot.primary_code, t, rho, context))
                return false;
            x = std::cos(theta) * rho;
            y = std::sin(theta) * rho;
            return true;
        }
        default: return false;
    }
}

// The y coordinate of a curve as a function of its variable: the function
// the roots, extrema and crossings are found on.
CurveFunction curve_height(const PlotSettings& settings, const std::array<double, 10>& parameters, int curve) {
    const FunctionSlot& slot = settings.functions[at(curve)];
    const expr::EvaluationContext context{parameters.data(), settings.param_defined.data(), nullptr};
    const int kind = settings.plot_kind;
    if (kind == kKindCartesian || kind == kKindParametric) {
        // Only the y function is needed: the x one is not evaluated for it.
        return [&slot, context](double t, double& value) { return expr::evaluate(slot.primary_code, t, value, context); };
    }
    return [&slot, context, kind](double t, double& value) {
        double x = 0;
        return curve_point(slot, context, kind, t, x, value);
    };
}

// The x coordinate at a variable, for a refined point of the traced curve.
bool curve_x(const PlotSettings& settings, const std::array<double, 10>& parameters, int curve, double t,
             double& x) {
    const FunctionSlot& slot = settings.functions[at(curve)];
    const expr::EvaluationContext context{parameters.data(), settings.param_defined.data(), nullptr};
    if (settings.plot_kind == kKindCartesian) {
        x = t;
        return true;
    }
    if (settings.plot_kind == kKindParametric) return expr::evaluate(slot.secondary_code, t, x, context);
    double y = 0;
    return curve_point(slot, context, settings.plot_kind, t, x, y);
}

// The nearest crossing beyond `after` of the traced curve of X with any
// other: where the difference of the two changes sign. met: the other curve.
std::optional<CurveFeature> next_crossing(const PlotSettings& settings, const std::array<double, 10>& parameters,
                                          const PointBuffer& points, const SampledCurve& traced_curve, int traced,
                                          double after, int& met) {
    const CurveFunction f = curve_height(settings, parameters, traced);
    std::optional<CurveFeature> found;
    for (int other = 0; other < kFunctionSlots; ++other) {
        if (other == traced || !settings.functions[at(other)].defined()) continue;
        SampledCurve difference = traced_curve;
        for (std::size_t r = 0; r < difference.value.size(); ++r) difference.value[r] -= points.y_values[r][at(other)];
        const CurveFunction g = curve_height(settings, parameters, other);
        const CurveFunction d = [&f, &g](double t, double& value) {
            double a = 0, b = 0;
            if (!f(t, a) || !g(t, b)) return false;
            value = a - b;
            return true;
        };
        const std::optional<CurveFeature> crossing = next_root(difference, d, after);
        if (crossing && (!found || crossing->t < found->t)) {
            found = crossing;
            met = other;
        }
    }
    return found;
}

}  // namespace

int ExploreView::sample_count() const {
    const int n = settings_.plot_kind == kKindData ? settings_.data_count : settings_.numpoints;
    return std::clamp(n, 0, kMaxPoints);
}

double ExploreView::sample_t(int row) const {
    if (settings_.plot_kind == kKindData) return row;
    const int n = sample_count();
    const double step = (domain_max() - domain_min()) / static_cast<double>(n - 1);
    return static_cast<double>(row) * step + domain_min();
}

double ExploreView::sample_x(int row) const {
    const bool shared_x = settings_.plot_kind == kKindCartesian || settings_.plot_kind == kKindData;
    return points_.x_values[at(row)][shared_x ? 0 : at(curve_)];
}

double ExploreView::sample_y(int row) const { return points_.y_values[at(row)][at(curve_)]; }

std::optional<int> ExploreView::next_defined_curve(int from) const {
    if (settings_.plot_kind == kKindData) return 0;
    for (int step = 0; step < kFunctionSlots; ++step) {
        const int c = (from + step) % kFunctionSlots;
        if (settings_.functions[at(c)].defined()) return c;
    }
    return std::nullopt;
}

std::optional<TraceMarker> ExploreView::marker() const {
    if (!tracing_) return std::nullopt;
    return TraceMarker{cursor_x_, cursor_y_};
}

ExploreAction ExploreView::start_trace(int curve) {
    ExploreAction action;
    action.redraw = true;
    const std::optional<int> found = next_defined_curve(curve);
    if (!found || sample_count() < 1) return action;
    const bool same_curve = tracing_ && *found == curve_;
    tracing_ = true;
    curve_ = *found;
    row_ = std::clamp(row_, 0, sample_count() - 1);
    // A new curve of X is traced at the same x, also between samples; other
    // kinds go to the same row.
    double y = 0;
    if (!same_curve && cursor_t_ && settings_.plot_kind == kKindCartesian &&
        curve_height(settings_, parameters_, curve_)(*cursor_t_, y)) {
        cursor_y_ = y;
    } else {
        cursor_t_.reset();
    }
    show_cursor();
    return action;
}

void ExploreView::frame_drawn() {
    working_parameters_ = parameters_;
    working_view_ = view_;
    working_view_changed_ = view_changed_;
    if (!tracing_) return;
    // The points were computed again (a new view or parameter): the cursor
    // stays at its variable, on the nearest row, or exactly there on a
    // curve of X whose new domain still holds it.
    const int n = sample_count();
    if (n < 1) {
        tracing_ = false;
        status_.clear();
        return;
    }
    const double t = cursor_variable_;
    row_ = 0;
    for (int r = 1; r < n; ++r)
        if (std::fabs(sample_t(r) - t) < std::fabs(sample_t(row_) - t)) row_ = r;
    cursor_t_.reset();
    double y = 0;
    if (settings_.plot_kind == kKindCartesian && t >= domain_min() && t <= domain_max() &&
        curve_height(settings_, parameters_, curve_)(t, y)) {
        cursor_t_ = t;
        cursor_x_ = t;
        cursor_y_ = y;
    }
    show_cursor();
}

void ExploreView::show_cursor() {
    const int kind = settings_.plot_kind;
    double t = sample_t(row_);
    if (cursor_t_) {
        t = *cursor_t_;
    } else {
        cursor_x_ = sample_x(row_);
        cursor_y_ = sample_y(row_);
    }
    cursor_variable_ = t;
    // Values within a rounding error of zero at the view's scale read as 0.
    const double x_span = view_.xmax - view_.xmin, y_span = view_.ymax - view_.ymin;
    const char letter = (kind == kKindPolar || kind == kKindPolarParametric) ? 'R' : 'Y';
    if (kind == kKindData) {
        status_ = "DATA  X " + readout_number(cursor_x_, x_span) + "  Y " + readout_number(cursor_y_, y_span);
    } else if (kind == kKindCartesian) {
        status_ = format_text("%c%d  X %s  Y %s", letter, curve_ + 1, readout_number(cursor_x_, x_span).c_str(),
                              readout_number(cursor_y_, y_span).c_str());
    } else {
        const char variable = kind == kKindPolar ? 'A' : 'T';
        status_ = format_text("%c%d  %c %s  X %s  Y %s", letter, curve_ + 1, variable,
                              readout_number(t, domain_max() - domain_min()).c_str(),
                              readout_number(cursor_x_, x_span).c_str(), readout_number(cursor_y_, y_span).c_str());
    }
}

ExploreAction ExploreView::trace_key(int code) {
    ExploreAction action;
    action.redraw = true;
    if (code == kKeyEscape || (code == 't' && tracing_)) {
        tracing_ = false;
        status_.clear();
        return action;
    }
    if (code == 't') return start_trace(0);
    if (code == kKeyTab) return start_trace(tracing_ ? curve_ + 1 : 0);
    if (code >= '1' && code <= '4') {
        // A digit names a curve; one that is not defined changes nothing.
        const int curve = code - '1';
        if (settings_.plot_kind != kKindData && !settings_.functions[at(curve)].defined()) return {};
        return start_trace(curve);
    }
    // The other trace keys start tracing the first curve when no trace is on.
    if (!tracing_) {
        start_trace(0);
        if (!tracing_) return action;
    }
    const int n = sample_count();
    const double here = cursor_t_ ? *cursor_t_ : sample_t(row_);
    if (code == kKeyLeft || code == kKeyRight) {
        if (code == kKeyRight) {
            int next = row_ + 1;
            while (next < n && sample_t(next) <= here) ++next;
            if (next < n) row_ = next;
        } else {
            int previous = cursor_t_ && sample_t(row_) < here ? row_ : row_ - 1;
            if (previous >= 0) row_ = previous;
        }
        cursor_t_.reset();
        show_cursor();
        return action;
    }
    find_feature(code);
    return action;
}

void ExploreView::find_feature(int code) {
    const int kind = settings_.plot_kind;
    const double here = cursor_t_ ? *cursor_t_ : sample_t(row_);
    const MessageEntry<>& none = code == 'r' ? msg::kNoRootToRight
                                 : code == 'm' ? msg::kNoExtremumToRight
                                               : msg::kNoIntersectionToRight;
    if (kind == kKindData) {
        status_ = none.format();
        return;
    }
    const int n = sample_count();
    SampledCurve curve;
    curve.t.reserve(at(n));
    curve.value.reserve(at(n));
    for (int r = 0; r < n; ++r) {
        curve.t.push_back(sample_t(r));
        curve.value.push_back(sample_y(r));
    }
    const CurveFunction f = curve_height(settings_, parameters_, curve_);
    std::optional<CurveFeature> found;
    std::string what;
    if (code == 'r') {
        found = next_root(curve, f, here);
        what = "root";
    } else if (code == 'm') {
        found = next_extremum(curve, f, here);
        if (found) what = found->maximum ? "maximum" : "minimum";
    } else {
        if (kind != kKindCartesian) {
            status_ = msg::kIntersectionsNeedTwoCurves.format();
            return;
        }
        int met = 0;
        found = next_crossing(settings_, parameters_, points_, curve, curve_, here, met);
        if (found) what = format_text("meets Y%d", met + 1);
    }
    if (!found) {
        status_ = none.format();
        return;
    }
    double x = 0, y = 0;
    if (!curve_x(settings_, parameters_, curve_, found->t, x) || !f(found->t, y)) {
        status_ = none.format();
        return;
    }
    cursor_t_ = found->t;
    cursor_x_ = x;
    cursor_y_ = y;
    for (row_ = 0; row_ + 1 < n && sample_t(row_ + 1) <= found->t; ++row_) {
    }
    show_cursor();
    status_ += "  " + what;
}

}  // namespace kelvorin::plot
