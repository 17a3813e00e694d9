// Small helpers shared by the plot tests: a settings record with defined
// function slots, and a text output that keeps what was written.
#pragma once

#include "support/fakes.h"

#include <string>

#include "curve/plot_settings.h"
#include "core/outside_world.h"
#include "curve/point_buffer.h"
#include "expr/expression.h"

namespace kelvorin::plot_test {

// Marks slot k as defined with a constant expression (its points are filled
// by the test itself).
inline void define_slot(PlotSettings& settings, int k) {
    auto* node = new expr::ExpressionNode;
    node->kind = expr::NodeKind::Constant;
    settings.functions[k].primary_code = expr::CompiledExpression(node);
}

using StringOutput = test_support::StringOutput;

// Cartesian curve of slot k: x shared in column 0 over [x0, x1], y = f(x).
template <typename F>
void fill_cartesian(PlotSettings& settings, PointBuffer& points, int k, int n, double x0, double x1,
                    F f) {
    settings.plot_kind = kKindCartesian;
    settings.numpoints = n;
    settings.domain_min = x0;
    settings.domain_max = x1;
    define_slot(settings, k);
    const double step = (x1 - x0) / (n - 1);
    for (int r = 0; r < n; ++r) {
        const double x = r * step + x0;
        points.x_values[r][0] = x;
        points.y_values[r][k] = f(x);
    }
}

}  // namespace kelvorin::plot_test
