// Compilation error codes and the message the compiler shows for each.
// AlreadyShown means a message with details was shown when the error was
// found, so nothing more is shown for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvorin::expr {

enum class CompileError : std::int16_t {
    None = 0,
    MissingRightParen,
    InvalidExpression,
    InvalidNumber,
    DivideByZero,
    SqrtOfNegative,
    WrongArgumentCount,
    MixedVariables,
    LogOfNonPositive,
    BesselArgument,
    GammaInfinite,
    GammaRange,
    SecInfinite,
    CscInfinite,
    CotInfinite,
    FactorialInfinite,
    FactorialRange,
    ChebyshevOrder,
    AlreadyShown,
};

// The message text for an error; empty for None and AlreadyShown.
std::string_view compile_error_message(CompileError error);

}  // namespace kelvorin::expr
