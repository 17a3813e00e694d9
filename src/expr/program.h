// The evaluator: a postfix program built once from the finished tree, which
// evaluate() runs for every point. The tree stays the source of truth; the
// program computes exactly what a walk of the tree would, with the same
// checks, messages and error order (left operand, right operand, then the
// operation; arguments in order, then the function).
#pragma once

#include <memory>

#include "expr/expression.h"

namespace kelvorin::expr {

// Builds the program for a tree; null for a null tree, or when the tree
// cannot be flattened (deeper than kMaxTreeDepth, or memory ran out): its
// evaluation then fails with "Invalid expression".
std::unique_ptr<CompiledProgram, CompiledProgramDeleter> build_program(const ExpressionNode* root);

// Runs a program; same contract as evaluate().
bool run_program(const CompiledProgram& program, double variable, double& result,
                 const EvaluationContext& context);

}  // namespace kelvorin::expr
