// The tokenizer: turns the (already upper-cased) expression text at
// scan_position into tokens, each a freshly allocated ExpressionNode, and
// resolves the names PI, E, X, A, T and P0..P9. Blanks and tabs are ignored
// everywhere, also inside numbers and names. After a number followed by a
// letter it writes '*' into the text (implicit multiplication). All state is
// the compiler's State; nothing is kept anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/messages.h"
#include "expr/compile_errors.h"
#include "expr/expression.h"

namespace kelvorin::expr {

struct ExpressionCompiler::State {
    Messages* messages = nullptr;
    char* scan_position = nullptr;          // next character to read
    ExpressionNode* pending_token = nullptr;  // a token handed back by the parser
    std::int16_t independent_variable = kNoVariable;
    CompileError compile_error = CompileError::None;

    char* last_read = nullptr;   // where the last character read stood (for stepping back)
    bool message_shown = false;  // a message with details was shown in this compilation
    int nesting = 0;             // current recursion depth of the parser
    std::size_t nodes_made = 0;  // nodes allocated in this compilation
    std::size_t node_limit = std::numeric_limits<std::size_t>::max();
};

using CompilerState = ExpressionCompiler::State;

// A new blank node, or null (compile_error set) when none can be had.
ExpressionNode* new_node(CompilerState& state);

// The pending token if there is one; otherwise a new node scanned from the
// text (left Blank when compile_error is already set). Null after "Invalid
// item in expression" or when no node could be allocated.
ExpressionNode* next_token(CompilerState& state);
// Hands a token back; the next next_token returns it. Holds at most one.
void push_back_token(CompilerState& state, ExpressionNode* token);

void scan_number(CompilerState& state, ExpressionNode& node);
void scan_name(CompilerState& state, ExpressionNode& node);

// Turns a Name not followed by '(' into a Constant, Variable or Parameter,
// or reports it.
void resolve_name(CompilerState& state, ExpressionNode& node);

}  // namespace kelvorin::expr
