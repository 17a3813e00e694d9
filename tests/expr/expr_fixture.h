// A compiler with recorded messages, for the expression tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/messages.h"
#include "expr/expression.h"

namespace kelvorin::expr::testing {

class ExprTest : public ::testing::Test {
protected:
    // Compiles a copy of `text` (kept in `buffer` so tests can inspect it).
    CompiledExpression compile(const std::string& text, bool whole_text = true) {
        buffer = text;
        messages.clear_log();
        messages.clear_messages();
        return compiler.compile_expression(buffer.data(), whole_text);
    }

    // The log of messages shown by the last compile or evaluation.
    const std::vector<std::string>& log() const { return messages.log(); }

    EvaluationContext context() { return {params.data(), defined.data(), &messages}; }

    bool eval(const CompiledExpression& expression, double x, double& result) {
        messages.clear_log();
        return evaluate(expression, x, result, context());
    }

    MessageLog messages;
    ExpressionCompiler compiler{messages};
    std::string buffer;
    std::array<double, 10> params{};
    std::array<std::int16_t, 10> defined{};
};

}  // namespace kelvorin::expr::testing
