#include "expr/compile_errors.h"

namespace kelvorin::expr {

std::string_view compile_error_message(CompileError error) {
    switch (error) {
    case CompileError::MissingRightParen: return "Missing right parenthesis";
    case CompileError::InvalidExpression: return "Invalid expression";
    case CompileError::InvalidNumber: return "Invalid number";
    case CompileError::DivideByZero: return "Attempt to divide by zero";
    case CompileError::SqrtOfNegative: return "Square root of negative number";
    case CompileError::WrongArgumentCount: return "Wrong number of arguments";
    case CompileError::MixedVariables: return "Mixed independent variables";
    case CompileError::LogOfNonPositive: return "Log of zero or negative value";
    case CompileError::BesselArgument: return "Argument to Bessel function is negative or zero";
    case CompileError::GammaInfinite: return "Gamma function is infinite";
    case CompileError::GammaRange: return "Gamma function argument out of range";
    case CompileError::SecInfinite: return "SEC function is infinite";
    case CompileError::CscInfinite: return "CSC function is infinite";
    case CompileError::CotInfinite: return "COT function is infinite";
    case CompileError::FactorialInfinite: return "Factorial function is infinite";
    case CompileError::FactorialRange: return "Factorial function argument out of range";
    case CompileError::ChebyshevOrder: return "Arg 1 (order) negative for Chebyshev function";
    case CompileError::None:
    case CompileError::AlreadyShown: break;
    }
    return {};
}

}  // namespace kelvorin::expr
