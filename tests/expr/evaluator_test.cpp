// The evaluator: values, run-time checks and messages, error order, and the
// postfix program agreeing with the tree walk.
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>

#include "expr/evaluator.h"
#include "expr_fixture.h"
#include "support/expression_tree_walk.h"

namespace kelvorin::expr::testing {
namespace {

constexpr double kPi = std::numbers::pi;
// The double nearest pi/2. TAN rejects exactly this argument, while the same magnitude negated or
// tripled reaches std::tan unchanged.
constexpr double kHalfPi = 1.5707963267948966;

// One row of a parameterized table: an expression, the value given to X, and then either an
// expected value (when message is null) or the one message that the failing evaluation must log.
struct EvalCase {
    const char* text;
    double x;
    double value;         // expected value when message is null
    const char* message;  // expected single message, or null
};

// Test names show the expression and the variable's value.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.text << " at " << c.x; }

class Evaluates : public ExprTest, public ::testing::WithParamInterface<EvalCase> {};

// Only P1 is marked defined, with value 2.5. Every other slot of the zero-initialized defined
// array stays 0, so rows naming P0, P3, P5 or P7 expect the undefined-parameter message. For
// example, P1*X at 2 gives 5.
TEST_P(Evaluates, ValueOrMessage) {
    const EvalCase& c = GetParam();
    params[1] = 2.5;
    defined[1] = 1;
    CompiledExpression e = compile(c.text);
    // Compilation must succeed for every row, because the failures tested here are run-time ones.
    // If it does not succeed, the last compile message is shown.
    ASSERT_TRUE(e) << c.text << ": " << messages.last();
    // Both forms of evaluation give the same outcome.
    for (bool use_tree : {false, true}) {
        // Clearing the log on each pass keeps messages from the compiled-program pass from
        // counting against the tree-walk pass.
        messages.clear_log();
        // A sentinel that no row expects. A failing evaluation must leave it untouched, which the
        // failure branch checks.
        double result = -12345.0;
        // When use_tree is false, the compiled program runs through evaluate; when it is true, the
        // test helper walks the tree from root(). Both passes get the same context, so parameters
        // and the message log are shared.
        const bool ok = use_tree ? test_support::evaluate_tree(e.root(), c.x, result, context()) : evaluate(e, c.x, result, context());
        if (c.message) {
            EXPECT_FALSE(ok) << c.text << " at " << c.x;
            EXPECT_EQ(result, -12345.0) << "result written by a failing evaluation";
            // Exactly one message is expected, so a failure must not also log messages from later
            // operands or from the enclosing operation.
            EXPECT_EQ(log(), std::vector<std::string>{c.message}) << c.text << " at " << c.x;
        } else {
            ASSERT_TRUE(ok) << c.text << " at " << c.x << ": " << messages.last();
            // The tolerance is relative above magnitude 1 and absolute below it: an expected 1024
            // allows 1.024e-6, and an expected 0 allows 1e-9.
            EXPECT_NEAR(result, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text << " at " << c.x;
            EXPECT_TRUE(log().empty()) << c.text;
        }
    }
}

// X % 2 at -7.5 gives -1.5, so the remainder takes the dividend's sign. -X^2 at 3 gives 9, so the
// minus applies to X before the power. (X+1)*X-X/(X+1) at 1 is 2-0.5 = 1.5. Division and modulo
// fail on a zero divisor whether that zero is a literal, X itself, or a difference such as X-1 at
// 1.
INSTANTIATE_TEST_SUITE_P(Arithmetic, Evaluates, ::testing::Values(
    EvalCase{"X/X", 0, 0, "Attempted division by zero"}, EvalCase{"1/X", 0, 0, "Attempted division by zero"},
    EvalCase{"X/0", 3, 0, "Attempted division by zero"}, EvalCase{"(X+1)/X", 0, 0, "Attempted division by zero"},
    EvalCase{"X/(X-X)", 1, 0, "Attempted division by zero"}, EvalCase{"SIN(X)/(X-1)", 1, 0, "Attempted division by zero"},
    EvalCase{"X % (X-1)", 1, 0, "Modulo 0 attempted"}, EvalCase{"7 % X", 0, 0, "Modulo 0 attempted"},
    EvalCase{"X % 0", 7, 0, "Modulo 0 attempted"}, EvalCase{"X % 2", 7.5, 1.5, nullptr},
    EvalCase{"X % 2", -7.5, -1.5, nullptr}, EvalCase{"7.5 % X", 2, 1.5, nullptr},
    EvalCase{"X^2", -3, 9, nullptr}, EvalCase{"X^3", -2, -8, nullptr}, EvalCase{"2^X", 10, 1024, nullptr},
    EvalCase{"X^X", 3, 27, nullptr}, EvalCase{"(X+1)^(X-1)", 2, 3, nullptr}, EvalCase{"-X^2", 3, 9, nullptr},
    EvalCase{"10-X", 4, 6, nullptr}, EvalCase{"X-10", 4, -6, nullptr}, EvalCase{"12/X", 4, 3, nullptr},
    EvalCase{"(X+1)*X-X/(X+1)", 1, 1.5, nullptr}, EvalCase{"P1*X", 2, 5, nullptr},
    EvalCase{"P3*X", 2, 0, "Parameter P3 has not been defined"},
    EvalCase{"X+P0", 2, 0, "Parameter P0 has not been defined"}));

// COT at 0, pi/2 and pi yields 0 without failing, while CSC at 0 fails. FAC(-4.5) equals
// GAMMA(-3.5), about 0.27009. For T(X,0.5), 0.00001 is added to the order X: 2.99999 becomes order
// 3, giving 4*0.125-3*0.5 = -1, and -0.000001 becomes order 0, giving 1. CHEBY(2,3) is 2*9-1 = 17.
// At modulus sin(pi/2) = 1, EI1 with amplitude 2 fails with the EIC1 message, while amplitude 1
// gives atanh(sin 1).
INSTANTIATE_TEST_SUITE_P(Functions, Evaluates, ::testing::Values(
    EvalCase{"ACOS(X)", 1.0000001, 0, "ACOS argument not in range -1 to 1"}, EvalCase{"ACOS(X)", 1, 0, nullptr},
    EvalCase{"ASIN(X)", -2, 0, "ASIN argument not in range -1 to 1"}, EvalCase{"ASIN(X)", 1, kHalfPi, nullptr},
    EvalCase{"TAN(X)", kHalfPi, 0, "TAN function argument = PI/2"},
    EvalCase{"TAN(X)", -kHalfPi, std::tan(-kHalfPi), nullptr},
    EvalCase{"TAN(X)", 3 * kHalfPi, std::tan(3 * kHalfPi), nullptr},
    EvalCase{"COT(X)", 0, 0, nullptr}, EvalCase{"COT(X)", kHalfPi, 0, nullptr}, EvalCase{"COT(X)", kPi, 0, nullptr},
    EvalCase{"COT(X)", 1, 1 / std::tan(1.0), nullptr}, EvalCase{"CSC(X)", 0, 0, "CSC function is infinite"},
    EvalCase{"SEC(X)", 0, 1, nullptr}, EvalCase{"LOG(X)", 0, 0, "Attempt to take log of zero or negative"},
    EvalCase{"LN(X)", std::numbers::e, 1, nullptr}, EvalCase{"LOG10(X)", -1, 0, "Attempt to take log of zero or negative"},
    EvalCase{"SQRT(X)", -1, 0, "Attempt to take square root of negative number"},
    EvalCase{"SQRT(X)", 9, 3, nullptr}, EvalCase{"ABS(X)", -2, 2, nullptr}, EvalCase{"EXP(X)", 1, std::numbers::e, nullptr},
    EvalCase{"MAX(X,1)", 0.5, 1, nullptr}, EvalCase{"MIN(X,1)", 0.5, 0.5, nullptr},
    EvalCase{"STEP(1,X)", 0.5, 0, nullptr}, EvalCase{"STEP(1,X)", 1, 1, nullptr},
    EvalCase{"PULSE(0,X,1)", 0.5, 1, nullptr}, EvalCase{"PULSE(0,X,1)", 2, 0, nullptr},
    EvalCase{"GAMMA(X)", 0, 0, "Gamma function is infinite"}, EvalCase{"GAMMA(X)", -2, 0, "Gamma function is infinite"},
    EvalCase{"GAMMA(X)", -4.5, 0, "Gamma function argument out of range"},
    EvalCase{"GAMMA(X)", 171, 0, "Gamma function argument out of range"},
    EvalCase{"GAMMA(X)", -1.5, 2.3632718012073548, nullptr},
    EvalCase{"GAMMAI(X)", 171, 0, "Gammai function argument out of range"},
    EvalCase{"FAC(X)", 169.5, 0, "Factorial function argument out of range"},
    EvalCase{"FAC(X)", -5.5, 0, "Factorial function argument out of range"},
    EvalCase{"FAC(X)", -1, 0, "Factorial function is infinite"},
    EvalCase{"FAC(X)", -4.5, 0.27008820585226917, nullptr},
    EvalCase{"T(X,0.5)", -1, 0, "Arg 1 (order) negative for Chebyshev function"},
    EvalCase{"T(X,0.5)", -0.5, 0, "Arg 1 (order) negative for Chebyshev function"},
    EvalCase{"T(X,0.5)", -0.000001, 1, nullptr},
    EvalCase{"T(X,0.5)", 2.99999, -1, nullptr},  // the order is rounded up by 0.00001 at run time
    EvalCase{"CHEBY(2,X)", 3, 17, nullptr},
    EvalCase{"Y0(X)", 0, 0, "Argument to Y0 function is negative or zero"},
    EvalCase{"Y1(X)", -1, 0, "Argument to Y1 function is negative or zero"},
    EvalCase{"YN(2,X)", 0, 0, "Argument to YN function is negative or zero"},
    EvalCase{"BETAI(X,1,1)", 2, 0, "Invalid x value for BETAI function"},
    EvalCase{"BETAI(X,0,0)", -1, 0, "Invalid x value for BETAI function"},
    EvalCase{"BETAI(0.5,X,0)", 0, 0, "Invalid a argument for BETAI function"},
    EvalCase{"BETAI(0.5,1,X)", 0, 0, "Invalid b argument for BETAI function"},
    EvalCase{"BETAI(X,2,2)", 0.5, 0.5, nullptr},
    EvalCase{"GAMMALN(X)", 0, 0, "Invalid argument to gammln function"},
    EvalCase{"EI1(X,2)", kHalfPi, 0, "Invalid argument to EIC1 function"},
    EvalCase{"EI1(X,1)", kHalfPi, std::atanh(std::sin(1.0)), nullptr},
    EvalCase{"EIC1(X)", kHalfPi, 0, "Invalid argument to EIC1 function"},
    EvalCase{"EIC2(X)", kHalfPi, 1, nullptr}));

// Each row can fail in two ways and expects only the first failure reached. In (1/(X+1))%SQRT(X)
// at -1, the left division fails before the square root of -1 is tried. In BETAI(X,1,P7) at 2, the
// undefined P7 is reported ahead of the function's own check that x lies outside 0 to 1.
INSTANTIATE_TEST_SUITE_P(ErrorOrder, Evaluates, ::testing::Values(
    // Left operand, then right operand, then the operation itself.
    EvalCase{"LOG(X)/(X+1)", -1, 0, "Attempt to take log of zero or negative"},
    EvalCase{"SQRT(X)+1/(X+1)", -1, 0, "Attempt to take square root of negative number"},
    EvalCase{"(1/(X+1))%SQRT(X)", -1, 0, "Attempted division by zero"},
    EvalCase{"P5 % (X-X)", 1, 0, "Parameter P5 has not been defined"},
    // Arguments in order, then the function.
    EvalCase{"MAX(SQRT(X),LOG(X))", -1, 0, "Attempt to take square root of negative number"},
    EvalCase{"BETAI(X,LOG(X),P7)", -1, 0, "Attempt to take log of zero or negative"},
    EvalCase{"BETAI(X,1,P7)", 2, 0, "Parameter P7 has not been defined"}));

// Overflow, poles and domain errors reached through powers, EXP, COSH and plain products are not
// checked: evaluation succeeds, logs nothing and returns a non-finite value. X^P1 with P1 = 1/3 at
// -8 gives NaN rather than -2, because the exponent is not an integer.
TEST_F(ExprTest, UndefinedResultsComeFromTheLibraryWithoutEndingAnything) {
    struct Case {
        const char* text;
        double x;
    };
    for (const Case& c : {Case{"X^0.5", -1}, Case{"X^-1", 0}, Case{"EXP(X)", 1000}, Case{"COSH(X)", 1000},
                          Case{"X*X*X*X", 1e200}, Case{"NPD(X,0,0)", 1}, Case{"X^P1", -8}}) {
        // P1 = 1/3 is used only by the X^P1 case. The compile helper clears messages but not
        // parameters, so setting P1 on each pass only repeats the same value.
        params[1] = 1.0 / 3.0;
        defined[1] = 1;
        CompiledExpression e = compile(c.text);
        ASSERT_TRUE(e) << c.text;
        double result = 0;
        EXPECT_TRUE(eval(e, c.x, result)) << c.text;
        EXPECT_FALSE(std::isfinite(result)) << c.text;
        EXPECT_TRUE(log().empty());
    }
}

// Results must match the standard library's cylindrical Bessel and Neumann functions to within
// 1e-12. JN(X,2) at 4.9 matches order 4, so this fractional order is cut to its integer part.
TEST_F(ExprTest, BesselFunctionsMatchTheLibrary) {
    struct Case {
        const char* text;
        double x;
        double expected;
    };
    for (const Case& c : {Case{"J0(X)", 2.5, std::cyl_bessel_j(0.0, 2.5)}, Case{"J1(X)", 7, std::cyl_bessel_j(1.0, 7.0)},
                          Case{"JN(3,X)", 4.2, std::cyl_bessel_j(3.0, 4.2)}, Case{"JN(X,2)", 4.9, std::cyl_bessel_j(4.0, 2.0)},
                          Case{"Y0(X)", 0.3, std::cyl_neumann(0.0, 0.3)}, Case{"Y1(X)", 9, std::cyl_neumann(1.0, 9.0)},
                          Case{"YN(5,X)", 6.5, std::cyl_neumann(5.0, 6.5)}}) {
        CompiledExpression e = compile(c.text);
        ASSERT_TRUE(e) << c.text;
        double result = 0;
        ASSERT_TRUE(eval(e, c.x, result)) << c.text;
        EXPECT_NEAR(result, c.expected, 1e-12) << c.text;
    }
}

// A default CompiledExpression fails without writing the result, which stays at 7. A default
// EvaluationContext has no parameter arrays and no message log. Evaluation still fails, with
// nowhere to report the failure, both for a zero divisor and for a reference to P2.
TEST_F(ExprTest, NullExpressionAndMissingContextFailSilently) {
    CompiledExpression none;
    double result = 7;
    EXPECT_FALSE(eval(none, 1, result));
    EXPECT_EQ(result, 7);
    CompiledExpression e = compile("1/X");
    ASSERT_TRUE(e);
    EXPECT_FALSE(evaluate(e, 0, result, EvaluationContext{}));
    CompiledExpression p = compile("P2");
    EXPECT_FALSE(evaluate(p, 0, result, EvaluationContext{}));
}

// Each text is compiled once and then evaluated both ways at seven X values. This covers a
// constant on either side, a subexpression on either side, unary minus, one- and multi-argument
// functions, and parameters.
TEST_F(ExprTest, ProgramAgreesWithTreeWalkBitForBit) {
    // Every shape the program flattens specially, against the plain walk.
    const char* texts[] = {
        "EXP(-.2*X)*COS(X)", "SIN(X)+SIN(3*X)/3+SIN(5*X)/5+SIN(7*X)/7", "2*X^3+50*X^2+100*X+5000",
        "1/SQRT(1+(X/2000)^4)", "X+1", "X-1", "X*3", "X/3", "X^2", "X^3", "X^2.5", "X%3", "1+X", "1-X", "3*X",
        "3/X", "3^X", "3%X", "(X+1)+X", "(X+1)-X", "(X+1)*X", "(X+1)/X", "X+(X+1)", "X-(X+1)", "X*(X+1)",
        "X/(X+1)", "X^(X+1)", "X%(X+1)", "(X+1)^2", "(X+1)^3", "(X+1)^0.5", "(X+1)%2", "2-(X+1)", "2/(X+1)",
        "2^(X+1)", "2%(X+1)", "(X+1)+(X-1)", "(X+1)-(X-1)", "(X+1)*(X-1)", "(X+1)/(X-1)", "(X+1)^(X-1)",
        "(X+1)%(X-1)", "-X", "-(X+1)", "ABS(X-2)", "SQRT(X+5)", "MAX(X,2)", "BETAI(0.3,X+1,2)", "P1*X+P1",
        "T(3,X)", "NPD(X,1,2)", "EI2(0.4,X)", "ERF(X)", "PAREA(X)", "GAMMA(X+0.5)",
        "((((X+1)*(X+2))+((X+3)*(X+4)))*(((X+5)*(X+6))+((X+7)*(X+8))))"};
    // P1 is defined so that P1*X+P1 succeeds. No other parameter appears in the texts.
    params[1] = 0.75;
    defined[1] = 1;
    for (const char* text : texts) {
        CompiledExpression e = compile(text);
        ASSERT_TRUE(e) << text;
        // Requiring a program ensures that, for each text, a compiled form exists to compare
        // against the tree.
        ASSERT_NE(e.program(), nullptr) << text;
        // These X values hit zero divisors, such as 3/X at 0, (X+1)/(X-1) at 1 and 2/(X+1) at -1,
        // and negative roots. So failures and their messages must agree as well as values.
        for (double x : {-3.5, -1.0, 0.0, 0.25, 1.0, 2.0, 7.0}) {
            messages.clear_log();
            double fast = 0, slow = 0;
            const bool fast_ok = evaluate(e, x, fast, context());
            const auto fast_log = log();
            messages.clear_log();
            const bool slow_ok = test_support::evaluate_tree(e.root(), x, slow, context());
            EXPECT_EQ(fast_ok, slow_ok) << text << " at " << x;
            EXPECT_EQ(fast_log, log()) << text << " at " << x;
            if (fast_ok && slow_ok) {
                // memcmp compares bit patterns, so +0 against -0, or two results one ulp apart,
                // count as different. Any two NaNs are accepted, because their bits may differ.
                EXPECT_TRUE(std::memcmp(&fast, &slow, sizeof fast) == 0 || (std::isnan(fast) && std::isnan(slow)))
                    << text << " at " << x << ": " << fast << " vs " << slow;
            }
        }
    }
}

}  // namespace
}  // namespace kelvorin::expr::testing
