// Moré's scaled Levenberg-Marquardt method for min ||f(u)||^2 over at most
// ten unknowns u (J. J. Moré, "The Levenberg-Marquardt algorithm:
// implementation and theory", 1978, as MINPACK's lmstr builds it): a trust
// region in the unknowns scaled by the Jacobian's column norms, the
// Levenberg-Marquardt parameter found by Newton's method on the region's
// radius, each step solved by QR from the triangular factor of J.
//
// The problem supplies ||f(u)|| (or says that f cannot be computed at u: such
// a trial is rejected and the region shrinks) and the factor of J at u from
// numerical differences. The method runs on forward differences until it
// converges, then goes on with central differences, whose error is far
// smaller, until it converges again: the answer is as accurate as central
// differences allow, for about one forward iteration's extra cost.
#pragma once

#include <functional>

#include "curve/triangular_rows.h"

namespace kelvorin {

enum class Differences { forward, central };

class LeastSquaresProblem {
public:
    virtual ~LeastSquaresProblem() = default;
    // ||f(u)||, false when f cannot be computed at u (or is not finite).
    virtual bool residual_norm(const UnknownVector& u, double& norm) = 0;
    // The triangular factor of [J(u) | f(u)], J by the differences asked for.
    virtual TriangularRows linearize(const UnknownVector& u, Differences differences) = 0;
};

struct MarquardtOptions {
    // The most trial steps (each computes f once).
    int max_trials = 1000;
    // Converged when the relative reduction of ||f||^2, actual and predicted,
    // is at most this.
    double reduction_tolerance = 1e-12;
    // Converged when the trust region's radius is at most this fraction of
    // the scaled unknowns' norm.
    double step_tolerance = 1e-10;
    // Go on with central differences after converging with forward ones
    // (off: stop there, for a first approximation).
    bool refine_centrally = true;
    // Called after each trial step with the steps so far and ||f||^2; false
    // stops the method.
    std::function<bool(int trials, double sum_of_squares)> keep_going;
};

enum class MarquardtStop { converged, trial_limit, interrupted };

struct MarquardtResult {
    MarquardtStop stop = MarquardtStop::converged;
    UnknownVector u{};
    double norm = 0.0;    // ||f(u)||
    int iterations = 0;   // Jacobians computed
    int trials = 0;       // trial steps taken
    // The factor of [J | f] at u by central differences, when the last
    // Jacobian was taken there (so the caller need not compute it again).
    bool factor_at_u = false;
    TriangularRows factor;
};

// start: the first n entries are the starting point, where f must be
// computable with ||f|| = start_norm.
MarquardtResult levenberg_marquardt(LeastSquaresProblem& problem, int n, const UnknownVector& start,
                                    double start_norm, const MarquardtOptions& options);

}  // namespace kelvorin
