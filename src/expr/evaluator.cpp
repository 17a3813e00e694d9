/*
 * Handles the evaluator's per-call work: reading parameters P0..P9 and computing built-in
 * functions of evaluated arguments. Every failure path shows at most one message and returns
 * false. show_evaluation_message drops the message when the context has no Messages.
 */
#include "expr/evaluator.h"

#include "expr/builtin_functions.h"

namespace kelvorin::expr {
namespace {

// Swallows the messages of a context that has none.
class SilentMessages : public Messages {
    void write_line(int, const Message&) override {}
};

bool fail(const EvaluationContext& context, const Message& message) {
    show_evaluation_message(context, message);
    return false;
}

}  // namespace

void show_evaluation_message(const EvaluationContext& context, const Message& message) {
    if (context.messages) context.messages->show_message(message);
}

bool read_parameter(int number, double& value, const EvaluationContext& context) {
    if (number < 0 || number > 9 || !context.param_defined || !context.param_value ||
        !context.param_defined[number]) {
        return fail(context, msg::kParameterNotDefined(number));
    }
    value = context.param_value[number];
    return true;
}

bool evaluate_call(int code, double a, double b, double c, double& result, const EvaluationContext& context) {
    SilentMessages silent;
    // The table routine needs a Messages reference, so a context without one gets this local sink,
    // which swallows whatever the routine writes.
    Messages& messages = context.messages ? *context.messages : silent;
    const MessageEntry<>* refusal = nullptr;
    double value = 0.0;
    if (!compute_at_run_time(code, a, b, c, value, messages, refusal)) {
        // Without a refusal the value routine has shown its own message.
        if (refusal) show_evaluation_message(context, *refusal);
        return false;
    }
    result = value;
    return true;
}

}  // namespace kelvorin::expr
