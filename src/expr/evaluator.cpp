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
    const BuiltinEntry* entry = builtin_for_code(code);
    if (!entry) return fail(context, msg::kUnknownFunction);
    const BuiltinRule& rule = entry->rule;
    for (const BuiltinCheck& check : rule.checks) {
        if (check.refuses && check.run_message && check.refuses(a, b, c)) return fail(context, *check.run_message);
    }
    SilentMessages silent;
    Messages& messages = context.messages ? *context.messages : silent;
    double value = 0.0;
    if (!rule.value(a, b, c, value, messages)) {
        // Without a message of its own in the table, the routine has shown one.
        if (rule.no_value.run_message) return fail(context, *rule.no_value.run_message);
        return false;
    }
    result = value;
    return true;
}

}  // namespace kelvorin::expr
