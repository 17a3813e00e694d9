// Compilation error codes and the message the compiler shows for each.
// AlreadyShown means a message with details was shown when the error was
// found, so nothing more is shown for it.
#pragma once

#include <cstdint>
#include "core/message_catalogue.h"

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

// The message for an error; null for None and AlreadyShown.
const MessageEntry<>* compile_error_message(CompileError error);

}  // namespace kelvorin::expr
