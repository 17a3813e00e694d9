// The evaluator's parts below evaluate(): the run-time computation of each
// built-in function with its checks and messages (read from the table in
// builtin_functions.h), the parameter lookup and the power operator. The
// postfix program (program.h) runs on these.
#pragma once

#include "expr/expression.h"

namespace kelvorin::expr {

// A built-in function (code 1..44) of evaluated arguments, with the
// run-time checks; false after showing one message.
bool evaluate_call(int code, double a, double b, double c, double& result, const EvaluationContext& context);

// Parameter P<number>; false after "Parameter P%d has not been defined".
bool read_parameter(int number, double& value, const EvaluationContext& context);

// Shows a message on the first message line of the context (if it has one).
void show_evaluation_message(const EvaluationContext& context, const Message& message);

// x^y as the evaluator computes it: exponents 2 and 3 by multiplication.
inline double evaluation_power(double left, double right);

}  // namespace kelvorin::expr

#include <cmath>

namespace kelvorin::expr {

inline double evaluation_power(double left, double right) {
    // Decision: overflow and undefined results (infinity, NaN) pass on as the library gives them, unchecked.
    if (right == 2.0) return left * left;
    if (right == 3.0) return left * left * left;
    return std::pow(left, right);
}

}  // namespace kelvorin::expr
