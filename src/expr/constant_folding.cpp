#include "expr/constant_folding.h"

#include <cmath>
#include <cstdint>

#include "expr/builtin_functions.h"

namespace kelvorin::expr {
namespace {

bool is_constant(const ExpressionNode* node) { return node && node->kind == NodeKind::Constant; }

void make_constant(ExpressionNode* node, double value) {
    free_expression(node->left);
    free_expression(node->right);
    node->left = nullptr;
    node->right = nullptr;
    node->kind = NodeKind::Constant;
    node->value = value;
}

// Truncation toward zero into 32 bits for the compile-time '%'.
std::int32_t truncate_to_int32(double value) {
    // Decision: operands outside the 32-bit range are clamped to it (NaN gives 0).
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// Computes a built-in function of constant arguments with the checks
// folding makes; false leaves the node a Call. Messages of the checks and
// of the value routine are shown at once, as folding meets them, even when
// the compilation fails later.
bool fold_function(const BuiltinEntry& entry, double a, double b, double c, double& value,
                   FoldContext& context) {
    const BuiltinRule& rule = entry.rule;
    for (const BuiltinCheck& check : rule.checks) {
        if (!check.refuses || check.at_fold == FoldAction::unchecked || !check.refuses(a, b, c)) continue;
        if (check.at_fold == FoldAction::show_zero) {
            context.messages.show_message(*check.run_message);
            value = 0.0;
            return true;
        }
        context.error = check.fold_error;
        return false;
    }
    value = 0.0;
    const BuiltinValue compute = rule.fold_value ? rule.fold_value : rule.value;
    if (compute(a, b, c, value, context.messages)) return true;
    // A routine without a compile error of its own has shown its message.
    context.error =
        rule.no_value.fold_error != CompileError::None ? rule.no_value.fold_error : CompileError::AlreadyShown;
    return false;
}

}  // namespace

ExpressionNode* fold_call(ExpressionNode* node, FoldContext& context) {
    int count = 0;
    bool all_constant = true;
    ExpressionNode** link = &node->first_arg;
    for (ExpressionNode* arg = node->first_arg; arg;) {
        ExpressionNode* next = arg->next_arg;
        arg->next_arg = nullptr;
        ExpressionNode* folded = fold_constants(arg, context);
        *link = folded;
        link = &folded->next_arg;
        all_constant = all_constant && is_constant(folded);
        ++count;
        arg = next;
    }
    // A call left incomplete by a parse error is never computed.
    const BuiltinEntry* entry = builtin_for_code(node->subcode);
    if (!all_constant || !entry || count != entry->arg_count) return node;

    double args[3] = {0.0, 0.0, 0.0};
    int index = 0;
    for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) args[index++] = arg->value;
    for (ExpressionNode* arg = node->first_arg; arg;) {
        ExpressionNode* next = arg->next_arg;
        arg->next_arg = nullptr;
        free_expression(arg);
        arg = next;
    }
    node->first_arg = nullptr;

    double value = 0.0;
    if (fold_function(*entry, args[0], args[1], args[2], value, context)) {
        node->kind = NodeKind::Constant;
        node->value = value;
    }
    return node;
}

ExpressionNode* fold_constants(ExpressionNode* node, FoldContext& context) {
    if (!node) return nullptr;
    switch (node->kind) {
    case NodeKind::Call: return fold_call(node, context);
    case NodeKind::Add:
    case NodeKind::Subtract:
    case NodeKind::Multiply:
    case NodeKind::Divide:
    case NodeKind::Modulo:
    case NodeKind::Power:
    case NodeKind::Negate: break;
    default: return node;
    }
    if (node->left) node->left = fold_constants(node->left, context);
    if (node->right) node->right = fold_constants(node->right, context);
    const bool needs_left = node->kind != NodeKind::Negate;
    // An operator left without an operand by a parse error is not computed.
    if (!node->right || (needs_left && !node->left)) return node;
    if (!is_constant(node->right) || (needs_left && !is_constant(node->left))) return node;

    const double right = node->right->value;
    const double left = needs_left ? node->left->value : 0.0;
    double value = 0.0;
    switch (node->kind) {
    case NodeKind::Add: value = left + right; break;
    case NodeKind::Subtract: value = left - right; break;
    case NodeKind::Multiply: value = left * right; break;
    case NodeKind::Divide:
        if (right == 0.0) {
            context.error = CompileError::DivideByZero;
        } else {
            value = left / right;
        }
        break;
    case NodeKind::Modulo: {
        const std::int32_t divisor = truncate_to_int32(right);
        if (right == 0.0 || divisor == 0) {
            context.error = CompileError::DivideByZero;
        } else if (divisor == -1) {
            value = 0.0;  // INT32_MIN % -1 would overflow; the remainder is 0 anyway
        } else {
            value = truncate_to_int32(left) % divisor;
        }
        break;
    }
    case NodeKind::Power: value = std::pow(left, right); break;
    case NodeKind::Negate: value = -right; break;
    default: break;
    }
    make_constant(node, value);
    return node;
}

}  // namespace kelvorin::expr
