#include "expr/expression.h"
#include "expr/program.h"

namespace kelvorin::expr {

void free_expression(ExpressionNode* node) {
    // Iterative and allocation-free: nodes waiting to be freed are chained
    // through their own next_arg (read before it is overwritten), so a tree of
    // any depth is freed without recursion, even when memory is short.
    ExpressionNode* waiting = nullptr;
    auto wait = [&waiting](ExpressionNode* pending) {
        if (pending) {
            pending->next_arg = waiting;
            waiting = pending;
        }
    };
    wait(node);
    while (waiting) {
        ExpressionNode* current = waiting;
        waiting = current->next_arg;
        wait(current->left);
        wait(current->right);
        for (ExpressionNode* arg = current->first_arg; arg;) {
            ExpressionNode* next = arg->next_arg;
            wait(arg);
            arg = next;
        }
        delete current;
    }
}

CompiledExpression::CompiledExpression(ExpressionNode* root) : root_(root), program_(build_program(root)) {}

CompiledExpression::~CompiledExpression() { free_expression(root_); }

CompiledExpression::CompiledExpression(CompiledExpression&& other) noexcept
    : root_(other.root_), program_(std::move(other.program_)) {
    other.root_ = nullptr;
}

CompiledExpression& CompiledExpression::operator=(CompiledExpression&& other) noexcept {
    if (this != &other) {
        free_expression(root_);
        root_ = other.root_;
        program_ = std::move(other.program_);
        other.root_ = nullptr;
    }
    return *this;
}

void CompiledExpression::reset() {
    program_.reset();
    free_expression(root_);
    root_ = nullptr;
}

}  // namespace kelvorin::expr
