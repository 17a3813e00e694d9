#include "curve/levenberg_marquardt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace kelvorin {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The first radius: this factor times the scaled norm of the start.
constexpr double kInitialRadiusFactor = 100.0;
// A trial is taken when it achieves this share of the predicted reduction.
constexpr double kAcceptRatio = 1e-4;

// ||D v|| for the first n entries.
double scaled_length(const UnknownVector& d, const UnknownVector& v, int n) {
    UnknownVector product{};
    for (int j = 0; j < n; ++j) product[at(j)] = d[at(j)] * v[at(j)];
    return scaled_norm(product.data(), n);
}

// The solution of min || [R; D P^T] z - [qtb; 0] || by Givens rotations that
// fold the diagonal D into R, and the triangular S of the folded system:
// its diagonal in s_diagonal, the rest of S transposed in the strict lower
// triangle of s. The upper triangle of s is R's.
struct DampedSolution {
    UnknownVector x{};
    SquareMatrix s;
    UnknownVector s_diagonal{};
};

DampedSolution solve_damped(const PivotedFactor& factor, const UnknownVector& d) {
    const int n = factor.unknowns;
    DampedSolution out;
    SquareMatrix& s = out.s;
    UnknownVector& row = out.s_diagonal;  // the row of D being folded in, then S's diagonal
    UnknownVector rhs = factor.qtb;
    for (int j = 0; j < n; ++j) {
        for (int i = j; i < n; ++i) {
            s(j, i) = factor.r(j, i);
            s(i, j) = factor.r(j, i);
        }
    }
    for (int j = 0; j < n; ++j) {
        const double dj = d[at(factor.permutation[at(j)])];
        if (dj != 0.0) {
            std::fill(row.begin() + j, row.begin() + n, 0.0);
            row[at(j)] = dj;
            double extra = 0.0;  // the folded row's right-hand side (zero at first)
            for (int k = j; k < n; ++k) {
                if (row[at(k)] == 0.0) continue;
                double c = 0.0;
                double sn = 0.0;
                const double a = s(k, k);
                const double b = row[at(k)];
                if (std::fabs(a) < std::fabs(b)) {
                    const double cotangent = a / b;
                    sn = 1.0 / std::sqrt(1.0 + cotangent * cotangent);
                    c = sn * cotangent;
                } else {
                    const double tangent = b / a;
                    c = 1.0 / std::sqrt(1.0 + tangent * tangent);
                    sn = c * tangent;
                }
                s(k, k) = c * a + sn * b;
                const double folded = c * rhs[at(k)] + sn * extra;
                extra = c * extra - sn * rhs[at(k)];
                rhs[at(k)] = folded;
                for (int i = k + 1; i < n; ++i) {
                    const double sik = s(i, k);
                    s(i, k) = c * sik + sn * row[at(i)];
                    row[at(i)] = c * row[at(i)] - sn * sik;
                }
            }
        }
        row[at(j)] = s(j, j);
        s(j, j) = factor.r(j, j);
    }
    // Back substitution with S; a singular S gives the least-squares
    // solution that is zero in its trailing unknowns.
    int rank = n;
    for (int j = 0; j < n; ++j) {
        if (row[at(j)] == 0.0 && rank == n) rank = j;
        if (rank < n) rhs[at(j)] = 0.0;
    }
    for (int j = rank - 1; j >= 0; --j) {
        double sum = 0.0;
        for (int i = j + 1; i < rank; ++i) sum += s(i, j) * rhs[at(i)];
        rhs[at(j)] = (rhs[at(j)] - sum) / row[at(j)];
    }
    for (int j = 0; j < n; ++j) out.x[at(factor.permutation[at(j)])] = rhs[at(j)];
    return out;
}

// Moré's choice of the Levenberg-Marquardt parameter: par = 0 when the
// Gauss-Newton step x of J x ~ f lies inside the region (||D x|| at most
// 1.1 radius); otherwise par > 0 with ||D x(par)|| within a tenth of the
// radius, found by a safeguarded Newton iteration between bounds on par
// (at most ten solves). par comes in as the last value (the first guess)
// and goes out as the one used. Returns x (the step is -x).
UnknownVector lm_step(const PivotedFactor& factor, const UnknownVector& diag, double radius, double& par) {
    const int n = factor.unknowns;
    const SquareMatrix& r = factor.r;
    const auto& permutation = factor.permutation;
    UnknownVector x{};
    UnknownVector work = factor.qtb;

    // The Gauss-Newton step, least-squares when R is singular.
    int rank = n;
    for (int j = 0; j < n; ++j) {
        if (r(j, j) == 0.0 && rank == n) rank = j;
        if (rank < n) work[at(j)] = 0.0;
    }
    for (int j = rank - 1; j >= 0; --j) {
        work[at(j)] /= r(j, j);
        for (int i = 0; i < j; ++i) work[at(i)] -= r(i, j) * work[at(j)];
    }
    for (int j = 0; j < n; ++j) x[at(permutation[at(j)])] = work[at(j)];

    UnknownVector dx{};
    for (int j = 0; j < n; ++j) dx[at(j)] = diag[at(j)] * x[at(j)];
    double dx_norm = scaled_norm(dx.data(), n);
    double excess = dx_norm - radius;
    if (excess <= 0.1 * radius) {
        par = 0.0;
        return x;
    }

    // A lower bound from the Newton step at par = 0 (full rank only).
    double lower = 0.0;
    if (rank == n) {
        for (int j = 0; j < n; ++j) {
            const int l = permutation[at(j)];
            work[at(j)] = diag[at(l)] * (dx[at(l)] / dx_norm);
        }
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i < j; ++i) sum += r(i, j) * work[at(i)];
            work[at(j)] = (work[at(j)] - sum) / r(j, j);
        }
        const double length = scaled_norm(work.data(), n);
        lower = ((excess / radius) / length) / length;
    }
    // An upper bound from the scaled gradient.
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += r(i, j) * factor.qtb[at(i)];
        work[at(j)] = sum / diag[at(permutation[at(j)])];
    }
    const double gradient_norm = scaled_norm(work.data(), n);
    double upper = gradient_norm / radius;
    if (upper == 0.0) upper = DBL_MIN / std::min(radius, 0.1);

    par = std::clamp(par, lower, upper);
    if (par == 0.0) par = gradient_norm / dx_norm;

    for (int iteration = 1;; ++iteration) {
        if (par == 0.0) par = std::max(DBL_MIN, 0.001 * upper);
        UnknownVector d{};
        const double root = std::sqrt(par);
        for (int j = 0; j < n; ++j) d[at(j)] = root * diag[at(j)];
        const DampedSolution solution = solve_damped(factor, d);
        x = solution.x;
        for (int j = 0; j < n; ++j) dx[at(j)] = diag[at(j)] * x[at(j)];
        dx_norm = scaled_norm(dx.data(), n);
        const double previous_excess = excess;
        excess = dx_norm - radius;
        // Close enough, or the lower bound is zero and the excess, already
        // negative, grows no further, or ten tries.
        if (std::fabs(excess) <= 0.1 * radius ||
            (lower == 0.0 && excess <= previous_excess && previous_excess < 0.0) || iteration == 10)
            break;
        // Newton's correction of par for the equation ||D x(par)|| = radius.
        for (int j = 0; j < n; ++j) {
            const int l = permutation[at(j)];
            work[at(j)] = diag[at(l)] * (dx[at(l)] / dx_norm);
        }
        for (int j = 0; j < n; ++j) {
            work[at(j)] /= solution.s_diagonal[at(j)];
            for (int i = j + 1; i < n; ++i) work[at(i)] -= solution.s(i, j) * work[at(j)];
        }
        const double length = scaled_norm(work.data(), n);
        const double correction = ((excess / radius) / length) / length;
        if (excess > 0.0) lower = std::max(lower, par);
        if (excess < 0.0) upper = std::min(upper, par);
        par = std::max(lower, par + correction);
    }
    return x;
}

}  // namespace

MarquardtResult levenberg_marquardt(LeastSquaresProblem& problem, int n, const UnknownVector& start,
                                    double start_norm, const MarquardtOptions& options) {
    MarquardtResult result;
    result.u = start;
    result.norm = start_norm;
    if (n == 0) return result;

    UnknownVector& u = result.u;
    double& norm = result.norm;
    UnknownVector diag{};
    double radius = 0.0;
    double u_norm = 0.0;
    double par = 0.0;
    Differences differences = Differences::forward;
    bool scaled = false;       // diag set from the first Jacobian
    bool new_region = true;    // the region starts afresh at this Jacobian
    bool first_trial = true;   // no trial taken in this region yet

    for (;;) {
        const TriangularRows rows = problem.linearize(u, differences);
        ++result.iterations;
        result.factor_at_u = differences == Differences::central;
        if (result.factor_at_u) result.factor = rows;
        const PivotedFactor factor = pivot_if_singular(rows);

        UnknownVector column_norms{};
        for (int j = 0; j < n; ++j) {
            UnknownVector column{};
            for (int i = 0; i <= j; ++i) column[at(i)] = rows.r()(i, j);
            column_norms[at(j)] = scaled_norm(column.data(), j + 1);
        }
        if (!scaled) {
            for (int j = 0; j < n; ++j) diag[at(j)] = column_norms[at(j)] == 0.0 ? 1.0 : column_norms[at(j)];
            scaled = true;
        }
        if (new_region) {
            u_norm = scaled_length(diag, u, n);
            radius = u_norm == 0.0 ? kInitialRadiusFactor : kInitialRadiusFactor * u_norm;
            par = 0.0;
            new_region = false;
            first_trial = true;
        }

        // The largest cosine between f and a column of J: zero at a
        // stationary point.
        double gradient = 0.0;
        if (norm != 0.0) {
            for (int j = 0; j < n; ++j) {
                const int l = factor.permutation[at(j)];
                if (column_norms[at(l)] == 0.0) continue;
                double sum = 0.0;
                for (int i = 0; i <= j; ++i) sum += factor.r(i, j) * (factor.qtb[at(i)] / norm);
                gradient = std::max(gradient, std::fabs(sum / column_norms[at(l)]));
            }
        }

        bool converged = gradient <= DBL_EPSILON;
        if (!converged) {
            for (int j = 0; j < n; ++j) diag[at(j)] = std::max(diag[at(j)], column_norms[at(j)]);
            for (;;) {
                const UnknownVector x = lm_step(factor, diag, radius, par);
                UnknownVector step{};
                UnknownVector trial{};
                for (int j = 0; j < n; ++j) {
                    step[at(j)] = -x[at(j)];
                    trial[at(j)] = u[at(j)] + step[at(j)];
                }
                const double step_norm = scaled_length(diag, step, n);
                if (first_trial) radius = std::min(radius, step_norm);

                ++result.trials;
                double trial_norm = 0.0;
                if (!problem.residual_norm(trial, trial_norm)) trial_norm = std::numeric_limits<double>::infinity();
                const double actual = 0.1 * trial_norm < norm ? 1.0 - (trial_norm / norm) * (trial_norm / norm) : -1.0;

                // The reduction the linear model predicts, and its
                // directional derivative, both relative to ||f||^2.
                UnknownVector predicted_change{};
                for (int i = 0; i < n; ++i) {
                    double sum = 0.0;
                    for (int j = i; j < n; ++j) sum += factor.r(i, j) * step[at(factor.permutation[at(j)])];
                    predicted_change[at(i)] = sum;
                }
                const double model_part = scaled_norm(predicted_change.data(), n) / norm;
                const double damping_part = std::sqrt(par) * step_norm / norm;
                const double predicted = model_part * model_part + damping_part * damping_part / 0.5;
                const double derivative = -(model_part * model_part + damping_part * damping_part);
                const double ratio = predicted != 0.0 ? actual / predicted : 0.0;

                // A poor agreement shrinks the region (by how far up a
                // quadratic along the step puts the minimum, when the sum
                // rose), a good one doubles it; par moves the other way.
                if (ratio <= 0.25) {
                    double shrink = actual >= 0.0 ? 0.5 : 0.5 * derivative / (derivative + 0.5 * actual);
                    if (0.1 * trial_norm >= norm || shrink < 0.1) shrink = 0.1;
                    radius = shrink * std::min(radius, step_norm / 0.1);
                    par /= shrink;
                } else if (par == 0.0 || ratio >= 0.75) {
                    radius = step_norm / 0.5;
                    par *= 0.5;
                }
                if (ratio >= kAcceptRatio) {
                    result.factor_at_u = false;
                    u = trial;
                    u_norm = scaled_length(diag, u, n);
                    norm = trial_norm;
                    first_trial = false;
                }
                if (options.keep_going && !options.keep_going(result.trials, norm * norm)) {
                    result.stop = MarquardtStop::interrupted;
                    return result;
                }
                const bool small_reduction = 0.5 * ratio <= 1.0 && predicted <= options.reduction_tolerance &&
                                             std::fabs(actual) <= options.reduction_tolerance;
                const bool no_reduction_left = 0.5 * ratio <= 1.0 && predicted <= DBL_EPSILON &&
                                               std::fabs(actual) <= DBL_EPSILON;
                const bool small_region = radius <= options.step_tolerance * u_norm || radius <= DBL_EPSILON * u_norm;
                if (small_reduction || no_reduction_left || small_region) {
                    converged = true;
                    break;
                }
                if (result.trials >= options.max_trials) {
                    result.stop = MarquardtStop::trial_limit;
                    return result;
                }
                if (ratio >= kAcceptRatio) break;
            }
        }
        if (converged) {
            if (differences == Differences::central || !options.refine_centrally) {
                result.stop = MarquardtStop::converged;
                return result;
            }
            differences = Differences::central;
            new_region = true;
        }
    }
}

}  // namespace kelvorin
