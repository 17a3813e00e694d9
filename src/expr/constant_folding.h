// Constant folding: replaces every sub-tree whose operands are all constants
// by one Constant node, computing built-in functions of constant arguments
// with the compile-time checks. Folding does not stop at an error: the whole
// tree is folded (left before right, arguments in order) and the error set
// last is the one that counts. Built-in functions are computed from their
// rows in builtin_functions.h. Nodes are folded in place.
#pragma once

#include "core/messages.h"
#include "expr/compile_errors.h"
#include "expr/expression.h"

namespace kelvorin::expr {

struct FoldContext {
    CompileError& error;   // the compilation's error, overwritten by each new error
    Messages& messages;    // where the checks' and value routines' messages go, at once
};

// Returns the node that replaces `node` (the same node, folded in place).
ExpressionNode* fold_constants(ExpressionNode* node, FoldContext& context);

// Folds one Call node whose arguments are folded here first.
ExpressionNode* fold_call(ExpressionNode* node, FoldContext& context);

}  // namespace kelvorin::expr
