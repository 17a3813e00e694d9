// Random texts of up to 203 characters: each either compiles or fails with
// exactly one error message (besides the warnings folding showed on its
// way), and a compiled one evaluates or fails with exactly one message. Run under the sanitizers this also checks that no text reads
// or writes out of bounds, leaks, or recurses without bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/messages.h"
#include "expr/expression.h"

namespace kelvorin::expr {
namespace {

// Messages that value routines show while still delivering a value.
const std::set<std::string> kWarnings = {
    "Invalid x value for BETAI function", "Invalid a argument for BETAI function",
    "Invalid b argument for BETAI function", "Invalid argument to gammln function",
    "Invalid x value for betai function", "Invalid argument to gammp", "x is negative in gser",
    "a too large or itmax too small in routine gser", "a too large, itmax too small in gcf",
};

// Folding also takes the value a failing elliptic integral delivers, after
// its message.
bool is_folding_warning(const std::string& text) {
    static const std::set<std::string> kElliptic = {
        "Invalid first argument to EI1 function", "Invalid first argument to EI2 function",
        "Invalid argument to EIC1 function", "Invalid argument to EIC2 function"};
    return kWarnings.count(text) > 0 || kElliptic.count(text) > 0;
}

std::string random_text(std::mt19937& generator) {
    static constexpr const char* kPieces[] = {
        "X", "A", "T", "P1", "P7", "PI", "E", "2", "0", "3.5", "1E5", "1e-3", ".", "1 000", "2X", "+", "-", "*",
        "/", "%", "^", "**", "(", ")", ",", " ", "\t", "SIN(", "cos(", "EXP(", "SQRT(", "LOG(", "MAX(", "T(",
        "GAMMA(", "FAC(", "BETAI(", "EI1(", "EIC1(", "ERF(", "PAREA(", "NPD(", "JN(", "YN(", "CHEBY(", "COT(",
        "TAN(", "ACOS(", "PULSE(", "GAMMALN(", "1E99999", "P", "XYZZYQQQ", "=", "#", "\x80", "\xff", "!", "~",
        "1.2.3", "D", "_",
    };
    std::uniform_int_distribution<int> length_of(0, 203);
    std::uniform_int_distribution<int> piece_of(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> byte_of(1, 255);
    std::uniform_int_distribution<int> choice(0, 9);
    const std::size_t length = static_cast<std::size_t>(length_of(generator));
    std::string text;
    while (text.size() < length) {
        if (choice(generator) == 0) {
            text += static_cast<char>(byte_of(generator));
        } else {
            text += kPieces[piece_of(generator)];
        }
    }
    text.resize(length);
    return text;
}

// A random expression of the language (mostly well formed), at most
// `budget` characters long.
std::string random_expression(std::mt19937& generator, int depth) {
    static constexpr const char* kLeaves[] = {"X", "X", "2", "0", "0.5", "3E2", ".25", "PI", "E", "P1", "P7", "2X", "1 0"};
    static constexpr const char* kOperators[] = {"+", "-", "*", "/", "%", "^", "**"};
    static constexpr const char* kCalls1[] = {"SIN", "COS", "TAN", "ACOS", "ASIN", "ATAN", "EXP", "ABS", "LOG", "LN",
                                              "LOG10", "SQRT", "DEG", "RAD", "COT", "SEC", "CSC", "HAV", "COSH",
                                              "SINH", "TANH", "NORMAL", "GAMMA", "GAMMAI", "FAC", "J0", "J1", "Y0",
                                              "Y1", "EIC1", "EIC2", "GAMMALN", "PAREA", "ERF"};
    static constexpr const char* kCalls2[] = {"MAX", "MIN", "STEP", "JN", "YN", "T", "CHEBY", "EI1", "EI2"};
    static constexpr const char* kCalls3[] = {"PULSE", "BETAI", "NPD"};
    std::uniform_int_distribution<int> kind(0, depth > 0 ? 6 : 0);
    auto pick = [&](const auto& list) { return std::string(list[std::uniform_int_distribution<int>(0, std::size(list) - 1)(generator)]); };
    switch (kind(generator)) {
    case 0: return pick(kLeaves);
    // Appended rather than "(" + text: GCC 12 at -O3 gives a false -Wrestrict
    // for a literal added in front of a temporary string.
    case 1: return std::string("(").append(random_expression(generator, depth - 1)).append(")");
    case 2: return std::string("-").append(random_expression(generator, depth - 1));
    case 3: return pick(kCalls1) + "(" + random_expression(generator, depth - 1) + ")";
    case 4: return pick(kCalls2) + "(" + random_expression(generator, depth - 1) + "," + random_expression(generator, depth - 1) + ")";
    case 5:
        return pick(kCalls3) + "(" + random_expression(generator, depth - 1) + "," + random_expression(generator, depth - 1) +
               "," + random_expression(generator, depth - 1) + ")";
    default: return random_expression(generator, depth - 1) + pick(kOperators) + random_expression(generator, depth - 1);
    }
}

// Half junk-laden piece soup, half expressions with an occasional slip.
std::string random_input(std::mt19937& generator) {
    if (std::uniform_int_distribution<int>(0, 1)(generator) == 0) return random_text(generator);
    std::string text;
    do {
        text = random_expression(generator, std::uniform_int_distribution<int>(0, 6)(generator));
    } while (text.size() > 203);
    if (std::uniform_int_distribution<int>(0, 3)(generator) == 0 && !text.empty()) {
        const std::size_t where = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(generator);
        text[where] = "()+-*/,^E.# "[std::uniform_int_distribution<int>(0, 11)(generator)];
    }
    return text;
}

TEST(Robustness, RandomTextsCompileOrGiveExactlyOneMessage) {
    constexpr std::uint32_t kStartValue = 20261213;  // fixed, so every run sees the same texts
    std::mt19937 generator(kStartValue);
    MessageLog messages;
    ExpressionCompiler compiler(messages);
    std::array<double, 10> params{0.5, 1.5, -2, 3, 0, 7, 1e10, -0.25, 9, 2};
    std::array<std::int16_t, 10> defined{1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    const EvaluationContext context{params.data(), defined.data(), &messages};
    int compiled = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string original = random_input(generator);
        // Exactly the text and its NUL on the heap: the sanitizer sees any access past it.
        const std::size_t size = original.size() + 1;
        std::unique_ptr<char[]> storage(new char[size]);
        std::memcpy(storage.get(), original.c_str(), size);
        const std::span<char> buffer(storage.get(), size);
        const bool whole_text = i % 3 != 0;
        messages.clear_log();
        CompiledExpression e = compiler.compile_expression(buffer.data(), whole_text);
        const char* position = compiler.scan_position();
        ASSERT_TRUE(position >= buffer.data() && position < buffer.data() + buffer.size()) << original;
        if (!e) {
            const bool blank = original.find_first_not_of(" \t") == std::string::npos;
            const auto errors = std::count_if(messages.log().begin(), messages.log().end(),
                                              [](const std::string& text) { return !is_folding_warning(text); });
            EXPECT_EQ(errors, blank ? 0 : 1) << '"' << original << '"';
            continue;
        }
        ++compiled;
        for (const std::string& text : messages.log())
            EXPECT_TRUE(is_folding_warning(text)) << original << ": " << text;
        for (double x : {-2.0, 0.0, 0.5, 3.0}) {
            messages.clear_log();
            double result = 0;
            if (!evaluate(e, x, result, context)) {
                ASSERT_EQ(messages.log().size(), 1u) << '"' << original << "\" at " << x;
            } else {
                for (const std::string& text : messages.log()) {
                    EXPECT_TRUE(kWarnings.count(text)) << original << ": " << text;
                }
            }
        }
    }
    // The generator must reach the evaluator often enough to matter.
    EXPECT_GT(compiled, 1000);
}

}  // namespace
}  // namespace kelvorin::expr
