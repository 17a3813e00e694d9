// The built-in function table: order, codes, argument counts, help lines,
// and the rows where folding and the run time differ on purpose.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "expr/builtin_functions.h"
#include "expr_fixture.h"

namespace kelvorin::expr {
namespace {

TEST(BuiltinTable, FortySixNamesInOrderCoveringEveryCode) {
    const auto table = builtin_functions();
    // The table holds 46 entries over 44 distinct codes, 1 through 44. Names are strictly
    // ascending and at most 7 characters long.
    ASSERT_EQ(table.size(), 46u);
    std::set<int> codes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(table[i - 1].name, table[i].name);
        }
        EXPECT_LE(table[i].name.size(), 7u);
        codes.insert(static_cast<int>(table[i].code));
        EXPECT_EQ(builtin_arg_count(static_cast<int>(table[i].code)), table[i].arg_count);
    }
    // Forty-six names over forty-four codes leave exactly two shared codes: the LN/LOG and CHEBY/T
    // aliases checked below.
    EXPECT_EQ(codes.size(), 44u);
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), 44);
    EXPECT_EQ(find_builtin("LN")->code, find_builtin("LOG")->code);
    EXPECT_EQ(find_builtin("CHEBY")->code, find_builtin("T")->code);
    EXPECT_EQ(find_builtin("BETAI")->arg_count, 3);
    EXPECT_EQ(find_builtin("GAMMALN")->code, BuiltinFunction::Gammaln);
    // Lookup needs the whole name in upper case: neither the prefix "SI" nor lower-case "sin" is
    // found.
    EXPECT_EQ(find_builtin("SI"), nullptr);
    EXPECT_EQ(find_builtin("sin"), nullptr);
    // builtin_arg_count gives 0 for codes outside 1..44.
    EXPECT_EQ(builtin_arg_count(0), 0);
    EXPECT_EQ(builtin_arg_count(45), 0);
}

TEST(BuiltinTable, FortyFourHelpLines) {
    const auto lines = builtin_help_lines();
    // There is one help line per code, not per name, each in the form "NAME(args) -- text".
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines.front(), "ABS(x) -- Absolute value.");
    EXPECT_EQ(lines[10], "EI1(alpha,phi) -- Elliptic kind 1.");
    EXPECT_EQ(lines.back(), "YN(n,x) -- Bessel kind 2, order n.");
    for (std::string_view line : lines) EXPECT_NE(line.find(" -- "), std::string_view::npos) << line;
}

// The same call folded from constants and computed at run time from X.
struct SidesCase {
    const char* folded;       // with the constant written in
    const char* at_run_time;  // with X in its place
    double x;
    const char* fold_message;  // null: folds to a value
    const char* run_message;   // null: gives a value
};

class FoldAndRunTime : public testing::ExprTest {};

TEST_F(FoldAndRunTime, EachSideKeepsItsOwnChecks) {
    // The sides disagree in both directions. ACOS, ASIN and TAN fold without a check but fail at
    // run time. FAC(-4.5) is refused when folded yet gives a finite value at run time. FAC(169.5)
    // folds but fails at run time. Y0 and GAMMAI fail on both sides with different wording.
    const SidesCase cases[] = {
        {"ACOS(2)", "ACOS(X)", 2, nullptr, "ACOS argument not in range -1 to 1"},
        {"ASIN(-2)", "ASIN(X)", -2, nullptr, "ASIN argument not in range -1 to 1"},
        {"TAN(1.5707963267948966)", "TAN(X)", 1.5707963267948966, nullptr, "TAN function argument = PI/2"},
        {"FAC(-4.5)", "FAC(X)", -4.5, "Factorial function argument out of range", nullptr},
        {"FAC(169.5)", "FAC(X)", 169.5, nullptr, "Factorial function argument out of range"},
        {"Y0(0)", "Y0(X)", 0, "Argument to Bessel function is negative or zero", "Argument to Y0 function is negative or zero"},
        {"GAMMAI(-5)", "GAMMAI(X)", -5, "Gamma function argument out of range", "Gammai function argument out of range"},
    };
    for (const SidesCase& c : cases) {
        CompiledExpression folded = compile(c.folded);
        // A refused fold yields a false expression with exactly that one message. A null
        // fold_message only requires a constant, which may be non-finite, as with ACOS(2).
        if (c.fold_message) {
            EXPECT_FALSE(folded) << c.folded;
            EXPECT_EQ(log(), std::vector<std::string>{c.fold_message}) << c.folded;
        } else {
            EXPECT_TRUE(folded.is_constant()) << c.folded << ": " << messages.last();
        }
        CompiledExpression at_run_time = compile(c.at_run_time);
        ASSERT_TRUE(at_run_time) << c.at_run_time;
        double value = 0.0;
        const bool ok = eval(at_run_time, c.x, value);
        if (c.run_message) {
            EXPECT_FALSE(ok) << c.at_run_time << " at " << c.x;
            EXPECT_EQ(log(), std::vector<std::string>{c.run_message}) << c.at_run_time;
        } else {
            EXPECT_TRUE(ok && std::isfinite(value)) << c.at_run_time << " at " << c.x << ": " << messages.last();
        }
    }
    // The Chebyshev order: folding truncates it, the run time rounds it up by 0.00001 first.
    EXPECT_DOUBLE_EQ(compile("T(2.99999,0.5)").constant_value(), -0.5);
    double value = 0.0;
    // The run time turns order 2.99999 into 3, giving T3(0.5) = 4·0.125 − 3·0.5 = −1. Folding
    // truncates it to 2, giving T2(0.5) = 2·0.25 − 1 = −0.5.
    ASSERT_TRUE(eval(compile("T(2.99999,X)"), 0.5, value));
    EXPECT_DOUBLE_EQ(value, -1.0);
}

}  // namespace
}  // namespace kelvorin::expr
