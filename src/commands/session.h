// Session: owns the system's single instances and the interfaces to the
// outside world, and hands each operation what it needs. No state lives in
// globals, so two sessions in one process never share anything.
#pragma once

#include <memory>

#include "commands/plot_settings.h"
#include "core/messages.h"
#include "core/outside_world.h"
#include "curve/point_buffer.h"
#include "expr/expression.h"

namespace kelvorin {

class Session {
public:
    // The interfaces must outlive the session.
    Session(Messages& messages, Keyboard& keyboard, Clock& clock, TextOutput& output);

    Messages& messages;
    Keyboard& keyboard;
    Clock& clock;
    TextOutput& output;

    PlotSettings settings;
    expr::ExpressionCompiler compiler;
    PointBuffer points;

    expr::EvaluationContext evaluation_context() {
        return {settings.param_value.data(), settings.param_defined.data(), &messages};
    }
};

}  // namespace kelvorin
