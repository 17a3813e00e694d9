// The tokenizer and the compiler with constant folding: text to folded
// value, text to message, the text written back, scan_position, limits.
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "expr/builtin_functions.h"
#include "expr/compile_errors.h"
#include "expr_fixture.h"

namespace kelvorin::expr::testing {
namespace {

using CompilerTest = ExprTest;

struct FoldCase {
    const char* text;
    double value;
    double tolerance = 1e-12;  // relative
};

// Test names show the expression text.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.text; }

class FoldsTo : public ExprTest, public ::testing::WithParamInterface<FoldCase> {};

// A folded case must compile to a constant and leave the message log empty.
TEST_P(FoldsTo, Value) {
    const FoldCase& c = GetParam();
    CompiledExpression e = compile(c.text);
    ASSERT_TRUE(e) << c.text << " -> " << messages.last();
    ASSERT_TRUE(e.is_constant()) << c.text;
    // Infinite expectations are compared exactly, because a tolerance test on inf − inf would meet
    // NaN.
    if (std::isinf(c.value)) {
        EXPECT_EQ(e.constant_value(), c.value) << c.text;
    } else {
        // The tolerance is scaled by max(1, |value|), so values below 1 get an absolute bound. For
        // GAMMA(5) at 5e-8 the bound is ±24·5e-8 = ±1.2e-6.
        EXPECT_NEAR(e.constant_value(), c.value, c.tolerance * std::max(1.0, std::fabs(c.value))) << c.text;
    }
    EXPECT_TRUE(log().empty()) << c.text << ": " << log().front();
}

constexpr double kPi = std::numbers::pi;
// Positive infinity under IEEE doubles.
constexpr double kInf = HUGE_VAL;

// E and D both mark the exponent in either case. Blanks inside a number are skipped ("1 000", "1 .
// 5 e 2"). An empty exponent ("2E") adds nothing, and a lone "." reads as 0. Wrapping round 16
// bits would turn 65536 into exponent 0 and make 1E65536 equal 1.
INSTANTIATE_TEST_SUITE_P(Numbers, FoldsTo, ::testing::Values(
    FoldCase{"1.5E4", 15000}, FoldCase{"1.5e4", 15000}, FoldCase{"1.5D4", 15000},
    FoldCase{"1.5E-3", 0.0015}, FoldCase{"1.5E+3", 1500}, FoldCase{"2E", 2}, FoldCase{".0003", 0.0003},
    FoldCase{".5", 0.5}, FoldCase{".", 0}, FoldCase{"1 000", 1000}, FoldCase{"1 . 5 e 2", 150},
    FoldCase{"  \t42", 42}, FoldCase{"PI", kPi}, FoldCase{"E", std::numbers::e},
    // The exponent saturates at 32767 instead of wrapping round 16 bits.
    FoldCase{"1E65536", kInf}, FoldCase{"1E99999", kInf}, FoldCase{"1E-99999", 0}, FoldCase{"0E99999", 0},
    FoldCase{"1E308", 1e308}));

// ^ is right-associative: 2^3^2 = 2^9 = 512. A leading minus binds before the power, so -2^2 = 4.
// A single minus may follow a binary operator. The % cases give 7.5 % 2 = 1 and -7 % 3 = -1. The
// clamped case is 2147483647 = 3·715827882 + 1. ** is a power even with a blank between the stars.
INSTANTIATE_TEST_SUITE_P(Operators, FoldsTo, ::testing::Values(
    FoldCase{"2+3*4", 14}, FoldCase{"2^3^2", 512}, FoldCase{"(2^3)^2", 64}, FoldCase{"-2^2", 4},
    FoldCase{"2^-1", 0.5}, FoldCase{"2*-3", -6}, FoldCase{"2--3", 5}, FoldCase{"+2", 2}, FoldCase{"10-4-3", 3},
    FoldCase{"64/4/2", 8}, FoldCase{"7 % 3", 1}, FoldCase{"-7 % 3", -1}, FoldCase{"7.5 % 2", 1},
    FoldCase{"7 % -3", 1}, FoldCase{"1E20 % 3", 1} /* clamped to 2147483647 */, FoldCase{"-1E20 % -1", 0}, FoldCase{"3 ** 2", 9}, FoldCase{"3 * * 2", 9}, FoldCase{"3^2", 9},
    FoldCase{"2PI", 2 * kPi}, FoldCase{"3 PI", 3 * kPi}));

// Lower-case names and blanks inside names are accepted. A leading empty argument is skipped in
// MAX(,1,2), and "1 (2)" counts as two arguments. COT folds to 0 at 0 and at PI rather than
// failing.
INSTANTIATE_TEST_SUITE_P(Functions, FoldsTo, ::testing::Values(
    FoldCase{"sin(0)+cos(0)", 1}, FoldCase{"S I N(PI/2)", 1}, FoldCase{"MAX(1,2)", 2}, FoldCase{"MAX(,1,2)", 2},
    FoldCase{"MAX(1 (2))", 2}, FoldCase{"MIN(1,2)", 1}, FoldCase{"STEP(1,2)", 1}, FoldCase{"STEP(2,1)", 0},
    FoldCase{"PULSE(1,2,3)", 1}, FoldCase{"PULSE(1,4,3)", 0}, FoldCase{"DEG(PI)", 180},
    FoldCase{"RAD(180)", 180 * 0.0174532925199433}, FoldCase{"HAV(PI)", 1}, FoldCase{"COT(0)", 0},
    FoldCase{"COT(PI)", 0}, FoldCase{"COT(1)", 1 / std::tan(1.0)}, FoldCase{"SEC(0)", 1},
    FoldCase{"CSC(PI/2)", 1}, FoldCase{"LN(E)", 1}, FoldCase{"LOG10(1000)", 3}, FoldCase{"SQRT(16)", 4},
    FoldCase{"ABS(-3)", 3}, FoldCase{"NORMAL(0)", 0.39894228034270457},
    FoldCase{"GAMMA(5)", 24, 5e-8}, FoldCase{"FAC(5)", 120, 5e-8}, FoldCase{"GAMMAI(0)", 0},
    FoldCase{"GAMMA(-0.5)", -2 * std::sqrt(kPi)}, FoldCase{"GAMMALN(1)", 0, 1e-10},
    FoldCase{"GAMMALNX(1)", 0, 1e-10},  // names keep their first 7 characters
    FoldCase{"J0(0)", 1}, FoldCase{"JN(2,1.5)", std::cyl_bessel_j(2.0, 1.5)},
    FoldCase{"YN(1,2)", std::cyl_neumann(1.0, 2.0)}, FoldCase{"JN(1E9,1)", 0} /* order clamped to 32767 */,
    FoldCase{"T(3,0.5)", -1}, FoldCase{"CHEBY(4,1)", 1},
    FoldCase{"T(2.99999,0.5)", -0.5},  // folding truncates the order without rounding up
    FoldCase{"NPD(0,0,1)", 0.3989422804014327}, FoldCase{"EIC2(0)", kPi / 2},
    FoldCase{"EI1(0.5,PI)", 2 * std::comp_ellint_1(std::sin(0.5))}));

// Texts that fail, with the one message shown.
struct FailCase {
    const char* text;
    const char* message;
};

// Makes gtest show the expression text for each parameter.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.text; }

class FailsWith : public ExprTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailsWith, OneMessage) {
    const FailCase& c = GetParam();
    CompiledExpression e = compile(c.text);
    EXPECT_FALSE(e) << c.text;
    // Each failing text must leave exactly one message, not one per problem found.
    ASSERT_EQ(log().size(), 1u) << c.text;
    EXPECT_EQ(log().front(), c.message) << c.text;
}

// After a digit, E or D is taken as an exponent, so "2EXP" leaves "XP" as the function name and
// "2DEG" leaves "EG". E is a constant, not a function. A name's message shows only its first 7
// characters, as with ABCDEFG.
INSTANTIATE_TEST_SUITE_P(Tokens, FailsWith, ::testing::Values(
    FailCase{"1.2.3", "Invalid number"}, FailCase{"2EXP(X)", "Unrecognized function name: 'XP'"},
    FailCase{"2DEG(X)", "Unrecognized function name: 'EG'"}, FailCase{"X2", "Invalid word or variable name: 'X2'"},
    FailCase{"P10", "Invalid word or variable name: 'P10'"}, FailCase{"E(1)", "Unrecognized function name: 'E'"},
    FailCase{"SIN(X)+COS(T)", "Mixed independent variables"}, FailCase{"X=1", "Invalid item in expression: '='"},
    FailCase{"FOO(1)", "Unrecognized function name: 'FOO'"}, FailCase{"X#", "Invalid item in expression: '#'"},
    FailCase{"ABCDEFGHIJ", "Invalid word or variable name: 'ABCDEFG'"}));

// A blank inside an argument list separates arguments, yet "2(X)" and "(X)Y" are refused. Empty
// middle and trailing arguments fail, although a leading one is allowed. A double unary minus
// fails even though "2--3" folds.
INSTANTIATE_TEST_SUITE_P(Grammar, FailsWith, ::testing::Values(
    FailCase{"--2", "Invalid expression"}, FailCase{"2^--1", "Invalid expression"},
    FailCase{"SIN(X", "Missing right parenthesis"}, FailCase{"(X+1", "Missing right parenthesis"},
    FailCase{"(X+1,", "Missing right parenthesis"}, FailCase{"X+1)", "Invalid expression"},
    FailCase{"MAX(1)", "Wrong number of arguments"}, FailCase{"SIN(1,2)", "Wrong number of arguments"},
    FailCase{"SIN()", "Wrong number of arguments"}, FailCase{"MAX(1,,2)", "Invalid expression"},
    FailCase{"MAX(1,2,)", "Invalid expression"}, FailCase{"2(X)", "Invalid expression"},
    FailCase{"(X)Y", "Invalid expression"}, FailCase{"*", "Invalid expression"}, FailCase{"()", "Invalid expression"}));

// 5 % 0.5 divides by zero, which matches 7.5 % 2 = 1 above. GAMMA(-4.5) is out of range, whereas
// GAMMA(-0.5) folds in the Functions suite.
INSTANTIATE_TEST_SUITE_P(Folding, FailsWith, ::testing::Values(
    FailCase{"7 % 0", "Attempt to divide by zero"}, FailCase{"5 % 0.5", "Attempt to divide by zero"},
    FailCase{"1/0", "Attempt to divide by zero"}, FailCase{"SQRT(-1)", "Square root of negative number"},
    FailCase{"LOG(0)", "Log of zero or negative value"}, FailCase{"LOG10(-1)", "Log of zero or negative value"},
    FailCase{"SQRT(-1)+LOG(0)", "Log of zero or negative value"},  // the error found last
    FailCase{"1/0)", "Attempt to divide by zero"},  // folding runs after the trailing-text error
    FailCase{"GAMMA(0)", "Gamma function is infinite"}, FailCase{"GAMMA(171)", "Gamma function argument out of range"},
    FailCase{"GAMMA(-4.5)", "Gamma function argument out of range"},
    FailCase{"GAMMAI(-5)", "Gamma function argument out of range"},
    FailCase{"FAC(-5)", "Factorial function argument out of range"},
    FailCase{"FAC(171)", "Factorial function argument out of range"},
    FailCase{"Y0(0)", "Argument to Bessel function is negative or zero"},
    FailCase{"Y1(-1)", "Argument to Bessel function is negative or zero"},
    FailCase{"YN(2,0)", "Argument to Bessel function is negative or zero"},
    FailCase{"CSC(0)", "CSC function is infinite"},
    // The integer poles give exactly 0 for 1/Gamma, so they are reported as infinite.
    FailCase{"GAMMA(-1)", "Gamma function is infinite"}, FailCase{"GAMMA(-4)", "Gamma function is infinite"},
    FailCase{"FAC(-1)", "Factorial function is infinite"}, FailCase{"FAC(-4)", "Factorial function is infinite"},
    // Folding refuses a negative Chebyshev order with the evaluator's message.
    FailCase{"T(-1,0.5)", "Arg 1 (order) negative for Chebyshev function"},
    FailCase{"CHEBY(-0.5,0.5)", "Arg 1 (order) negative for Chebyshev function"},
    // Nothing follows a message shown with details.
    FailCase{"1/0=", "Invalid item in expression: '='"}));

// Messages of folding are shown as folding meets them, in order, and the
// compilation's own error follows them when it fails.
TEST_F(CompilerTest, FoldingMessagesAreShownWhenFoldingMeetsThem) {
    struct Case {
        const char* text;
        bool compiles;
        std::vector<std::string> messages;
    };
    // Divide by zero and square root of a negative number are compilation errors shown last, even
    // when met first as in GAMMALN(1/0). The BETAI and gammln warnings are shown when met, and on
    // their own, as in the fourth case, they leave the expression compiled.
    const Case cases[] = {
        {"GAMMALN(1/0)", false, {"Invalid argument to gammln function", "Attempt to divide by zero"}},
        {"GAMMALN(0)+1/0", false, {"Invalid argument to gammln function", "Attempt to divide by zero"}},
        {"BETAI(2,1,1)+SQRT(-1)", false, {"Invalid x value for BETAI function", "Square root of negative number"}},
        {"BETAI(2,1,1)+GAMMALN(0)", true, {"Invalid x value for BETAI function", "Invalid argument to gammln function"}},
        // Parsing comes before folding: its message is shown first.
        {"GAMMALN(0)+FOO(1)", false, {"Unrecognized function name: 'FOO'", "Invalid argument to gammln function"}},
    };
    for (const Case& c : cases) {
        CompiledExpression e = compile(c.text);
        EXPECT_EQ(static_cast<bool>(e), c.compiles) << c.text;
        EXPECT_EQ(log(), c.messages) << c.text;
    }
}

// An elliptic integral whose routine fails shows the routine's message, and
// the expression still compiles with the value it delivered (0).
TEST_F(CompilerTest, FailedEllipticIntegralsStillFold) {
    struct Case {
        const char* text;
        const char* message;
    };
    // EI1 whose first argument is PI/2 reports the EIC1 message. (-1)^0.5 supplies a NaN argument
    // to the others.
    for (const Case& c : {Case{"EIC1(PI/2)", "Invalid argument to EIC1 function"},
                          Case{"EI1(PI/2,2)", "Invalid argument to EIC1 function"},
                          Case{"EIC2((-1)^0.5)", "Invalid argument to EIC2 function"},
                          Case{"EI1((-1)^0.5,1)", "Invalid first argument to EI1 function"},
                          Case{"EI2((-1)^0.5,1)", "Invalid first argument to EI2 function"}}) {
        CompiledExpression e = compile(c.text);
        ASSERT_TRUE(e) << c.text;
        EXPECT_TRUE(e.is_constant()) << c.text;
        EXPECT_EQ(e.constant_value(), 0.0) << c.text;
        EXPECT_EQ(log(), std::vector<std::string>{c.message}) << c.text;
    }
    // With X added the tree stays non-constant, yet the warning from the folded subtree is still
    // shown once.
    CompiledExpression plus_x = compile("EIC1(PI/2)+X");
    ASSERT_TRUE(plus_x);
    EXPECT_FALSE(plus_x.is_constant());
    EXPECT_EQ(log(), std::vector<std::string>{"Invalid argument to EIC1 function"});
}

TEST_F(CompilerTest, ValueRoutineWarningsStillCompile) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each warning leaves a constant 0 and exactly one message.
    for (const Case& c : {Case{"BETAI(2,1,1)", "Invalid x value for BETAI function"},
                          Case{"BETAI(0.5,0,1)", "Invalid a argument for BETAI function"},
                          Case{"BETAI(0.5,1,-1)", "Invalid b argument for BETAI function"},
                          Case{"GAMMALN(0)", "Invalid argument to gammln function"}}) {
        CompiledExpression e = compile(c.text);
        ASSERT_TRUE(e) << c.text;
        EXPECT_TRUE(e.is_constant());
        EXPECT_EQ(e.constant_value(), 0.0);
        ASSERT_EQ(log().size(), 1u) << c.text;
        EXPECT_EQ(log().front(), c.message);
    }
}

TEST_F(CompilerTest, LibraryFunctionsOutsideTheirDomainFoldToTheLibraryValue) {
    // No compile-time check: the math library's NaN or infinity is the value.
    for (const char* text : {"ACOS(2)", "ASIN(-2)", "(-1)^0.5", "0^-1", "EXP(1000)", "NPD(1,0,0)"}) {
        // Each of these texts folds to a non-finite value without any message: 0^-1 and EXP(1000)
        // overflow, and the others are outside their domain.
        CompiledExpression e = compile(text);
        ASSERT_TRUE(e) << text;
        EXPECT_TRUE(e.is_constant());
        EXPECT_FALSE(std::isfinite(e.constant_value())) << text;
        EXPECT_TRUE(log().empty()) << text;
    }
}

TEST_F(CompilerTest, BlankTextGivesNothingAndNoMessage) {
    for (const char* text : {"", "   ", " \t "}) {
        EXPECT_FALSE(compile(text)) << '"' << text << '"';
        EXPECT_TRUE(log().empty());
        // Blank text also leaves the independent variable at none.
        EXPECT_EQ(compiler.independent_variable(), kNoVariable);
    }
}

// The text is rewritten in place without changing its length. A letter becomes upper case, and
// implicit multiplication writes '*' over a character already consumed.
TEST_F(CompilerTest, UpperCasesTheTextAndWritesImplicitMultiplication) {
    ASSERT_TRUE(compile("x^2+sin(x)"));
    EXPECT_EQ(buffer, "X^2+SIN(X)");
    // The '*' replaces the 2 itself, so the number no longer appears in the buffer.
    ASSERT_TRUE(compile("  2x"));
    EXPECT_EQ(buffer, "  *X");  // over the number's last character
    ASSERT_TRUE(compile("2 x"));
    EXPECT_EQ(buffer, "2*X");  // over the blank
    ASSERT_TRUE(compile("1.5e3 sin(x)"));
    EXPECT_EQ(buffer, "1.5E3*SIN(X)");
}

// All three spellings build the same Multiply node with the constant 2 on the left and the
// variable on the right.
TEST_F(CompilerTest, ImplicitMultiplicationBuildsTheSameTree) {
    for (const char* text : {"2X", "2 X", "2*X"}) {
        CompiledExpression e = compile(text);
        ASSERT_TRUE(e) << text;
        const ExpressionNode* root = e.root();
        ASSERT_EQ(root->kind, NodeKind::Multiply) << text;
        EXPECT_EQ(root->left->kind, NodeKind::Constant);
        EXPECT_EQ(root->left->value, 2.0);
        EXPECT_EQ(root->right->kind, NodeKind::Variable);
    }
}

// Folding replaces only subtrees made entirely of constants. Parameters stay as Parameter nodes
// carrying their number, and call arguments are folded one by one.
TEST_F(CompilerTest, FoldsOnlyConstantSubtrees) {
    CompiledExpression sum = compile("X + 2*3");
    ASSERT_TRUE(sum);
    ASSERT_EQ(sum.root()->kind, NodeKind::Add);
    EXPECT_EQ(sum.root()->left->kind, NodeKind::Variable);
    ASSERT_EQ(sum.root()->right->kind, NodeKind::Constant);
    EXPECT_EQ(sum.root()->right->value, 6.0);

    CompiledExpression param = compile("P1*2");
    ASSERT_TRUE(param);
    ASSERT_EQ(param.root()->kind, NodeKind::Multiply);
    EXPECT_EQ(param.root()->left->kind, NodeKind::Parameter);
    EXPECT_EQ(param.root()->left->subcode, 1);

    CompiledExpression call = compile("MAX(X,2+3)");
    ASSERT_TRUE(call);
    ASSERT_EQ(call.root()->kind, NodeKind::Call);
    EXPECT_EQ(call.root()->subcode, static_cast<int>(BuiltinFunction::Max));
    EXPECT_EQ(call.root()->first_arg->next_arg->value, 5.0);
    EXPECT_EQ(std::string(call.root()->name), "MAX");

    // Failures that depend on X compile and are left to evaluation.
    EXPECT_TRUE(compile("X/0"));  // the division fails at run time
    EXPECT_TRUE(compile("SQRT(-X)"));
}

TEST_F(CompilerTest, ReportsTheIndependentVariable) {
    struct Case {
        const char* text;
        int variable;
    };
    // In T(2,X) the T is the Chebyshev call, so the variable is X. Parameters and named constants
    // leave it at none.
    for (const Case& c : {Case{"5", kNoVariable}, Case{"SIN(X)", kVariableX}, Case{"A*A", kVariableA},
                          Case{"T", kVariableT}, Case{"T(2,X)", kVariableX}, Case{"P1+PI", kNoVariable}}) {
        ASSERT_TRUE(compile(c.text)) << c.text;
        EXPECT_EQ(compiler.independent_variable(), c.variable) << c.text;
    }
}

TEST_F(CompilerTest, ConstantArgumentLeavesScanPositionAfterTheComma) {
    // With false the compiler stops at a top-level comma and scan_position points just past it.
    // The next compile can start there, which is how "0,6*pi" yields 0 and then 6π.
    CompiledExpression first = compile("0,6*pi", false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.constant_value(), 0.0);
    char* rest = compiler.scan_position();
    EXPECT_EQ(rest, buffer.data() + 2);
    EXPECT_EQ(*rest, '6');
    CompiledExpression second = compiler.compile_expression(rest, false);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second.constant_value(), 6 * kPi);

    // The blank after the comma is kept, and text without a comma leaves the scan at its
    // terminator.
    ASSERT_TRUE(compile("1 + 2 , 3", false));
    EXPECT_STREQ(compiler.scan_position(), " 3");
    ASSERT_TRUE(compile("5", false));
    EXPECT_EQ(*compiler.scan_position(), '\0');
    // With the whole text, trailing text is an error.
    EXPECT_FALSE(compile("0,6", true));
    EXPECT_EQ(messages.last(), "Invalid expression");
}

// Scan position, independent variable and message log belong to each compiler, so one compiler's
// work never shows in the other.
TEST_F(CompilerTest, TwoCompilersKeepTheirOwnState) {
    MessageLog other_messages;
    ExpressionCompiler other(other_messages);
    std::string text_a = "1,2";
    std::string text_b = "SIN(A)";
    ASSERT_TRUE(compiler.compile_expression(text_a.data(), false));
    ASSERT_TRUE(other.compile_expression(text_b.data(), true));
    EXPECT_EQ(compiler.scan_position(), text_a.data() + 2);
    EXPECT_EQ(compiler.independent_variable(), kNoVariable);
    EXPECT_EQ(other.independent_variable(), kVariableA);
    std::string bad = "FOO(1)";
    EXPECT_FALSE(other.compile_expression(bad.data(), true));
    EXPECT_EQ(other_messages.last(), "Unrecognized function name: 'FOO'");
    EXPECT_TRUE(messages.log().empty());
}

// Nesting of 300 and a 901-term sum compile, while nesting of 600 and 1201-term sums or power
// chains fail. The tests do not pin the exact limits between those sizes.
TEST_F(CompilerTest, NestingAndDepthLimits) {
    // Far deeper than a command line allows still compiles...
    const std::string deep = std::string(300, '(') + "X" + std::string(300, ')');
    EXPECT_TRUE(compile(deep));
    std::string long_sum = "X";
    for (int i = 0; i < 900; ++i) long_sum += "+X";
    EXPECT_TRUE(compile(long_sum));
    // ...and beyond the limits the text is refused with one message.
    const std::string too_deep = std::string(600, '(') + "X" + std::string(600, ')');
    EXPECT_FALSE(compile(too_deep));
    EXPECT_EQ(log(), std::vector<std::string>{"Invalid expression"});
    std::string too_long_sum = "X";
    for (int i = 0; i < 1200; ++i) too_long_sum += "+X";
    EXPECT_FALSE(compile(too_long_sum));
    EXPECT_EQ(log(), std::vector<std::string>{"Invalid expression"});
    std::string power_chain = "X";
    for (int i = 0; i < 1200; ++i) power_chain += "^X";
    EXPECT_FALSE(compile(power_chain));
    EXPECT_EQ(log(), std::vector<std::string>{"Invalid expression"});
}

TEST_F(CompilerTest, RunningOutOfNodesFailsCleanly) {
    // A limit of 4 nodes is too small for either text, and each failure gives one message. Raising
    // it to 100 lets the same text compile, so the limit is not fixed when the compiler is built.
    compiler.set_node_limit(4);
    EXPECT_FALSE(compile("1+2+3+X"));
    EXPECT_EQ(log(), std::vector<std::string>{"Invalid expression"});
    EXPECT_FALSE(compile("SIN(X)+COS(X)"));
    EXPECT_EQ(log().size(), 1u);
    compiler.set_node_limit(100);
    EXPECT_TRUE(compile("1+2+3+X"));
}

// report_compile_error shows the table text for a code, but AlreadyShown adds nothing to the log.
TEST_F(CompilerTest, ReportCompileErrorShowsTheTableText) {
    compiler.report_compile_error(static_cast<int>(CompileError::GammaRange));
    EXPECT_EQ(messages.last(), "Gamma function argument out of range");
    messages.clear_log();
    compiler.report_compile_error(static_cast<int>(CompileError::AlreadyShown));
    EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace kelvorin::expr::testing
