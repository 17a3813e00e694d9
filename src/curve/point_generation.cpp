#include "curve/point_generation.h"

#include <algorithm>
#include <cmath>

namespace kelvorin {

namespace {

expr::EvaluationContext context_for(const PlotSettings& settings, Messages& messages) {
    return {settings.param_value.data(), settings.param_defined.data(), &messages};
}

std::size_t index(int value) { return static_cast<std::size_t>(value); }

// A value past the double range (or undefined) stops the computation with a
// message instead of reaching scaling and drawing.
bool finite_point(double x, double y, int slot, double variable, Messages& messages) {
    if (std::isfinite(x) && std::isfinite(y)) return true;
    messages.show_message(format_text("Value out of range in function %d at %G", slot + 1, variable));
    return false;
}

}  // namespace

bool sample_cartesian(const PlotSettings& settings, PointBuffer& points, Messages& messages, double domain_min,
                      double step, int n) {
    const expr::EvaluationContext context = context_for(settings, messages);
    for (int r = 0; r < n; ++r) points.x_values[index(r)][0] = static_cast<double>(r) * step + domain_min;
    for (int c = 0; c < kFunctionSlots; ++c) {
        const FunctionSlot& slot = settings.functions[index(c)];
        if (!slot.primary_code) continue;
        for (int r = 0; r < n; ++r) {
            const double x = points.x_values[index(r)][0];
            double& y = points.y_values[index(r)][index(c)];
            if (!expr::evaluate(slot.primary_code, x, y, context)) return false;
            if (!finite_point(x, y, c, x, messages)) return false;
        }
    }
    return true;
}

bool sample_parametric(const PlotSettings& settings, PointBuffer& points, Messages& messages, double domain_min,
                       double step, int n) {
    const expr::EvaluationContext context = context_for(settings, messages);
    for (int c = 0; c < kFunctionSlots; ++c) {
        const FunctionSlot& slot = settings.functions[index(c)];
        if (!slot.primary_code) continue;
        for (int r = 0; r < n; ++r) {
            const double t = static_cast<double>(r) * step + domain_min;
            double& x = points.x_values[index(r)][index(c)];
            double& y = points.y_values[index(r)][index(c)];
            if (!expr::evaluate(slot.secondary_code, t, x, context)) return false;
            if (!expr::evaluate(slot.primary_code, t, y, context)) return false;
            if (!finite_point(x, y, c, t, messages)) return false;
        }
    }
    return true;
}

bool sample_polar(const PlotSettings& settings, PointBuffer& points, Messages& messages, double domain_min,
                  double step, int n) {
    const expr::EvaluationContext context = context_for(settings, messages);
    for (int c = 0; c < kFunctionSlots; ++c) {
        const FunctionSlot& slot = settings.functions[index(c)];
        if (!slot.primary_code) continue;
        for (int r = 0; r < n; ++r) {
            const double a = static_cast<double>(r) * step + domain_min;
            double rho = 0.0;
            if (!expr::evaluate(slot.primary_code, a, rho, context)) return false;
            const double x = std::cos(a) * rho;
            const double y = std::sin(a) * rho;
            if (!finite_point(x, y, c, a, messages)) return false;
            points.x_values[index(r)][index(c)] = x;
            points.y_values[index(r)][index(c)] = y;
        }
    }
    return true;
}

bool sample_polar_parametric(const PlotSettings& settings, PointBuffer& points, Messages& messages,
                             double domain_min, double step, int n) {
    const expr::EvaluationContext context = context_for(settings, messages);
    for (int c = 0; c < kFunctionSlots; ++c) {
        const FunctionSlot& slot = settings.functions[index(c)];
        if (!slot.primary_code) continue;
        for (int r = 0; r < n; ++r) {
            const double t = static_cast<double>(r) * step + domain_min;
            double theta = 0.0;
            double rho = 0.0;
            if (!expr::evaluate(slot.secondary_code, t, theta, context)) return false;
            if (!expr::evaluate(slot.primary_code, t, rho, context)) return false;
            const double x = std::cos(theta) * rho;
            const double y = std::sin(theta) * rho;
            if (!finite_point(x, y, c, t, messages)) return false;
            points.x_values[index(r)][index(c)] = x;
            points.y_values[index(r)][index(c)] = y;
        }
    }
    return true;
}

bool compute_points(const PlotSettings& settings, PointBuffer& points, Messages& messages) {
    const auto& slots = settings.functions;
    if (std::none_of(slots.begin(), slots.end(), [](const FunctionSlot& slot) { return slot.defined(); })) {
        messages.show_message("No functions have been specified");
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
                messages.show_message(
                    format_text(parametric ? "Function for X%ld not defined" : "Function for A%ld not defined",
                                static_cast<long>(c + 1)));
                return false;
            }
            if (has_secondary && !has_primary) {
                messages.show_message(
                    format_text(parametric ? "Function for Y%ld not defined" : "Function for R%ld not defined",
                                static_cast<long>(c + 1)));
                return false;
            }
        }
    }
    // NUMPOINTS keeps n in 2..2000; the clamp only guards the buffer.
    const int n = std::clamp<int>(settings.numpoints, 2, kMaxPoints);
    if (n > 10) {
        messages.show_message("Computing...");
        if (!settings.title.empty()) messages.show_message2(settings.title);
    }
    const double step = (settings.domain_max - settings.domain_min) / static_cast<double>(n - 1);
    switch (kind) {
        case kKindCartesian: return sample_cartesian(settings, points, messages, settings.domain_min, step, n);
        case kKindParametric: return sample_parametric(settings, points, messages, settings.domain_min, step, n);
        case kKindPolar: return sample_polar(settings, points, messages, settings.domain_min, step, n);
        case kKindPolarParametric:
            return sample_polar_parametric(settings, points, messages, settings.domain_min, step, n);
        default: return false;
    }
}

}  // namespace kelvorin
