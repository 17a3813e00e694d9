// The built-in functions of the expression language, each described once:
// its name, function code, argument count, help line, how its value is
// computed and the checks it makes with their messages. Constant folding
// and the run-time evaluation both read this table.
//
// The 46 names are in ascending alphabetical order; codes run 1 to 44 (LN
// and LOG share 7, CHEBY and T share 34). LN and CHEBY have no help line, so
// the help screens do not list them.
//
// Folding and the run time differ on purpose in a few places, and a row then
// holds both: folding leaves ACOS, ASIN and TAN unchecked (the library's NaN
// or infinity becomes the constant), accepts FAC from -4 to 170 where the
// run time takes -5 to 169, truncates the CHEBY order where the run time
// first adds 0.00001, orders MIN and STEP's comparisons its own way for NaN,
// and reports through the compiler's error codes with their own wording.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "expr/compile_errors.h"

namespace kelvorin::expr {

enum class BuiltinFunction : std::uint8_t {
    Acos = 1, Asin = 2, Atan = 3, Cos = 4, Exp = 5, Abs = 6, Log = 7, Log10 = 8,
    Sin = 9, Sqrt = 10, Tan = 11, Deg = 12, Rad = 13, Cot = 14, Hav = 15,
    Cosh = 16, Sinh = 17, Tanh = 18, Normal = 19, Max = 20, Min = 21, Step = 22,
    Pulse = 23, Gamma = 24, Gammai = 25, Sec = 26, Csc = 27, J0 = 28, J1 = 29,
    Jn = 30, Y0 = 31, Y1 = 32, Yn = 33, Cheby = 34, Fac = 35, Ei1 = 36, Ei2 = 37,
    Eic1 = 38, Eic2 = 39, Betai = 40, Gammaln = 41, Parea = 42, Erf = 43, Npd = 44,
};

// Computes a function of its arguments (unused ones are 0). False means the
// function has no value there: the row's no_value says what is reported, or,
// when it names nothing, the routine has shown its own message.
using BuiltinValue = bool (*)(double a, double b, double c, double& value, Messages& messages);

// What folding does when a check refuses the arguments.
enum class FoldAction : std::uint8_t {
    unchecked,   // folding does not make this check
    fail,        // the compilation fails with fold_error
    show_zero,   // the run-time message is shown and the call folds to 0
};

// One check of the arguments, made before the value is computed; the first
// check that refuses counts.
struct BuiltinCheck {
    bool (*refuses)(double a, double b, double c) = nullptr;
    const MessageEntry<>* run_message = nullptr;  // null: not checked at run time
    FoldAction at_fold = FoldAction::unchecked;
    CompileError fold_error = CompileError::None;
    // Whether the run time makes this check (it has a test and a message).
    // Kept apart from the pointers so that the run time can choose at
    // compile time without comparing addresses, which not every build
    // (sanitizers) treats as constant.
    bool checked_at_run = false;
};

// What is reported when the value routine gives no value.
struct BuiltinNoValue {
    CompileError fold_error = CompileError::None;  // None: the routine's own message
    const MessageEntry<>* run_message = nullptr;   // null: the routine's own message
};

struct BuiltinRule {
    BuiltinValue value;
    BuiltinValue fold_value;  // null: folding computes `value` too
    std::array<BuiltinCheck, 3> checks;
    BuiltinNoValue no_value;
};

struct BuiltinEntry {
    std::string_view name;
    BuiltinFunction code;
    int arg_count;
    std::string_view help;  // empty when the name is not listed
    BuiltinRule rule;
};

// The whole table, in order.
std::span<const BuiltinEntry> builtin_functions();

// Exact match of a stored name (at most 7 characters); null when none.
const BuiltinEntry* find_builtin(std::string_view name);

// The entry of a function code; null for a code outside 1..44.
const BuiltinEntry* builtin_for_code(int code);

// Computes function `code` with the run-time checks. True with the value;
// false with `refusal` naming the message to show, or null when the value
// routine has shown its own. Each row is compiled into a routine of its own,
// its checks and value inlined, so that a call costs one jump.
bool compute_at_run_time(int code, double a, double b, double c, double& value, Messages& messages,
                         const MessageEntry<>*& refusal);

// Argument count for a function code; 0 for a code outside 1..44.
int builtin_arg_count(int code);

// The 44 help lines, in table order.
std::vector<std::string_view> builtin_help_lines();

// Truncates toward zero into a 16-bit order, clamping values outside the
// range (NaN gives 0). Used for JN, YN and T orders.
int truncate_to_int16(double value);

}  // namespace kelvorin::expr
