/*
 * Holds the 46 built-in functions as one constant table and builds from it the run-time dispatch
 * by function code. Each row pairs a name, code, argument count and help line with a rule: a value
 * routine, an optional routine used only when folding, up to three argument checks and what to
 * report when the routine gives no value. The macros turn captureless lambdas into plain function
 * pointers (the unary +), so rows stay constexpr. At compile time the table is turned into two
 * arrays indexed by code, one of entries and one of per-row run routines, each keeping the first
 * row of a shared code. Folding reads the same rows through builtin_functions and
 * builtin_for_code.
 */
#include "expr/builtin_functions.h"

#include <cmath>
#include <utility>

#include "expr/higher_functions.h"

namespace kelvorin::expr {
namespace {

using F = BuiltinFunction;

// Used as the period test of cotangent and as the point TAN refuses at run time.
constexpr double kHalfPi = 1.5707963267948966;

// A value routine from an expression of the arguments a, b, c (and the
// messages); it always gives a value.
#define VALUE(expression)                                                                            \
    +[]([[maybe_unused]] double a, [[maybe_unused]] double b, [[maybe_unused]] double c, double& value, \
        [[maybe_unused]] Messages& messages) {                                                       \
        value = (expression);                                                                        \
        return true;                                                                                 \
    }
// A value routine that may give no value: call stores the value and says whether it did.
#define ROUTINE(call)                                                                                \
    +[]([[maybe_unused]] double a, [[maybe_unused]] double b, [[maybe_unused]] double c, double& value, \
        [[maybe_unused]] Messages& messages) { return (call); }
// Folding's value routine for the elliptic integrals: the value the routine
// delivers whether or not it succeeded (a failing one has shown its own
// message and delivers 0), so the expression still compiles.
#define DELIVERED(call)                                                                              \
    +[]([[maybe_unused]] double a, [[maybe_unused]] double b, [[maybe_unused]] double c, double& value, \
        [[maybe_unused]] Messages& messages) {                                                       \
        value = 0.0;                                                                                 \
        static_cast<void>(call);                                                                     \
        return true;                                                                                 \
    }
// Builds a check's test of the three arguments; true means the check refuses them, so each
// condition names the bad inputs, not the good ones.
#define REFUSES(condition) \
    +[]([[maybe_unused]] double a, [[maybe_unused]] double b, [[maybe_unused]] double c) { return (condition); }

// Checks made at both times, each with its own wording.
constexpr BuiltinCheck both(bool (*refuses)(double, double, double), const MessageEntry<>* run_message,
                            CompileError fold_error) {
    // Makes the check at both times: the run time shows run_message, folding fails with
    // fold_error, and checked_at_run is set so run_row keeps the test.
    return {refuses, run_message, FoldAction::fail, fold_error, true};
}
constexpr BuiltinCheck at_run_only(bool (*refuses)(double, double, double), const MessageEntry<>* run_message) {
    // Folding leaves the arguments unchecked here (FoldAction::unchecked), so a refused argument
    // becomes whatever the value routine computes, such as NaN from std::acos(2).
    return {refuses, run_message, FoldAction::unchecked, CompileError::None, true};
}
constexpr BuiltinCheck at_fold_only(bool (*refuses)(double, double, double), CompileError fold_error) {
    // Leaves run_message null and checked_at_run at its default false, so refused_at_run_time
    // drops the test entirely and only folding refuses.
    return {refuses, nullptr, FoldAction::fail, fold_error};
}
// Refused at run time; folding shows the same message and gives 0.
constexpr BuiltinCheck shown_when_folded(bool (*refuses)(double, double, double), const MessageEntry<>* message) {
    // Folding shows the run-time message itself and folds the call to 0 instead of failing the
    // compilation.
    return {refuses, message, FoldAction::show_zero, CompileError::None, true};
}

// Unused check slots stay value-initialised, with a null test and checked_at_run false, so they
// cost nothing at run time; a null fold_value makes folding call value as well.
constexpr BuiltinRule rule(BuiltinValue value, std::array<BuiltinCheck, 3> checks = {},
                           BuiltinNoValue no_value = {}, BuiltinValue fold_value = nullptr) {
    return {value, fold_value, checks, no_value};
}

// Cotangent: 0 where the argument is a multiple of pi/2; no value where the
// tangent is 0.
bool cotangent(double a, double, double, double& value, Messages&) {
    // The remainder of a divided by kHalfPi, taken in magnitude so negative arguments count too,
    // decides the zero case without calling tan; for a = 3.141592653589793 the remainder is 0
    // because that double is exactly 2 * kHalfPi, so COT gives 0.
    if (std::fabs(std::fmod(a, kHalfPi)) < 1e-10) {
        value = 0.0;
        return true;
    }
    const double t = std::tan(a);
    // Only an exactly zero tangent gives no value; the COT row's no_value then reports CotInfinite
    // when folding and kCotInfinite at run time.
    if (t == 0.0) return false;
    value = 1.0 / t;
    return true;
}

// Returns false only when the cosine is exactly 0; the SEC row then reports SecInfinite or
// kSecInfinite.
bool secant(double a, double, double, double& value, Messages&) {
    const double cosine = std::cos(a);
    if (cosine == 0.0) return false;
    value = 1.0 / cosine;
    return true;
}

// Returns false only when the sine is exactly 0; the CSC row reports CscInfinite or kCscInfinite.
bool cosecant(double a, double, double, double& value, Messages&) {
    const double sine = std::sin(a);
    if (sine == 0.0) return false;
    value = 1.0 / sine;
    return true;
}

// Gamma(x) as 1 / (1/Gamma(x)); no value at the poles.
bool gamma(double a, double, double, double& value, Messages&) {
    // A zero reciprocal marks a pole, which the GAMMA row reports as GammaInfinite or
    // kGammaInfinite.
    const double g = reciprocal_gamma(a);
    if (g == 0.0) return false;
    value = 1.0 / g;
    return true;
}

// x! is computed as Gamma(x + 1), so FAC(5) goes to gamma(6) and gives 120; the FAC row's own
// ranges and no_value apply, not GAMMA's.
bool factorial(double a, double b, double c, double& value, Messages& messages) {
    return gamma(a + 1.0, b, c, value, messages);
}

// Shared by the GAMMA row; GAMMAI repeats the same bounds with its own run-time message.
constexpr BuiltinCheck kGammaRange = both(REFUSES(a < -4.0 || a > 170.0), &msg::kGammaOutOfRange,
                                          CompileError::GammaRange);

// One rule for both LN and LOG, so the two names behave identically under one code.
constexpr BuiltinRule kLogRule = rule(VALUE(std::log(a)), {both(REFUSES(a <= 0.0), &msg::kLogOfZeroOrNegative,
                                                                CompileError::LogOfNonPositive)});
// The run time tests the order's sign after adding 0.00001 (toward zero,
// -1 + 0.00001 would become order 0) and rounds it up by as much; folding
// refuses any negative order and truncates it as written.
constexpr BuiltinRule kChebyshevRule =
    rule(VALUE(chebyshev_t(truncate_to_int16(a + 0.00001), b)),
         {at_run_only(REFUSES(a + 0.00001 < 0.0), &msg::kChebyshevOrderNegative),
          at_fold_only(REFUSES(a < 0.0), CompileError::ChebyshevOrder)},
         {}, VALUE(chebyshev_t(truncate_to_int16(a), b)));

// Rows are in ascending name order, which is not code order. BETAI passes its arguments on as
// betai(b, c, a), the x of BETAI(x,a,b) going last. MIN and STEP fold with the comparison
// reversed, which only matters for NaN: MIN(NaN,1) gives NaN at run time (1 < NaN is false, so a)
// but folds to 1 (1 >= NaN is false, so b), and STEP(NaN,1) gives 1 at run time but folds to 0.
constexpr std::array<BuiltinEntry, 46> kTable = {{
    {"ABS", F::Abs, 1, "ABS(x) -- Absolute value.", rule(VALUE(std::fabs(a)))},
    {"ACOS", F::Acos, 1, "ACOS(x) -- Arc cosine.",
     rule(VALUE(std::acos(a)), {at_run_only(REFUSES(a < -1.0 || a > 1.0), &msg::kAcosOutOfRange)})},
    {"ASIN", F::Asin, 1, "ASIN(x) -- Arc sine.",
     rule(VALUE(std::asin(a)), {at_run_only(REFUSES(a < -1.0 || a > 1.0), &msg::kAsinOutOfRange)})},
    {"ATAN", F::Atan, 1, "ATAN(x) -- Arc tangent.", rule(VALUE(std::atan(a)))},
    {"BETAI", F::Betai, 3, "BETAI(x,a,b) -- Incomplete beta.",
     rule(VALUE(betai(b, c, a, messages)), {shown_when_folded(REFUSES(a < 0.0 || a > 1.0), &msg::kBetaiInvalidX),
                                            shown_when_folded(REFUSES(b <= 0.0), &msg::kBetaiInvalidA),
                                            shown_when_folded(REFUSES(c <= 0.0), &msg::kBetaiInvalidB)})},
    {"CHEBY", F::Cheby, 2, "", kChebyshevRule},
    {"COS", F::Cos, 1, "COS(x) -- Cosine.", rule(VALUE(std::cos(a)))},
    {"COSH", F::Cosh, 1, "COSH(x) -- Hyperbolic cosine.", rule(VALUE(std::cosh(a)))},
    {"COT", F::Cot, 1, "COT(x) -- Cotangent.", rule(cotangent, {}, {CompileError::CotInfinite, &msg::kCotInfinite})},
    {"CSC", F::Csc, 1, "CSC(X) -- Cosecant.", rule(cosecant, {}, {CompileError::CscInfinite, &msg::kCscInfinite})},
    {"DEG", F::Deg, 1, "DEG(x) -- Radians to degrees.", rule(VALUE(a * 57.29577951308232))},
    {"EI1", F::Ei1, 2, "EI1(alpha,phi) -- Elliptic kind 1.",
     rule(ROUTINE(elliptic_first(a, b, value, messages)), {}, {}, DELIVERED(elliptic_first(a, b, value, messages)))},
    {"EI2", F::Ei2, 2, "EI2(alpha,phi) -- Elliptic kind 2.",
     rule(ROUTINE(elliptic_second(a, b, value, messages)), {}, {}, DELIVERED(elliptic_second(a, b, value, messages)))},
    {"EIC1", F::Eic1, 1, "EIC1(alpha) -- Complete elliptic 1.",
     rule(ROUTINE(complete_elliptic_first(a, value, messages)), {}, {},
          DELIVERED(complete_elliptic_first(a, value, messages)))},
    {"EIC2", F::Eic2, 1, "EIC2(alpha) -- Complete elliptic 2.",
     rule(ROUTINE(complete_elliptic_second(a, value, messages)), {}, {},
          DELIVERED(complete_elliptic_second(a, value, messages)))},
    {"ERF", F::Erf, 1, "ERF(x) -- Standard error function.", rule(VALUE(error_function(a, messages)))},
    {"EXP", F::Exp, 1, "EXP(x) -- e raised to power.", rule(VALUE(std::exp(a)))},
    {"FAC", F::Fac, 1, "FAC(x) -- x factorial (x!).",
     rule(factorial,
          {at_run_only(REFUSES(a < -5.0 || a > 169.0), &msg::kFactorialOutOfRange),
           at_fold_only(REFUSES(a < -4.0 || a > 170.0), CompileError::FactorialRange)},
          {CompileError::FactorialInfinite, &msg::kFactorialInfinite})},
    {"GAMMA", F::Gamma, 1, "GAMMA(x) -- Gamma function.",
     rule(gamma, {kGammaRange}, {CompileError::GammaInfinite, &msg::kGammaInfinite})},
    {"GAMMAI", F::Gammai, 1, "GAMMAI(x) -- 1/GAMMA function.",
     rule(VALUE(reciprocal_gamma(a)),
          {both(REFUSES(a < -4.0 || a > 170.0), &msg::kGammaiOutOfRange, CompileError::GammaRange)})},
    {"GAMMALN", F::Gammaln, 1, "GAMMALN(x) -- Log of GAMMA function.",
     rule(VALUE(gammln(a)), {shown_when_folded(REFUSES(a <= 0.0), &msg::kGammalnInvalidArgument)})},
    {"HAV", F::Hav, 1, "HAV(x) -- Haversine.", rule(VALUE((1.0 - std::cos(a)) * 0.5))},
    {"J0", F::J0, 1, "J0(x) -- Bessel kind 1, order zero.", rule(VALUE(::j0(a)))},
    {"J1", F::J1, 1, "J1(x) -- Bessel kind 1, order one.", rule(VALUE(::j1(a)))},
    {"JN", F::Jn, 2, "JN(n,x) -- Bessel kind 1, order n.", rule(VALUE(::jn(truncate_to_int16(a), b)))},
    {"LN", F::Log, 1, "", kLogRule},
    {"LOG", F::Log, 1, "LOG(x) -- Natural logarithm.", kLogRule},
    {"LOG10", F::Log10, 1, "LOG10(x) -- Base 10 logarithm.",
     rule(VALUE(std::log10(a)),
          {both(REFUSES(a <= 0.0), &msg::kLogOfZeroOrNegative, CompileError::LogOfNonPositive)})},
    {"MAX", F::Max, 2, "MAX(x1,x2) -- Maximum value.", rule(VALUE(b > a ? b : a))},
    {"MIN", F::Min, 2, "MIN(x1,x2) -- Minimum value.", rule(VALUE(b < a ? b : a), {}, {}, VALUE(b >= a ? a : b))},
    {"NORMAL", F::Normal, 1, "NORMAL(x) -- Normal prob. distrib.",
     rule(VALUE(std::exp(a * a * -0.5) * 0.39894228034270457))},
    {"NPD", F::Npd, 3, "NPD(x,mean,std) -- Norm prob. dist.", rule(VALUE(normal_density(a, b, c)))},
    {"PAREA", F::Parea, 1, "PAREA(x) -- Area under prob. curve.", rule(VALUE(normal_area(a, messages)))},
    {"PULSE", F::Pulse, 3, "PULSE(a,x,b) -- Pulse function.", rule(VALUE((a <= b && b <= c) ? 1.0 : 0.0))},
    {"RAD", F::Rad, 1, "RAD(x) -- Degrees to radians.", rule(VALUE(a * 0.0174532925199433))},
    {"SEC", F::Sec, 1, "SEC(x) -- Secant.", rule(secant, {}, {CompileError::SecInfinite, &msg::kSecInfinite})},
    {"SIN", F::Sin, 1, "SIN(x) -- Sine.", rule(VALUE(std::sin(a)))},
    {"SINH", F::Sinh, 1, "SINH(x) -- Hyperbolic sine.", rule(VALUE(std::sinh(a)))},
    {"SQRT", F::Sqrt, 1, "SQRT(x) -- Square root.",
     rule(VALUE(std::sqrt(a)),
          {both(REFUSES(a < 0.0), &msg::kSquareRootOfNegativeNumber, CompileError::SqrtOfNegative)})},
    {"STEP", F::Step, 2, "STEP(a,x) -- Step function.",
     rule(VALUE(b < a ? 0.0 : 1.0), {}, {}, VALUE(b >= a ? 1.0 : 0.0))},
    {"T", F::Cheby, 2, "T(n,x) -- Chebyshev polynomial.", kChebyshevRule},
    {"TAN", F::Tan, 1, "TAN(x) -- Tangent.",
     rule(VALUE(std::tan(a)), {at_run_only(REFUSES(std::fabs(a - kHalfPi) < 1e-20), &msg::kTanAtHalfPi)})},
    {"TANH", F::Tanh, 1, "TANH(x) -- Hyperbolic tangent.", rule(VALUE(std::tanh(a)))},
    {"Y0", F::Y0, 1, "Y0(x) -- Bessel kind 2, order zero.",
     rule(VALUE(::y0(a)), {both(REFUSES(a <= 0.0), &msg::kY0ArgumentNotPositive, CompileError::BesselArgument)})},
    {"Y1", F::Y1, 1, "Y1(x) -- Bessel kind 2, order one.",
     rule(VALUE(::y1(a)), {both(REFUSES(a <= 0.0), &msg::kY1ArgumentNotPositive, CompileError::BesselArgument)})},
    {"YN", F::Yn, 2, "YN(n,x) -- Bessel kind 2, order n.",
     rule(VALUE(::yn(truncate_to_int16(a), b)),
          {both(REFUSES(b <= 0.0), &msg::kYnArgumentNotPositive, CompileError::BesselArgument)})},
}};

#undef VALUE
#undef ROUTINE
#undef DELIVERED
#undef REFUSES

// The highest code, Npd; every code-indexed array below has kLastCode + 1 slots and leaves slot 0
// empty.
constexpr int kLastCode = 44;

// Entry by function code (the first row of a shared code); index 0 unused.
constexpr std::array<const BuiltinEntry*, kLastCode + 1> kByCode = [] {
    std::array<const BuiltinEntry*, kLastCode + 1> by_code{};
    std::array<bool, kLastCode + 1> taken{};
    for (const BuiltinEntry& entry : kTable) {
        const auto code = static_cast<std::size_t>(entry.code);
        // A code already taken keeps its first row, so code 7 maps to the LN row (before LOG) and
        // code 34 to CHEBY (before T); both pairs share one rule and argument count, so only the
        // empty help differs.
        if (taken[code]) continue;
        by_code[code] = &entry;
        taken[code] = true;
    }
    return by_code;
}();

// Check number Check of row Row at run time; true, naming its message, when
// it refuses the arguments. The row is known when compiling, so the check's
// address is a constant and its test is inlined (or left out for a check
// the run time does not make).
template <std::size_t Row, std::size_t Check>
bool refused_at_run_time(double a, double b, double c, const MessageEntry<>*& refusal) {
    // kTable is constexpr, so the check is resolved at compile time for each instantiation.
    constexpr const BuiltinCheck& check = kTable[Row].rule.checks[Check];
    // Checks built by at_fold_only and empty slots have checked_at_run false and compile to
    // nothing here.
    if constexpr (check.checked_at_run) {
        if (check.refuses(a, b, c)) {
            refusal = check.run_message;
            return true;
        }
    }
    return false;
}

// The run time of one row: its checks in order, then its value.
template <std::size_t Row>
bool run_row(double a, double b, double c, double& value, Messages& messages, const MessageEntry<>*& refusal) {
    // The checks run in slot order and the first refusal stops the rest: BETAI(2,-1,1) is refused
    // by its first check with kBetaiInvalidX, and the check on a is never tested.
    if (refused_at_run_time<Row, 0>(a, b, c, refusal) || refused_at_run_time<Row, 1>(a, b, c, refusal) ||
        refused_at_run_time<Row, 2>(a, b, c, refusal))
        return false;
    constexpr const BuiltinRule& rule = kTable[Row].rule;
    if (rule.value(a, b, c, value, messages)) return true;
    // A null no_value.run_message, as on the elliptic rows, leaves refusal null, meaning the
    // routine showed its own message.
    refusal = rule.no_value.run_message;
    return false;
}

using RunRow = bool (*)(double, double, double, double&, Messages&, const MessageEntry<>*&);

// The routine of each code's first row; index 0 unused.
template <std::size_t... Rows>
constexpr std::array<RunRow, kLastCode + 1> make_run_rows(std::index_sequence<Rows...>) {
    // One distinct instantiation of run_row per table row, indexed by row.
    constexpr RunRow by_row[] = {&run_row<Rows>...};
    std::array<RunRow, kLastCode + 1> by_code{};
    std::array<bool, kLastCode + 1> taken{};
    // Same first-row-wins rule as kByCode, so the run routine of a code belongs to the same row
    // that builtin_for_code returns.
    for (std::size_t row = 0; row < kTable.size(); ++row) {
        const auto code = static_cast<std::size_t>(kTable[row].code);
        if (taken[code]) continue;
        by_code[code] = by_row[row];
        taken[code] = true;
    }
    return by_code;
}

// The index sequence 0 to 45 instantiates run_row for every row, including the LOG and T rows
// whose routines are then never stored.
constexpr std::array<RunRow, kLastCode + 1> kRunRows = make_run_rows(std::make_index_sequence<kTable.size()>{});

}  // namespace

bool compute_at_run_time(int code, double a, double b, double c, double& value, Messages& messages,
                         const MessageEntry<>*& refusal) {
    // Codes 0 and above 44 would index an empty slot or past the array; they are refused with
    // kUnknownFunction before indexing.
    if (code < 1 || code > kLastCode) {
        refusal = &msg::kUnknownFunction;
        return false;
    }
    return kRunRows[static_cast<std::size_t>(code)](a, b, c, value, messages, refusal);
}

int truncate_to_int16(double value) {
    // Orders outside the 16-bit range are clamped to it and NaN gives 0, never undefined behaviour.
    if (std::isnan(value)) return 0;
    // Both bounds are inclusive and checked before the cast, so -40000.7 gives -32768 rather than
    // an out-of-range conversion.
    if (value <= -32768.0) return -32768;
    if (value >= 32767.0) return 32767;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(value);
}

std::span<const BuiltinEntry> builtin_functions() { return kTable; }

// Linear, case-sensitive search; table names are upper case, and the compiler upper-cases its text
// before parsing.
const BuiltinEntry* find_builtin(std::string_view name) {
    for (const BuiltinEntry& entry : kTable) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// The same range check as compute_at_run_time keeps the index inside kByCode.
const BuiltinEntry* builtin_for_code(int code) {
    if (code < 1 || code > kLastCode) return nullptr;
    return kByCode[static_cast<std::size_t>(code)];
}

// 0 stands for an unknown code, since every table row takes at least one argument.
int builtin_arg_count(int code) {
    const BuiltinEntry* entry = builtin_for_code(code);
    return entry ? entry->arg_count : 0;
}

// Rows with empty help (LN and CHEBY) are skipped, so 46 rows give 44 lines.
std::vector<std::string_view> builtin_help_lines() {
    std::vector<std::string_view> lines;
    for (const BuiltinEntry& entry : kTable) {
        if (!entry.help.empty()) lines.push_back(entry.help);
    }
    return lines;
}

}  // namespace kelvorin::expr
