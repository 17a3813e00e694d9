// The built-in function table of the expression language: 46 names in
// ascending alphabetical order, each with its function code (1 to 44; LN and
// LOG share 7, CHEBY and T share 34), its argument count and the help line
// the help screens list (empty for LN and CHEBY, which are not listed).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelvorin::expr {

enum class BuiltinFunction : std::uint8_t {
    Acos = 1, Asin = 2, Atan = 3, Cos = 4, Exp = 5, Abs = 6, Log = 7, Log10 = 8,
    Sin = 9, Sqrt = 10, Tan = 11, Deg = 12, Rad = 13, Cot = 14, Hav = 15,
    Cosh = 16, Sinh = 17, Tanh = 18, Normal = 19, Max = 20, Min = 21, Step = 22,
    Pulse = 23, Gamma = 24, Gammai = 25, Sec = 26, Csc = 27, J0 = 28, J1 = 29,
    Jn = 30, Y0 = 31, Y1 = 32, Yn = 33, Cheby = 34, Fac = 35, Ei1 = 36, Ei2 = 37,
    Eic1 = 38, Eic2 = 39, Betai = 40, Gammaln = 41, Parea = 42, Erf = 43, Npd = 44,
};

struct BuiltinEntry {
    std::string_view name;
    BuiltinFunction code;
    int arg_count;
    std::string_view help;  // empty when the name is not listed
};

// The whole table, in order.
std::span<const BuiltinEntry> builtin_functions();

// Exact match of a stored name (at most 7 characters); null when none.
const BuiltinEntry* find_builtin(std::string_view name);

// Argument count for a function code; 0 for a code outside 1..44.
int builtin_arg_count(int code);

// The 44 help lines, in table order.
std::vector<std::string_view> builtin_help_lines();

}  // namespace kelvorin::expr
