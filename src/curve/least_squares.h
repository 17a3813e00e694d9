// Least-squares fitting of a function's parameters to measured points: the
// work of FIT. Given a compiled function of X, points (x, y) and some of the
// parameters P0-P9, it finds the values of those parameters that minimise
// the residual sum of squares sum (y - f(x))^2, starting from their current
// values, by Levenberg-Marquardt with derivatives from differences of the
// compiled function (levenberg_marquardt.h). The other parameters keep
// their values.
//
// The points are read where the caller keeps them and are never copied;
// the work needs under 100 KB whatever their number. They are cut into the
// same parts whatever the threads, and the parts' results are combined in
// order, so the answer is the same to the last bit with or without worker
// threads. Many points are fitted on a sample first (kFitSamplePoints).
//
// Nothing is changed and nothing is shown: the result says what happened,
// and the caller shows it and sets the parameters.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/message_catalogue.h"
#include "expr/expression.h"

namespace kelvorin {

class WorkerPool;

// A set of the parameters P0-P9 (bit n is Pn).
using ParameterSet = std::bitset<10>;

// The parameters an expression reads.
ParameterSet parameters_used(const expr::CompiledExpression& function);

// The most trial steps a fit takes unless told otherwise; the NIST reference
// problems need at most about 500 (MGH17 from its distant start).
inline constexpr int kDefaultFitIterations = 1000;

// A fit of at least four times this many points first fits a sample of
// about this many (every kth point) from the start given, then all points
// from there: most steps are taken on the sample, and the few left on all
// points (three or four Jacobians instead of ten) give the answer that all
// of them determine.
inline constexpr std::size_t kFitSamplePoints = 50000;

struct FitRequest {
    // The function of X to fit (its independent variable takes each x).
    const expr::CompiledExpression* function = nullptr;
    // The points: x_values[i], y_values[i], of equal length, finite.
    std::span<const double> x_values;
    std::span<const double> y_values;
    // P0-P9 as the session holds them: the fitted ones start from their
    // values here, the others keep them. A fitted parameter counts as
    // defined; another that the function reads must be defined.
    std::array<double, 10> parameter_values{};
    std::array<std::int16_t, 10> parameter_defined{};
    ParameterSet fitted;
    // The most trial steps, each computing the function at every point (or
    // at the sample's; at most half of them are taken on a sample).
    int iteration_limit = kDefaultFitIterations;
    // Called after every trial step with the steps so far and the residual
    // sum of squares (while on a sample, the sample's estimate of it);
    // returning false stops the fit (outcome interrupted).
    std::function<bool(int iteration, double residual_sum_of_squares)> keep_going;
    // Threads to share the points with; null computes on the caller's.
    WorkerPool* workers = nullptr;
    // The sample's size (0: never sample).
    std::size_t sample_points = kFitSamplePoints;
};

enum class FitOutcome {
    converged,
    no_points,
    too_few_points,      // fewer points than fitted parameters
    parameter_not_used,  // a fitted parameter the function does not read
    function_fails,      // the function fails, or is not finite, at a point
    no_convergence,      // the iteration limit came first
    interrupted,         // keep_going said stop
};

struct FittedParameter {
    int number = 0;  // n of Pn
    double value = 0.0;
    // sqrt(s^2 [(J^T J)^-1]nn) with s^2 = residual sum of squares / (points -
    // parameters). NaN when it cannot be known: as many points as
    // parameters, or the points do not tell this parameter apart from the
    // others (the function depends on them only together).
    double standard_error = 0.0;
};

struct FitResult {
    FitOutcome outcome = FitOutcome::converged;
    // The fitted parameters in increasing number: the answer when
    // converged; the values reached when stopped early (no_convergence,
    // interrupted); the start values otherwise. Standard errors only when
    // converged.
    std::vector<FittedParameter> parameters;
    // Of the values in `parameters` (not known for the outcomes before the
    // fit starts: no_points to function_fails).
    double residual_sum_of_squares = 0.0;
    int iterations = 0;  // trial steps taken, on the sample and on all points
    // parameter_not_used: the lowest such parameter number.
    int unused_parameter = -1;
    // function_fails: the first point (index into the points) where the
    // function fails at the start values, its x, and the evaluator's
    // message (none when the value was computed but was not finite).
    std::size_t failed_point = 0;
    double failed_x = 0.0;
    std::optional<Message> failure_message;
};

FitResult fit_least_squares(const FitRequest& request);

}  // namespace kelvorin
