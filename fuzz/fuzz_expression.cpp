// Fuzzes the expression compiler and evaluator: the input is the text of one
// expression. A compiled expression is evaluated at a few values of the
// independent variable both through the flattened program and through the
// tests' reference tree walk, which must agree on success, value and message.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "expr/evaluator.h"
#include "expr/expression.h"
#include "../tests/support/expression_tree_walk.h"

namespace {

using namespace kelvorin;

constexpr double kVariables[] = {0.0, 1.0, -1.0, 0.5, -2.5, 3.0, 1e-300, -1e300, 710.0, 1e17};

bool same_value(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses which parameters are defined and whether the
    // whole text must be one expression (as in a definition) or only its start (as DOMAIN reads).
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');

    MessageLog messages;
    expr::ExpressionCompiler compiler(messages);
    expr::CompiledExpression expression = compiler.compile_expression(text.data(), (options & 0x80) == 0);
    if (!expression) return 0;

    std::array<double, 10> params{};
    std::array<std::int16_t, 10> defined{};
    for (int i = 0; i < 10; ++i) {
        params[static_cast<std::size_t>(i)] = i * 1.5 - 4.0;
        defined[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((options >> (i % 7)) & 1);
    }
    MessageLog program_messages, tree_messages;
    const expr::EvaluationContext program_context{params.data(), defined.data(), &program_messages};
    const expr::EvaluationContext tree_context{params.data(), defined.data(), &tree_messages};
    for (const double x : kVariables) {
        double by_program = 0.0, by_tree = 0.0;
        const bool program_ok = expr::evaluate(expression, x, by_program, program_context);
        const bool tree_ok = kelvorin::test_support::evaluate_tree(expression.root(), x, by_tree, tree_context);
        if (program_ok != tree_ok || (program_ok && !same_value(by_program, by_tree)) ||
            program_messages.log() != tree_messages.log()) {
            std::abort();
        }
    }
    return 0;
}
