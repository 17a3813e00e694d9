/*
 * Turns explore keys into changes of the visible ranges and the parameter values, and reports each
 * change as an ExploreAction. The action tells the caller whether to compute the points again,
 * redraw, refresh only the status line or leave. key sends pans and zooms to move_view, parameter
 * steps to parameter_key, and trace keys to trace_key. Once the view moves, view_changed_ makes
 * view() and domain_min/domain_max hand the new ranges to the next frame, and frame_failed
 * restores the copies that frame_drawn stored. kept_commands writes what differs from the settings
 * as DOMAIN, YRANGE and Pn lines whose numbers read back through the expression compiler.
 */
#include "plot/explore_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/message_catalogue.h"
#include "core/messages.h"
#include "curve/curve_features.h"
#include "expr/expression.h"

namespace kelvorin::plot {

namespace {

// Pan step as a share of the visible span: one arrow press on a 0..10 view moves it by 1.
constexpr double kPanStep = 0.1;
// Zoom factor per key: 2 halves the span about the centre, and its inverse doubles it.
constexpr double kZoomFactor = 2.0;
constexpr int kBigStep = 10;
// A kept number aims to read back this close, as a share of the view's span.
constexpr double kKeptPrecision = 1e-6;
// Kept commands must reproduce a view at least this closely, or the view is
// not taken.
constexpr double kKeptLimit = 1e-4;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The parameters P0-P9 an expression reads, added to used.
void collect_parameters(const expr::ExpressionNode* node, std::array<bool, 10>& used) {
    // Walks the tree with an explicit stack instead of recursion, so a deep expression does not
    // deepen the call stack; the visiting order does not matter because only a set of flags is
    // filled.
    std::vector<const expr::ExpressionNode*> pending;
    if (node != nullptr) pending.push_back(node);
    while (!pending.empty()) {
        const expr::ExpressionNode* n = pending.back();
        pending.pop_back();
        // The subcode check keeps indices outside the ten-entry array from being written.
        if (n->kind == expr::NodeKind::Parameter && n->subcode < 10) used[n->subcode] = true;
        for (const expr::ExpressionNode* child : {n->left, n->right, n->first_arg, n->next_arg})
            if (child != nullptr) pending.push_back(child);
    }
}

}  // namespace

std::string readout_number(double value, double span) {
    // value == 0 also catches -0, which is replaced by +0 so it never prints as -0. With span 0,
    // only exact zeros are cleared. Example: 3e-13 on a span of 1 reads as 0.
    if (value == 0 || std::fabs(value) < 1e-12 * std::fabs(span)) value = 0;
    return format_text("%.6G", value);
}

ViewRanges pan_view(const ViewRanges& view, double x_steps, double y_steps) {
    // Example: xmin 0, xmax 10 and x_steps -1 give dx = -1 and a view of -1..9.
    const double dx = (view.xmax - view.xmin) * kPanStep * x_steps;
    const double dy = (view.ymax - view.ymin) * kPanStep * y_steps;
    return {view.xmin + dx, view.xmax + dx, view.ymin + dy, view.ymax + dy};
}

ViewRanges zoom_view(const ViewRanges& view, double x_factor, double y_factor) {
    // Keeps the centre and divides each half-span by its factor: 0..10 zoomed by 2 becomes
    // 2.5..7.5, and by 0.5 becomes -5..15.
    const double xc = 0.5 * (view.xmin + view.xmax), yc = 0.5 * (view.ymin + view.ymax);
    const double xh = 0.5 * (view.xmax - view.xmin) / x_factor, yh = 0.5 * (view.ymax - view.ymin) / y_factor;
    return {xc - xh, xc + xh, yc - yh, yc + yh};
}

double read_back(const std::string& number) {
    // Compiles the text on a writable copy, as a typed command's number would be, and sends any
    // errors to a throwaway log. Text that does not reduce to a constant gives NaN, which fails
    // every closeness test made on it.
    MessageLog unused;
    expr::ExpressionCompiler compiler(unused);
    std::string text = number;
    const expr::CompiledExpression read = compiler.compile_expression(text.data(), true);
    return read.is_constant() ? read.constant_value() : std::numeric_limits<double>::quiet_NaN();
}

std::string kept_number(double value, double span) {
    // Stops at the first digit count from 6 to 16 whose read-back lies within kKeptPrecision of
    // the span. Example: 0.1234567 on a span of 1 gives 0.123457 at 6 digits, off by about 3e-7.
    for (int digits = 6; digits < 17; ++digits) {
        std::string text = format_text("%.*G", digits, value);
        if (std::fabs(read_back(text) - value) <= kKeptPrecision * span) return text;
    }
    // When no digit count was close enough, for instance with span 0, std::to_chars without a
    // format gives the shortest text that reads back as the same double.
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
    return std::string(shortest, written.ptr);
}

void ExploreAction::add(const ExploreAction& later) {
    // A later decision to leave replaces an earlier one, and stay never overrides. The flags are
    // ORed together, so no requested recompute or redraw is lost.
    if (later.leave != ExploreLeave::stay) leave = later.leave;
    recompute = recompute || later.recompute;
    redraw = redraw || later.redraw;
    status = status || later.status;
}

ExploreView::ExploreView(const PlotSettings& settings, const ValueRange& shown_x, const ValueRange& shown_y,
                         const PointBuffer& points)
    : settings_(settings),
      points_(points),
      parameters_(settings.param_value),
      working_parameters_(settings.param_value) {
    // A function of X starts from its settings domain, because x is sampled again over it; the
    // other kinds start from the x range the picture shows. y comes from YRANGE when it is on.
    const bool cartesian = settings.plot_kind == kKindCartesian;
    start_.xmin = cartesian ? settings.domain_min : shown_x.min;
    start_.xmax = cartesian ? settings.domain_max : shown_x.max;
    start_.ymin = settings.yrange_on ? settings.yrange_min : shown_y.min;
    start_.ymax = settings.yrange_on ? settings.yrange_max : shown_y.max;
    view_ = start_;
    working_view_ = start_;
    // Only parameters read by defined functions can be stepped. Data plots read none, so p reports
    // that no parameter is used.
    if (settings.plot_kind != kKindData) {
        std::array<bool, 10> used{};
        for (const FunctionSlot& slot : settings.functions) {
            if (!slot.defined()) continue;
            collect_parameters(slot.primary_code.root(), used);
            collect_parameters(slot.secondary_code.root(), used);
        }
        // Filled in ascending order, which the upper_bound in parameter_key relies on.
        for (int p = 0; p < 10; ++p)
            if (used[at(p)]) used_parameters_.push_back(p);
    }
}

PlotView ExploreView::view() const {
    PlotView view;
    // Until a key moves the view, no ranges are passed, so the next frame lays out as the settings
    // alone would; the parameters are always passed.
    if (view_changed_) {
        view.x = ValueRange{view_.xmin, view_.xmax};
        view.y = ValueRange{view_.ymin, view_.ymax};
    }
    view.parameters = parameters_;
    return view;
}

double ExploreView::domain_min() const {
    // Only a function of X is sampled over the view's x range; the other kinds keep their settings
    // domain, and the view only clips them.
    return view_changed_ && settings_.plot_kind == kKindCartesian ? view_.xmin : settings_.domain_min;
}

double ExploreView::domain_max() const {
    return view_changed_ && settings_.plot_kind == kKindCartesian ? view_.xmax : settings_.domain_max;
}

void ExploreView::frame_failed() {
    parameters_ = working_parameters_;
    view_ = working_view_;
    view_changed_ = working_view_changed_;
}

std::vector<std::string> ExploreView::kept_commands() const {
    std::vector<std::string> lines;
    if (view_changed_) {
        // Where x is not the sampled domain, only the y range can be kept.
        const double width = view_.xmax - view_.xmin, height = view_.ymax - view_.ymin;
        // Example: a view of -2.5..7.5 has a width of 10, so each end is written with the fewest
        // digits that read back within 1e-5.
        if (settings_.plot_kind == kKindCartesian)
            lines.push_back("DOMAIN " + kept_number(view_.xmin, width) + "," + kept_number(view_.xmax, width));
        lines.push_back("YRANGE " + kept_number(view_.ymin, height) + "," + kept_number(view_.ymax, height));
    }
    // Only used parameters that differ from the settings get a Pn line, written with 15
    // significant digits.
    for (const int p : used_parameters_) {
        const double value = parameters_[at(p)];
        if (value != settings_.param_value[at(p)]) lines.push_back(format_text("P%d %.15G", p, value));
    }
    return lines;
}

ExploreAction ExploreView::move_view(const ViewRanges& view) {
    // A view that the doubles can no longer tell apart, or past their
    // range, is not taken: the key does nothing.
    const bool usable = std::isfinite(view.xmin) && std::isfinite(view.xmax) && std::isfinite(view.ymin) &&
                        std::isfinite(view.ymax) && std::isfinite(view.xmax - view.xmin) &&
                        std::isfinite(view.ymax - view.ymin) &&
                        view.xmax - view.xmin > 1e-9 * std::max(std::fabs(view.xmin), std::fabs(view.xmax)) &&
                        view.ymax - view.ymin > 1e-9 * std::max(std::fabs(view.ymin), std::fabs(view.ymax)) &&
                        view.xmin < view.xmax && view.ymin < view.ymax;
    // Deeper than that, or where a number's digits cannot be written so
    // that its command reads it back in place, the view ends.
    const auto keeps = [](double value, double span) {
        // The bound is kKeptLimit, a hundred times looser than kept_number's aim, so a number that
        // needed the shortest round-trip form still passes when it reads back close enough.
        return std::fabs(read_back(kept_number(value, span)) - value) <= kKeptLimit * span;
    };
    if (!usable || !keeps(view.xmin, view.xmax - view.xmin) || !keeps(view.xmax, view.xmax - view.xmin) ||
        !keeps(view.ymin, view.ymax - view.ymin) || !keeps(view.ymax, view.ymax - view.ymin)) {
        // A view narrower on either axis counts as zooming too deep; any other refusal, a pan or a
        // zoom out, is the view's limit. Only the status line changes.
        const bool deeper = view.xmax - view.xmin < view_.xmax - view_.xmin ||
                            view.ymax - view.ymin < view_.ymax - view_.ymin;
        status_ = deeper ? msg::kZoomedInFully.format() : msg::kViewAtItsLimit.format();
        ExploreAction action;
        action.status = true;
        return action;
    }
    view_ = view;
    view_changed_ = true;
    ExploreAction action;
    action.recompute = true;
    return action;
}

ExploreAction ExploreView::key(int code) {
    ExploreAction action;
    // While tracing, Left, Right, Tab, the digits, r, m, i, t and Escape go to the trace; Up and
    // Down still pan.
    if (tracing_) {
        if (code == kKeyLeft || code == kKeyRight || code == kKeyTab || (code >= '1' && code <= '4') ||
            code == 'r' || code == 'm' || code == 'i' || code == 't' || code == kKeyEscape)
            return trace_key(code);
    }
    switch (code) {
        case kKeyLeft: return move_view(pan_view(view_, -1, 0));
        case kKeyRight: return move_view(pan_view(view_, 1, 0));
        case kKeyUp: return move_view(pan_view(view_, 0, 1));
        case kKeyDown: return move_view(pan_view(view_, 0, -1));
        case '+':
        case '=': return move_view(zoom_view(view_, kZoomFactor, kZoomFactor));
        case '-': return move_view(zoom_view(view_, 1 / kZoomFactor, 1 / kZoomFactor));
        case 'x': return move_view(zoom_view(view_, kZoomFactor, 1));
        case 'X': return move_view(zoom_view(view_, 1 / kZoomFactor, 1));
        case 'y': return move_view(zoom_view(view_, 1, kZoomFactor));
        case 'Y': return move_view(zoom_view(view_, 1, 1 / kZoomFactor));
        case '0':
            // The view goes back to the start view, while the parameters and any trace stay as
            // they are.
            view_ = start_;
            view_changed_ = false;
            action.recompute = true;
            return action;
        case 't':
        case 'r':
        case 'm':
        case 'i':
        case kKeyTab:
        case '1':
        case '2':
        case '3':
        case '4': return trace_key(code);
        case 'p':
        case '[':
        case ']':
        case '{':
        case '}': return parameter_key(code);
        case '?':
            status_ = msg::kExploreKeys.format();
            action.status = true;
            return action;
        case kKeyEnter: action.leave = ExploreLeave::keep; return action;
        case kKeyEscape: action.leave = ExploreLeave::drop; return action;
        default: action.leave = ExploreLeave::as_before; return action;
    }
}

ExploreAction ExploreView::parameter_key(int code) {
    ExploreAction action;
    action.status = true;
    if (used_parameters_.empty()) {
        status_ = msg::kNoParameterUsed.format();
        return action;
    }
    // p, or a step key pressed before any parameter was picked, moves to the next used parameter
    // after parameter_, wrapping to the first. It also resets the step to a tenth of the
    // parameter's value, or 0.1 at zero. Example: P2 at 5 gets a step of 0.5, so } adds 5.
    if (code == 'p' || parameter_ < 0) {
        const auto next = std::upper_bound(used_parameters_.begin(), used_parameters_.end(), parameter_);
        parameter_ = next == used_parameters_.end() ? used_parameters_.front() : *next;
        const double value = parameters_[at(parameter_)];
        parameter_step_ = value == 0 ? 0.1 : std::fabs(value) * 0.1;
    }
    if (code != 'p') {
        // The step keeps its size until another parameter is picked, even as the value moves.
        const double steps = code == ']' ? 1 : code == '[' ? -1 : code == '}' ? kBigStep : -kBigStep;
        double value = parameters_[at(parameter_)] + steps * parameter_step_;
        // A value that is a rounding error away from zero is zero.
        if (std::fabs(value) < 1e-12 * parameter_step_) value = 0;
        // A value that overflows is dropped: the parameter keeps its value and no recompute is
        // asked for, but the status line is still refreshed.
        if (std::isfinite(value)) {
            parameters_[at(parameter_)] = value;
            action.recompute = true;
        }
    }
    // Called with no span, so only exact zeros read as 0.
    const std::string value = readout_number(parameters_[at(parameter_)]);
    status_ = format_text("P%d %s  (step %s: ] [ raise, lower; } { ten steps)", parameter_, value.c_str(),
                          readout_number(parameter_step_).c_str());
    return action;
}

}  // namespace kelvorin::plot
