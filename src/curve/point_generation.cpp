#include "curve/point_generation.h"

#include <algorithm>
#include <cmath>

namespace kelvorin {

namespace {

expr::EvaluationContext context_for(const PlotSettings& settings, const PointInputs& inputs, Messages& messages) {
    return {inputs.parameters->data(), settings.param_defined.data(), &messages};
}

std::size_t index(int value) { return static_cast<std::size_t>(value); }

// A value past the double range (or undefined) stops the computation with a
// message instead of reaching scaling and drawing.
bool finite_point(double x, double y, int slot, double variable, Messages& messages) {
    if (std::isfinite(x) && std::isfinite(y)) return true;
    messages.show_message(msg::kValueOutOfRange(slot + 1, variable));
    return false;
}

// The one sampling loop: for every slot with a primary expression, the
// point function turns the variable of row r into x and y. Cartesian points
// share the x of column 0; the other kinds keep an x per function.
// The point function is a template argument, so that each kind's loop
// calls it directly (inlined) rather than through a pointer per point.
template <auto point>
bool sample(const PlotSettings& settings, const PointInputs& inputs, PointBuffer& points, Messages& messages,
            double step, int n, bool shared_x) {
    const expr::EvaluationContext context = context_for(settings, inputs, messages);
    for (int c = 0; c < kFunctionSlots; ++c) {
        const FunctionSlot& slot = settings.functions[index(c)];
        if (!slot.primary_code) continue;
        for (int r = 0; r < n; ++r) {
            const double variable = static_cast<double>(r) * step + inputs.domain_min;
            double x = 0.0;
            double y = 0.0;
            if (!point(slot, variable, x, y, context)) return false;
            if (!finite_point(x, y, c, variable, messages)) return false;
            points.x_values[index(r)][shared_x ? 0 : index(c)] = x;
            points.y_values[index(r)][index(c)] = y;
        }
    }
    return true;
}

// The point functions of plot kinds 1 to 4.
bool cartesian_point(const FunctionSlot& slot, double x_in, double& x, double& y,
                     const expr::EvaluationContext& context) {
    x = x_in;
    return expr::evaluate(slot.primary_code, x_in, y, context);
}

bool parametric_point(const FunctionSlot& slot, double t, double& x, double& y,
                      const expr::EvaluationContext& context) {
    return expr::evaluate(slot.secondary_code, t, x, context) && expr::evaluate(slot.primary_code, t, y, context);
}

bool polar_point(const FunctionSlot& slot, double a, double& x, double& y,
                 const expr::EvaluationContext& context) {
    double rho = 0.0;
    if (!expr::evaluate(slot.primary_code, a, rho, context)) return false;
    x = std::cos(a) * rho;
    y = std::sin(a) * rho;
    return true;
}

bool polar_parametric_point(const FunctionSlot& slot, double t, double& x, double& y,
                            const expr::EvaluationContext& context) {
    double theta = 0.0;
    double rho = 0.0;
    if (!expr::evaluate(slot.secondary_code, t, theta, context)) return false;
    if (!expr::evaluate(slot.primary_code, t, rho, context)) return false;
    x = std::cos(theta) * rho;
    y = std::sin(theta) * rho;
    return true;
}

}  // namespace

bool compute_points(const PlotSettings& settings, const PointInputs& inputs, PointBuffer& points, Messages& messages) {
    const auto& slots = settings.functions;
    if (std::none_of(slots.begin(), slots.end(), [](const FunctionSlot& slot) { return slot.defined(); })) {
        messages.show_message(msg::kNoFunctions);
        return false;
    }
    const int kind = settings.plot_kind;
    if (kind == kKindParametric || kind == kKindPolarParametric) {
        const bool parametric = kind == kKindParametric;
        for (int c = 0; c < kFunctionSlots; ++c) {
            const FunctionSlot& slot = slots[index(c)];
            const bool has_primary = static_cast<bool>(slot.primary_code);
            const bool has_secondary = static_cast<bool>(slot.secondary_code);
            if (has_primary && !has_secondary) {
                messages.show_message(parametric ? msg::kFunctionForXNotDefined(c + 1)
                                                 : msg::kFunctionForANotDefined(c + 1));
                return false;
            }
            if (has_secondary && !has_primary) {
                messages.show_message(parametric ? msg::kFunctionForYNotDefined(c + 1)
                                                 : msg::kFunctionForRNotDefined(c + 1));
                return false;
            }
        }
    }
    // NUMPOINTS keeps n in 2..2000; the clamp only guards the buffer.
    const int n = std::clamp<int>(settings.numpoints, 2, kMaxPoints);
    if (n > 10) {
        messages.show_message(msg::kComputing);
        if (!settings.title.empty()) messages.show_message2(msg::kUserText(settings.title.c_str()));
    }
    const double step = (inputs.domain_max - inputs.domain_min) / static_cast<double>(n - 1);
    switch (kind) {
        case kKindCartesian: return sample<cartesian_point>(settings, inputs, points, messages, step, n, true);
        case kKindParametric: return sample<parametric_point>(settings, inputs, points, messages, step, n, false);
        case kKindPolar: return sample<polar_point>(settings, inputs, points, messages, step, n, false);
        case kKindPolarParametric:
            return sample<polar_parametric_point>(settings, inputs, points, messages, step, n, false);
        default: return false;
    }
}

}  // namespace kelvorin
