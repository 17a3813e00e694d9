// A plain recursive walk of an expression tree: the reference the tests and
// the expression fuzzer hold the evaluator's flattened program against. It
// uses the evaluator's own pieces for functions, parameters and powers, so
// the two must agree on value, message and error order.
#pragma once

#include <cmath>

#include "expr/evaluator.h"
#include "expr/expression.h"

namespace kelvorin::test_support {

namespace tree_walk_detail {

using namespace kelvorin::expr;

inline bool fail(const EvaluationContext& context, const Message& message) {
    show_evaluation_message(context, message);
    return false;
}

inline bool walk(const ExpressionNode* node, double variable, double& result, const EvaluationContext& context,
                 int depth) {
    if (!node) return false;
    if (depth > kMaxTreeDepth) return fail(context, msg::kInvalidExpression);
    switch (node->kind) {
    case NodeKind::Constant: result = node->value; return true;
    case NodeKind::Variable: result = variable; return true;
    case NodeKind::Parameter: return read_parameter(node->subcode, result, context);
    case NodeKind::Call: {
        double args[3] = {0.0, 0.0, 0.0};
        int count = 0;
        for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) {
            double value = 0.0;
            if (!walk(arg, variable, value, context, depth + 1)) return false;
            if (count < 3) args[count] = value;
            ++count;
        }
        return evaluate_call(node->subcode, args[0], args[1], args[2], result, context);
    }
    default: break;
    }
    double left = 0.0;
    double right = 0.0;
    if (node->left && !walk(node->left, variable, left, context, depth + 1)) return false;
    if (node->right && !walk(node->right, variable, right, context, depth + 1)) return false;
    switch (node->kind) {
    case NodeKind::Add: result = left + right; return true;
    case NodeKind::Subtract: result = left - right; return true;
    case NodeKind::Multiply: result = left * right; return true;
    case NodeKind::Divide:
        if (right == 0.0) return fail(context, msg::kDivisionByZero);
        result = left / right;
        return true;
    case NodeKind::Modulo:
        if (right == 0.0) return fail(context, msg::kModuloZero);
        result = std::fmod(left, right);
        return true;
    case NodeKind::Power: result = evaluation_power(left, right); return true;
    case NodeKind::Negate: result = -right; return true;
    default: return fail(context, msg::kInvalidExpression);
    }
}

}  // namespace tree_walk_detail

// Evaluates the tree at `variable`; the same contract as expr::evaluate().
inline bool evaluate_tree(const expr::ExpressionNode* node, double variable, double& result,
                          const expr::EvaluationContext& context) {
    return tree_walk_detail::walk(node, variable, result, context, 1);
}

}  // namespace kelvorin::test_support
