// The expression language's public face: the node record shared by tokens and
// trees, the owning CompiledExpression, the compiler (which owns the scanner
// state) and the evaluator.
//
// compile_expression upper-cases the caller's text in place and may write a
// '*' into it (implicit multiplication after a number); afterwards
// independent_variable() says which of X, A, T was used and scan_position()
// points just past the last token read, so a caller can go on reading the
// same text (DOMAIN's second value). Every failure shows exactly one message
// through the Messages it was given and returns an empty expression / false.
//
// The modules behind it: tokenizer.h (tokens, names, scanner state),
// compiler.cpp (grammar), constant_folding.h, program.h (the flattened
// program built once per CompiledExpression, which evaluate() runs),
// evaluator.h (what the program calls), higher_functions.h,
// builtin_functions.h (the 46 names, their values, checks and help lines),
// compile_errors.h (error codes and their messages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/messages.h"

namespace kelvorin::expr {

enum class NodeKind : std::uint8_t {
    Blank = 0, Name = 1, Variable = 2, Constant = 3, Call = 4,
    Add = 5, Subtract = 6, Multiply = 7, Divide = 8, Modulo = 9, Power = 10,
    Comma = 11, OpenParen = 12, CloseParen = 13, Negate = 14, End = 15,
    Parameter = 16,
};

struct ExpressionNode {
    ExpressionNode* left = nullptr;
    ExpressionNode* right = nullptr;
    ExpressionNode* first_arg = nullptr;
    ExpressionNode* next_arg = nullptr;
    double value = 0.0;
    NodeKind kind = NodeKind::Blank;
    std::uint8_t subcode = 0;
    char name[8] = {};
};

// Frees a tree: left sub-tree, right sub-tree, each argument in order, node.
// Works without recursion, so a tree of any depth can be freed.
void free_expression(ExpressionNode* node);

// The deepest tree the compiler builds (nodes on the longest path from the
// root). Deeper expressions fail with "Invalid expression"; a command line
// cannot come near it. Trees built by hand must keep to it too.
inline constexpr int kMaxTreeDepth = 1000;

// Independent variable codes reported by the compiler.
enum IndependentVariable : int { kNoVariable = 0, kVariableX = 1, kVariableA = 2, kVariableT = 3 };

class CompiledProgram;  // the evaluator's private fast form, built from the tree
struct CompiledProgramDeleter {
    void operator()(CompiledProgram* program) const;
};

// Owns one expression tree (null means no expression).
class CompiledExpression {
public:
    CompiledExpression() = default;
    explicit CompiledExpression(ExpressionNode* root);
    ~CompiledExpression();
    CompiledExpression(CompiledExpression&& other) noexcept;
    CompiledExpression& operator=(CompiledExpression&& other) noexcept;
    CompiledExpression(const CompiledExpression&) = delete;
    CompiledExpression& operator=(const CompiledExpression&) = delete;

    explicit operator bool() const { return root_ != nullptr; }
    const ExpressionNode* root() const { return root_; }
    // True when the whole expression folded to one Constant node.
    bool is_constant() const { return root_ && root_->kind == NodeKind::Constant; }
    double constant_value() const { return root_ ? root_->value : 0.0; }
    const CompiledProgram* program() const { return program_.get(); }
    void reset();

private:
    ExpressionNode* root_ = nullptr;
    std::unique_ptr<CompiledProgram, CompiledProgramDeleter> program_;
};

// Parameter values P0..P9 as the evaluator reads them, and where it reports.
struct EvaluationContext {
    const double* param_value = nullptr;        // 10 values
    const std::int16_t* param_defined = nullptr;  // 10 flags
    Messages* messages = nullptr;
};

// Computes the expression for one value of the independent variable. Returns
// true with the result stored, or false after showing one message (through
// context.messages; with no Messages the message is dropped). The first
// error met counts: left operand, right operand, then the operation;
// arguments in order, then the function. A null expression fails silently.
bool evaluate(const CompiledExpression& expression, double variable, double& result,
              const EvaluationContext& context);

class ExpressionCompiler {
public:
    explicit ExpressionCompiler(Messages& messages);
    ~ExpressionCompiler();
    ExpressionCompiler(const ExpressionCompiler&) = delete;
    ExpressionCompiler& operator=(const ExpressionCompiler&) = delete;

    // text: modifiable, NUL-terminated. Empty result on blank text (no
    // message) or after the error message.
    CompiledExpression compile_expression(char* text, bool whole_text);

    int independent_variable() const;
    void set_independent_variable(int variable);
    char* scan_position() const;

    // Shows the message of a compile error code (CompileError in
    // expr/compile_errors.h) on the first message line; none for AlreadyShown.
    void report_compile_error(int error);

    // The most nodes one compilation may allocate (unlimited by default); past
    // it the compilation fails as when memory runs out ("Invalid expression").
    void set_node_limit(std::size_t limit);

    struct State;  // scanner and parser state, defined by the implementation

private:
    Messages& messages_;
    std::unique_ptr<State> state_;
};

}  // namespace kelvorin::expr
