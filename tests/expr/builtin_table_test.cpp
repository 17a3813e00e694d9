// The built-in function table: order, codes, argument counts, help lines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "expr/builtin_functions.h"

namespace kelvorin::expr {
namespace {

TEST(BuiltinTable, FortySixNamesInOrderCoveringEveryCode) {
    const auto table = builtin_functions();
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
    EXPECT_EQ(codes.size(), 44u);
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), 44);
    EXPECT_EQ(find_builtin("LN")->code, find_builtin("LOG")->code);
    EXPECT_EQ(find_builtin("CHEBY")->code, find_builtin("T")->code);
    EXPECT_EQ(find_builtin("BETAI")->arg_count, 3);
    EXPECT_EQ(find_builtin("GAMMALN")->code, BuiltinFunction::Gammaln);
    EXPECT_EQ(find_builtin("SI"), nullptr);
    EXPECT_EQ(find_builtin("sin"), nullptr);
    EXPECT_EQ(builtin_arg_count(0), 0);
    EXPECT_EQ(builtin_arg_count(45), 0);
}

TEST(BuiltinTable, FortyFourHelpLines) {
    const auto lines = builtin_help_lines();
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines.front(), "ABS(x) -- Absolute value.");
    EXPECT_EQ(lines[10], "EI1(alpha,phi) -- Elliptic kind 1.");
    EXPECT_EQ(lines.back(), "YN(n,x) -- Bessel kind 2, order n.");
    for (std::string_view line : lines) EXPECT_NE(line.find(" -- "), std::string_view::npos) << line;
}

}  // namespace
}  // namespace kelvorin::expr
