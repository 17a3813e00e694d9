#include "expr/builtin_functions.h"

#include <array>

namespace kelvorin::expr {
namespace {

using F = BuiltinFunction;

constexpr std::array<BuiltinEntry, 46> kTable = {{
    {"ABS", F::Abs, 1, "ABS(x) -- Absolute value."},
    {"ACOS", F::Acos, 1, "ACOS(x) -- Arc cosine."},
    {"ASIN", F::Asin, 1, "ASIN(x) -- Arc sine."},
    {"ATAN", F::Atan, 1, "ATAN(x) -- Arc tangent."},
    {"BETAI", F::Betai, 3, "BETAI(x,a,b) -- Incomplete beta."},
    {"CHEBY", F::Cheby, 2, ""},
    {"COS", F::Cos, 1, "COS(x) -- Cosine."},
    {"COSH", F::Cosh, 1, "COSH(x) -- Hyperbolic cosine."},
    {"COT", F::Cot, 1, "COT(x) -- Cotangent."},
    {"CSC", F::Csc, 1, "CSC(X) -- Cosecant."},
    {"DEG", F::Deg, 1, "DEG(x) -- Radians to degrees."},
    {"EI1", F::Ei1, 2, "EI1(alpha,phi) -- Elliptic kind 1."},
    {"EI2", F::Ei2, 2, "EI2(alpha,phi) -- Elliptic kind 2."},
    {"EIC1", F::Eic1, 1, "EIC1(alpha) -- Complete elliptic 1."},
    {"EIC2", F::Eic2, 1, "EIC2(alpha) -- Complete elliptic 2."},
    {"ERF", F::Erf, 1, "ERF(x) -- Standard error function."},
    {"EXP", F::Exp, 1, "EXP(x) -- e raised to power."},
    {"FAC", F::Fac, 1, "FAC(x) -- x factorial (x!)."},
    {"GAMMA", F::Gamma, 1, "GAMMA(x) -- Gamma function."},
    {"GAMMAI", F::Gammai, 1, "GAMMAI(x) -- 1/GAMMA function."},
    {"GAMMALN", F::Gammaln, 1, "GAMMALN(x) -- Log of GAMMA function."},
    {"HAV", F::Hav, 1, "HAV(x) -- Haversine."},
    {"J0", F::J0, 1, "J0(x) -- Bessel kind 1, order zero."},
    {"J1", F::J1, 1, "J1(x) -- Bessel kind 1, order one."},
    {"JN", F::Jn, 2, "JN(n,x) -- Bessel kind 1, order n."},
    {"LN", F::Log, 1, ""},
    {"LOG", F::Log, 1, "LOG(x) -- Natural logarithm."},
    {"LOG10", F::Log10, 1, "LOG10(x) -- Base 10 logarithm."},
    {"MAX", F::Max, 2, "MAX(x1,x2) -- Maximum value."},
    {"MIN", F::Min, 2, "MIN(x1,x2) -- Minimum value."},
    {"NORMAL", F::Normal, 1, "NORMAL(x) -- Normal prob. distrib."},
    {"NPD", F::Npd, 3, "NPD(x,mean,std) -- Norm prob. dist."},
    {"PAREA", F::Parea, 1, "PAREA(x) -- Area under prob. curve."},
    {"PULSE", F::Pulse, 3, "PULSE(a,x,b) -- Pulse function."},
    {"RAD", F::Rad, 1, "RAD(x) -- Degrees to radians."},
    {"SEC", F::Sec, 1, "SEC(x) -- Secant."},
    {"SIN", F::Sin, 1, "SIN(x) -- Sine."},
    {"SINH", F::Sinh, 1, "SINH(x) -- Hyperbolic sine."},
    {"SQRT", F::Sqrt, 1, "SQRT(x) -- Square root."},
    {"STEP", F::Step, 2, "STEP(a,x) -- Step function."},
    {"T", F::Cheby, 2, "T(n,x) -- Chebyshev polynomial."},
    {"TAN", F::Tan, 1, "TAN(x) -- Tangent."},
    {"TANH", F::Tanh, 1, "TANH(x) -- Hyperbolic tangent."},
    {"Y0", F::Y0, 1, "Y0(x) -- Bessel kind 2, order zero."},
    {"Y1", F::Y1, 1, "Y1(x) -- Bessel kind 2, order one."},
    {"YN", F::Yn, 2, "YN(n,x) -- Bessel kind 2, order n."},
}};

}  // namespace

std::span<const BuiltinEntry> builtin_functions() { return kTable; }

const BuiltinEntry* find_builtin(std::string_view name) {
    for (const BuiltinEntry& entry : kTable) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

int builtin_arg_count(int code) {
    for (const BuiltinEntry& entry : kTable) {
        if (static_cast<int>(entry.code) == code) return entry.arg_count;
    }
    return 0;
}

std::vector<std::string_view> builtin_help_lines() {
    std::vector<std::string_view> lines;
    for (const BuiltinEntry& entry : kTable) {
        if (!entry.help.empty()) lines.push_back(entry.help);
    }
    return lines;
}

}  // namespace kelvorin::expr
