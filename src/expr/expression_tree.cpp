#include <vector>

#include "expr/expression.h"
#include "expr/program.h"

namespace kelvorin::expr {

void free_expression(ExpressionNode* node) {
    // Iterative, so that a tree of any depth is freed without deep recursion.
    std::vector<ExpressionNode*> pending;
    if (node) pending.push_back(node);
    while (!pending.empty()) {
        ExpressionNode* current = pending.back();
        pending.pop_back();
        if (current->left) pending.push_back(current->left);
        if (current->right) pending.push_back(current->right);
        for (ExpressionNode* arg = current->first_arg; arg; arg = arg->next_arg) pending.push_back(arg);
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
