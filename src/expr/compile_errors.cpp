/*
 * Turns each compilation error code into the catalogue message the compiler shows for it. The
 * switch names every enumerator, so a code added to the enum without a message falls to the null
 * return. None and AlreadyShown give null, which report_compile_error takes as nothing to show.
 */
#include "expr/compile_errors.h"

namespace kelvorin::expr {

const MessageEntry<>* compile_error_message(CompileError error) {
    switch (error) {
    case CompileError::MissingRightParen: return &msg::kMissingRightParenthesis;
    case CompileError::InvalidExpression: return &msg::kInvalidExpression;
    case CompileError::InvalidNumber: return &msg::kInvalidNumber;
    case CompileError::DivideByZero: return &msg::kAttemptToDivideByZero;
    case CompileError::SqrtOfNegative: return &msg::kSquareRootOfNegative;
    case CompileError::WrongArgumentCount: return &msg::kWrongNumberOfArguments;
    case CompileError::MixedVariables: return &msg::kMixedIndependentVariables;
    case CompileError::LogOfNonPositive: return &msg::kLogOfZeroOrNegativeValue;
    case CompileError::BesselArgument: return &msg::kBesselArgumentNotPositive;
    case CompileError::GammaInfinite: return &msg::kGammaInfinite;
    case CompileError::GammaRange: return &msg::kGammaOutOfRange;
    case CompileError::SecInfinite: return &msg::kSecInfinite;
    case CompileError::CscInfinite: return &msg::kCscInfinite;
    case CompileError::CotInfinite: return &msg::kCotInfinite;
    case CompileError::FactorialInfinite: return &msg::kFactorialInfinite;
    case CompileError::FactorialRange: return &msg::kFactorialOutOfRange;
    case CompileError::ChebyshevOrder: return &msg::kChebyshevOrderNegative;
    // AlreadyShown gives null because its detailed message was shown when the error was found, and
    // a second one would repeat it.
    case CompileError::None:
    case CompileError::AlreadyShown: break;
    }
    return nullptr;
}

}  // namespace kelvorin::expr
