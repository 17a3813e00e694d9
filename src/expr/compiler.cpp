// The recursive-descent compiler: text to expression tree, then constant
// folding, with every error reported as exactly one message.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "expr/builtin_functions.h"
#include "expr/constant_folding.h"
#include "expr/expression.h"
#include "expr/tokenizer.h"

namespace kelvorin::expr {
namespace {

// Parser recursion allowed: parse_sum and parse_power each count one level,
// so this admits about 500 nested parentheses, far beyond any command line.
constexpr int kMaxNesting = 1000;

// Counts recursion on the shared state: the constructor raises nesting and the destructor lowers
// it, so every early return of a parse function still restores the count.
class NestingGuard {
public:
    explicit NestingGuard(CompilerState& state) : state_(state) { ++state_.nesting; }
    ~NestingGuard() { --state_.nesting; }
    // Tested after the increment, so the call that takes nesting to 1001 is the first one refused.
    bool too_deep() const { return state_.nesting > kMaxNesting; }

private:
    CompilerState& state_;
};

// Any code but None counts as failure, AlreadyShown included.
bool failed(const CompilerState& state) { return state.compile_error != CompileError::None; }

ExpressionNode* parse_sum(CompilerState& state);

// Runs after the name and '(' are consumed; it turns the name token into the call node and links
// the parsed arguments under it.
void parse_call(CompilerState& state, ExpressionNode* node) {
    node->kind = NodeKind::Call;
    const BuiltinEntry* entry = find_builtin(node->name);
    if (!entry) {
        // The unknown name is reported at once with the name in the message; message_shown stops
        // compile_expression from adding a second message.
        state.messages->show_message(msg::kUnrecognizedFunctionName(node->name));
        state.message_shown = true;
        state.compile_error = CompileError::AlreadyShown;
        return;
    }
    node->subcode = static_cast<std::uint8_t>(entry->code);
    int count = 0;
    // tail always points at the last next_arg link, so arguments stay in written order.
    ExpressionNode** tail = &node->first_arg;
    ExpressionNode* token = next_token(state);
    while (token && token->kind != NodeKind::CloseParen) {
        if (token->kind == NodeKind::End) {
            // Text ending inside the argument list fails with MissingRightParen; the partial call
            // node stays in the tree, which the failed compilation frees.
            state.compile_error = CompileError::MissingRightParen;
            delete token;
            return;
        }
        if (token->kind == NodeKind::Comma) {
            delete token;
        } else {
            // A token that is not a comma is returned to the tokenizer to begin the next argument.
            push_back_token(state, token);
        }
        ExpressionNode* argument = parse_sum(state);
        if (argument) {
            *tail = argument;
            tail = &argument->next_arg;
        }
        // The count grows even when no argument node came back.
        ++count;
        if (failed(state)) return;
        token = next_token(state);
    }
    if (!token) return;
    delete token;
    // The count is compared only after ')': SQRT(1,2) parses two arguments against SQRT's one and
    // fails with WrongArgumentCount.
    if (count != entry->arg_count) state.compile_error = CompileError::WrongArgumentCount;
}

ExpressionNode* parse_primary(CompilerState& state) {
    ExpressionNode* token = next_token(state);
    if (!token) return nullptr;
    switch (token->kind) {
    case NodeKind::Name: {
        // One token of lookahead decides between a call, when '(' follows, and a name handed to
        // resolve_name.
        ExpressionNode* following = next_token(state);
        if (!following) return token;
        if (following->kind == NodeKind::OpenParen) {
            delete following;
            parse_call(state, token);
        } else {
            push_back_token(state, following);
            resolve_name(state, *token);
        }
        return token;
    }
    case NodeKind::Constant: return token;
    case NodeKind::OpenParen: {
        delete token;
        ExpressionNode* inner = parse_sum(state);
        if (failed(state)) return inner;
        ExpressionNode* close = next_token(state);
        if (!close) return inner;
        // A parenthesised sum must end in ')'; any other token sets MissingRightParen and is
        // discarded.
        if (close->kind != NodeKind::CloseParen) state.compile_error = CompileError::MissingRightParen;
        delete close;
        return inner;
    }
    default:
        // A token that cannot begin an operand (an operator, comma, ')' or the end) fails with
        // InvalidExpression.
        state.compile_error = CompileError::InvalidExpression;
        delete token;
        return nullptr;
    }
}

ExpressionNode* parse_unary(CompilerState& state) {
    ExpressionNode* token = next_token(state);
    if (!token) return nullptr;
    // Only one sign is taken before parse_primary, so "--2" reaches parse_primary with a Subtract
    // token and fails with InvalidExpression.
    if (token->kind == NodeKind::Add) {
        delete token;
        return parse_primary(state);
    }
    if (token->kind == NodeKind::Subtract) {
        // The minus token is reused as the Negate node, its operand in right; since the sign binds
        // to the primary, -2^2 parses as (-2)^2 and gives 4.
        token->kind = NodeKind::Negate;
        token->right = parse_primary(state);
        return token;
    }
    push_back_token(state, token);
    return parse_primary(state);
}

ExpressionNode* parse_power(CompilerState& state) {
    NestingGuard guard(state);
    if (guard.too_deep()) {
        state.compile_error = CompileError::InvalidExpression;
        return nullptr;
    }
    ExpressionNode* left = parse_unary(state);
    if (failed(state)) return left;
    ExpressionNode* token = next_token(state);
    if (!token) return left;
    if (token->kind != NodeKind::Power) {
        push_back_token(state, token);
        return left;
    }
    token->left = left;
    // Recursing for the right operand makes ^ right-associative: 2^3^2 is 2^(3^2), that is 2^9.
    token->right = parse_power(state);
    return token;
}

// One left-associative level: operand { operator operand }.
template <typename Operand>
ExpressionNode* parse_level(CompilerState& state, Operand operand, NodeKind first, NodeKind second, NodeKind third) {
    ExpressionNode* left = operand(state);
    if (failed(state)) return left;
    for (;;) {
        ExpressionNode* token = next_token(state);
        if (!token) return left;
        // The loop builds left-leaning trees, so 8-3-2 is (8-3)-2 = 3; parse_sum passes Subtract
        // twice because its level has only two operators.
        if (token->kind != first && token->kind != second && token->kind != third) {
            push_back_token(state, token);
            return left;
        }
        token->left = left;
        token->right = operand(state);
        left = token;
        if (failed(state)) return left;
    }
}

ExpressionNode* parse_product(CompilerState& state) {
    return parse_level(state, parse_power, NodeKind::Multiply, NodeKind::Divide, NodeKind::Modulo);
}

ExpressionNode* parse_sum(CompilerState& state) {
    NestingGuard guard(state);
    if (guard.too_deep()) {
        state.compile_error = CompileError::InvalidExpression;
        return nullptr;
    }
    return parse_level(state, parse_product, NodeKind::Add, NodeKind::Subtract, NodeKind::Subtract);
}

// Depth of a tree, measured without recursion.
int tree_depth(const ExpressionNode* root) {
    int deepest = 0;
    std::vector<std::pair<const ExpressionNode*, int>> pending;
    if (root) pending.emplace_back(root, 1);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > deepest) deepest = depth;
        if (node->left) pending.emplace_back(node->left, depth + 1);
        if (node->right) pending.emplace_back(node->right, depth + 1);
        for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) pending.emplace_back(arg, depth + 1);
    }
    return deepest;
}


}  // namespace

ExpressionCompiler::ExpressionCompiler(Messages& messages) : messages_(messages), state_(std::make_unique<State>()) {
    state_->messages = &messages_;
}

// A token pushed back but never read again would otherwise leak.
ExpressionCompiler::~ExpressionCompiler() { free_expression(state_->pending_token); }

int ExpressionCompiler::independent_variable() const { return state_->independent_variable; }

void ExpressionCompiler::set_independent_variable(int variable) {
    state_->independent_variable = static_cast<std::int16_t>(variable);
}

char* ExpressionCompiler::scan_position() const { return state_->scan_position; }

void ExpressionCompiler::set_node_limit(std::size_t limit) { state_->node_limit = limit; }

// Codes with no message (None, AlreadyShown) show nothing.
void ExpressionCompiler::report_compile_error(int error) {
    if (const MessageEntry<>* message = compile_error_message(static_cast<CompileError>(error)))
        messages_.show_message(*message);
}

CompiledExpression ExpressionCompiler::compile_expression(char* text, bool whole_text) {
    State& state = *state_;
    // Every call starts from a clean state, so an error or pending token of an earlier call never
    // carries over.
    free_expression(state.pending_token);
    state.pending_token = nullptr;
    state.compile_error = CompileError::None;
    state.independent_variable = kNoVariable;
    state.message_shown = false;
    state.nesting = 0;
    state.nodes_made = 0;
    if (!text) {
        state.scan_position = nullptr;
        return {};
    }
    char* start = text;
    while (*start == ' ' || *start == '\t') ++start;
    state.scan_position = start;
    // Blank text: no expression and no message (the state above is reset all the same).
    if (*start == '\0') return {};
    // Decision: upper-casing and the implicit '*' act on the caller's text itself, so scan_position points into it.
    for (char* p = start; *p; ++p) {
        // Upper-casing makes names match the table's upper-case names whatever case the user
        // typed.
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }

    ExpressionNode* tree = parse_sum(state);
    const bool parsed = !failed(state);
    if (whole_text && parsed) {
        ExpressionNode* token = next_token(state);
        // With whole_text, anything left after the sum fails: "1 2" parses 1 and then finds the
        // constant 2.
        if (token && token->kind != NodeKind::End) state.compile_error = CompileError::InvalidExpression;
        free_expression(token);
    }
    // Messages of folding (BETAI's and GAMMALN's warnings, the value
    // routines' own) are shown as folding meets them; the compilation's
    // error, if any, follows them.
    FoldContext fold{state.compile_error, messages_};
    // With whole_text set, the partial tree of a failed parse is still measured and folded; the
    // failure check below then frees it.
    if (whole_text || parsed) {
        // Decision: trees deeper than this are refused; folding and evaluation recurse on the depth.
        if (tree_depth(tree) > kMaxTreeDepth) {
            state.compile_error = CompileError::InvalidExpression;
        } else {
            tree = fold_constants(tree, fold);
        }
    }
    // Parsing can stop with a token pushed back; it is freed here so that the next compilation
    // starts empty.
    free_expression(state.pending_token);
    state.pending_token = nullptr;

    if (failed(state)) {
        free_expression(tree);
        // Only the first message of a failed compilation is shown.
        if (!state.message_shown) {
            report_compile_error(static_cast<int>(state.compile_error));
        }
        return {};
    }
    return CompiledExpression(tree);
}

}  // namespace kelvorin::expr
