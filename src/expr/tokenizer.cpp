/*
 * Turns expression text into tokens, one newly allocated node each. Characters are read through
 * read_char, which skips blanks and tabs, and step_back, which returns to the last one read.
 * next_token hands back a pending token first; otherwise it allocates a node within node_limit and
 * fills it through scan_number, scan_name or a one-character operator. resolve_name later gives
 * names their meaning. Problems are either recorded in compile_error or shown at once by show_now,
 * which also sets AlreadyShown and message_shown.
 */
#include "expr/tokenizer.h"

#include <cmath>
#include <cstring>
#include <new>

namespace kelvorin::expr {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// Cap for the exponent digits; it is the largest std::int16_t, so the accumulator never wraps.
constexpr int kExponentMax = 32767;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Only upper-case letters count; a lower-case letter falls through next_token to an invalid item.
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Skips blanks and tabs, returns the next character and moves past it; the
// terminating NUL is returned every time and the position stays on it.
char read_char(CompilerState& state) {
    char* p = state.scan_position;
    while (*p == ' ' || *p == '\t') ++p;
    // Only one position is remembered, so only one step back is possible between reads.
    state.last_read = p;
    const char c = *p;
    state.scan_position = c == '\0' ? p : p + 1;
    return c;
}

// Steps back onto the character read last.
void step_back(CompilerState& state) { state.scan_position = state.last_read; }

void set_error(CompilerState& state, CompileError error) { state.compile_error = error; }

void show_now(CompilerState& state, const Message& message) {
    state.messages->show_message(message);
    state.message_shown = true;
    set_error(state, CompileError::AlreadyShown);
}

}  // namespace

ExpressionNode* new_node(CompilerState& state) {
    ExpressionNode* node = nullptr;
    // The count is checked against node_limit before allocating; a refused allocation and a failed
    // one both set InvalidExpression.
    if (state.nodes_made < state.node_limit) node = new (std::nothrow) ExpressionNode;
    if (!node) {
        // Decision: running out of memory for a node ends the compilation as "Invalid expression".
        set_error(state, CompileError::InvalidExpression);
        return nullptr;
    }
    ++state.nodes_made;
    return node;
}

void push_back_token(CompilerState& state, ExpressionNode* token) {
    // A token that is already pending is freed, so handing back two in a row keeps only the
    // second.
    free_expression(state.pending_token);
    state.pending_token = token;
}

void scan_number(CompilerState& state, ExpressionNode& node) {
    double value = 0.0;
    bool point_seen = false;
    // Reset at the point, so afterwards digit_count is the number of fraction digits. Example:
    // 12.5E2 gives value 125, one fraction digit and an exponent of 2 - 1 = 1, so 1250.
    long digit_count = 0;
    char c = read_char(state);
    while (is_digit(c) || c == '.') {
        if (c == '.') {
            if (point_seen) {
                // A second point ends the number with InvalidNumber, and the digits read so far
                // stay in value.
                set_error(state, CompileError::InvalidNumber);
                break;
            }
            point_seen = true;
            digit_count = 0;
        } else {
            value = value * 10.0 + (c - '0');
            ++digit_count;
        }
        c = read_char(state);
    }
    long exponent = 0;
    if (c == 'E' || c == 'D') {
        const char sign = read_char(state);
        const bool negative = sign == '-';
        // Without a sign, the character is given back so it is read as the first exponent digit.
        if (sign != '-' && sign != '+') step_back(state);
        std::int16_t accumulator = 0;
        c = read_char(state);
        while (is_digit(c)) {
            // Decision: the 16-bit exponent saturates at 32767 instead of wrapping, so a huge exponent means a huge (or tiny) number.
            const int next = accumulator * 10 + (c - '0');
            accumulator = static_cast<std::int16_t>(next > kExponentMax ? kExponentMax : next);
            c = read_char(state);
        }
        exponent = negative ? -accumulator : accumulator;
    }
    // Steps back onto the character that ended the number, so the next read sees it.
    step_back(state);
    if (point_seen) exponent -= digit_count;
    // 0 stays 0 whatever the exponent (0 times an overflowing power would be NaN).
    if (value != 0.0) {
        if (exponent > 0) value *= std::pow(10.0, static_cast<double>(exponent));
        // Negative exponents multiply by powers of 0.1.
        if (exponent < 0) value *= std::pow(0.1, static_cast<double>(-exponent));
    }
    node.kind = NodeKind::Constant;
    node.value = value;
}

void scan_name(CompilerState& state, ExpressionNode& node) {
    node.kind = NodeKind::Name;
    std::size_t length = 0;
    char c = read_char(state);
    while (is_letter(c) || is_digit(c) || c == '_') {
        // Characters beyond the name buffer are consumed but dropped. Blanks inside a name are
        // skipped, so "P 1" reads as P1.
        if (length < sizeof node.name - 1) node.name[length++] = c;
        c = read_char(state);
    }
    node.name[length] = '\0';
    step_back(state);
}

ExpressionNode* next_token(CompilerState& state) {
    if (state.pending_token) {
        ExpressionNode* token = state.pending_token;
        state.pending_token = nullptr;
        return token;
    }
    ExpressionNode* node = new_node(state);
    // A node is still returned when an error is already set; it stays blank and nothing is read.
    if (!node || state.compile_error != CompileError::None) return node;

    const char c = read_char(state);
    if (is_digit(c) || c == '.') {
        step_back(state);
        scan_number(state, *node);
        if (state.compile_error == CompileError::None) {
            // Implicit multiplication: a letter right after a number gets a '*'
            // written in front of it, over a blank or the number's last character.
            char* after_number = state.scan_position;
            if (is_letter(read_char(state))) {
                // Example: in 2X the already-read 2 is overwritten with '*', so the next two
                // tokens are '*' and X; the text must therefore be writable.
                state.scan_position -= 2;
                *state.scan_position = '*';
            } else {
                state.scan_position = after_number;
            }
        }
        return node;
    }
    if (is_letter(c) || c == '_') {
        step_back(state);
        scan_name(state, *node);
        return node;
    }
    switch (c) {
    case '\0': node->kind = NodeKind::End; return node;
    case '%': node->kind = NodeKind::Modulo; return node;
    case '(': node->kind = NodeKind::OpenParen; return node;
    case ')': node->kind = NodeKind::CloseParen; return node;
    case '^': node->kind = NodeKind::Power; return node;
    case '+': node->kind = NodeKind::Add; return node;
    case ',': node->kind = NodeKind::Comma; return node;
    case '-': node->kind = NodeKind::Subtract; return node;
    case '/': node->kind = NodeKind::Divide; return node;
    case '*':
        // A second '*' makes the power operator; any other character is stepped back onto.
        if (read_char(state) == '*') {
            node->kind = NodeKind::Power;
        } else {
            node->kind = NodeKind::Multiply;
            step_back(state);
        }
        return node;
    default: break;
    }
    // Any other character, lower-case letters included, is shown as an invalid item and yields no
    // token.
    show_now(state, msg::kInvalidItem(c));
    delete node;
    return nullptr;
}

void resolve_name(CompilerState& state, ExpressionNode& node) {
    const std::string_view name = node.name;
    if (name == "PI") {
        node.kind = NodeKind::Constant;
        node.value = kPi;
        return;
    }
    if (name == "E") {
        node.kind = NodeKind::Constant;
        node.value = kE;
        return;
    }
    int variable = kNoVariable;
    if (name == "X") variable = kVariableX;
    if (name == "A") variable = kVariableA;
    if (name == "T") variable = kVariableT;
    if (variable != kNoVariable) {
        // The first of X, A or T seen fixes the independent variable; a different one later sets
        // MixedVariables and leaves the node a Name.
        if (state.independent_variable == kNoVariable || state.independent_variable == variable) {
            state.independent_variable = static_cast<std::int16_t>(variable);
            node.kind = NodeKind::Variable;
        } else {
            set_error(state, CompileError::MixedVariables);
        }
        return;
    }
    // P followed by exactly one digit is a parameter, and its number 0 to 9 goes into subcode.
    if (name.size() == 2 && name[0] == 'P' && is_digit(name[1])) {
        node.kind = NodeKind::Parameter;
        node.subcode = static_cast<std::uint8_t>(name[1] - '0');
        return;
    }
    // Any other name is shown at once as an invalid word.
    show_now(state, msg::kInvalidWord(node.name));
}

}  // namespace kelvorin::expr
