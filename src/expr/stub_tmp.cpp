/*
 * Minimal definitions of the evaluator and compiler interfaces that compute nothing. build_program
 * yields null, and run_program and evaluate return false without showing a message, so every
 * evaluation fails quietly. The compiler keeps only a scan position and an independent variable;
 * compile_expression records where the text starts and returns a default-constructed expression.
 */
#include "expr/expression.h"
#include "expr/program.h"

namespace kelvorin::expr {
class CompiledProgram {};
void CompiledProgramDeleter::operator()(CompiledProgram* program) const { delete program; }
std::unique_ptr<CompiledProgram, CompiledProgramDeleter> build_program(const ExpressionNode*) { return nullptr; }
bool run_program(const CompiledProgram&, double, double&, const EvaluationContext&) { return false; }
bool evaluate(const CompiledExpression&, double, double&, const EvaluationContext&) { return false; }
struct ExpressionCompiler::State { char* scan_position = nullptr; int independent_variable = 0; };
ExpressionCompiler::ExpressionCompiler(Messages& messages) : messages_(messages), state_(std::make_unique<State>()) {}
ExpressionCompiler::~ExpressionCompiler() = default;
CompiledExpression ExpressionCompiler::compile_expression(char* text, bool) { state_->scan_position = text; return {}; }
int ExpressionCompiler::independent_variable() const { return state_->independent_variable; }
void ExpressionCompiler::set_independent_variable(int v) { state_->independent_variable = v; }
char* ExpressionCompiler::scan_position() const { return state_->scan_position; }
}  // namespace kelvorin::expr
