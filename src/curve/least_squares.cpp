#include "curve/least_squares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/messages.h"
#include "core/worker_pool.h"
#include "curve/levenberg_marquardt.h"

namespace kelvorin {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The points are split into at most kParts parts of consecutive points,
// whatever the number of threads, and the parts' results are combined in
// order: the same points give the same bits on one thread or four.
constexpr std::size_t kParts = 64;
// Within a part, the function is evaluated for this many points with one
// set of parameter values before the next set.
constexpr std::size_t kBatch = 64;

// A sample takes every kth point with k at least this.
constexpr std::size_t kSampleStride = 4;

// Standard errors are not given for parameters whose unit-scaled Jacobian
// columns are dependent to within this (relative to the largest pivot).
constexpr double kRankTolerance = 1e-10;

// A sum of squares kept as sum * 4^exponent, so that neither huge nor tiny
// residuals overflow or vanish when squared.
struct ScaledSum {
    int exponent = 0;
    double sum = 0.0;

    void add_squares(const double* values, std::size_t count) {
        double largest = 0.0;
        for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
        if (largest == 0.0) return;
        int e = 0;
        std::frexp(largest, &e);
        e = std::clamp(e, DBL_MIN_EXP + 1, DBL_MAX_EXP - 3);
        // Multiplying by a power of two is exact.
        const double unit = std::ldexp(1.0, -e);
        double part = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double scaled = values[i] * unit;
            part += scaled * scaled;
        }
        add({e, part});
    }
    void add(const ScaledSum& other) {
        if (other.sum == 0.0) return;
        if (sum == 0.0) {
            *this = other;
            return;
        }
        const int top = std::max(exponent, other.exponent);
        sum = std::ldexp(sum, 2 * (exponent - top)) + std::ldexp(other.sum, 2 * (other.exponent - top));
        exponent = top;
    }
    double norm() const { return std::ldexp(std::sqrt(sum), exponent); }
};

// Keeps the message the evaluator shows on line 1.
class LastMessage : public Messages {
public:
    std::optional<Message> message;

private:
    void write_line(int line, const Message& shown) override {
        if (line == 1) message = shown;
    }
};

struct PartSums {
    ScaledSum squares;
    std::size_t first_failure = 0;  // the number of points when none
};

// The residuals f(x_i) - y_i of the fitted function at the points, as the
// Levenberg-Marquardt method asks for them: their norm, and the triangular
// factor of their Jacobian in the fitted parameters. The points are count
// of the request's, from index first every stride (all: 0, 1, all).
class ExpressionResiduals final : public LeastSquaresProblem {
public:
    ExpressionResiduals(const FitRequest& request, std::vector<int> fitted, std::size_t first, std::size_t stride,
                        std::size_t count)
        : request_(request), fitted_(std::move(fitted)), first_(first), stride_(stride), count_(count) {
        defined_ = request.parameter_defined;
        for (const int p : fitted_) defined_[at(p)] = 1;
        const std::size_t parts = std::min(kParts, std::max<std::size_t>(count, 1));
        part_size_ = (count + parts - 1) / parts;
        sums_.resize(parts);
        factors_.assign(parts, TriangularRows(unknowns()));
    }

    int unknowns() const { return static_cast<int>(fitted_.size()); }

    UnknownVector start() const {
        UnknownVector u{};
        for (std::size_t k = 0; k < fitted_.size(); ++k) u[k] = request_.parameter_values[at(fitted_[k])];
        return u;
    }

    // P0-P9 with the fitted ones taken from u.
    std::array<double, 10> values_at(const UnknownVector& u) const {
        std::array<double, 10> values = request_.parameter_values;
        for (std::size_t k = 0; k < fitted_.size(); ++k) values[at(fitted_[k])] = u[k];
        return values;
    }

    // ||f(u)||, and the first point where f fails or is not finite (count
    // when none).
    std::size_t first_failure(const UnknownVector& u, double& norm) {
        const std::array<double, 10> values = values_at(u);
        const expr::EvaluationContext context{values.data(), defined_.data(), nullptr};
        for_each_part([&](std::size_t part, std::size_t begin, std::size_t end) {
            PartSums& sums = sums_[part];
            sums = {ScaledSum{}, count_};
            std::array<double, kBatch> residuals{};
            for (std::size_t first = begin; first < end; first += kBatch) {
                const std::size_t batch = std::min(kBatch, end - first);
                for (std::size_t b = 0; b < batch; ++b) {
                    if (!residual(first + b, context, residuals[b])) {
                        sums.first_failure = first + b;
                        return;
                    }
                }
                sums.squares.add_squares(residuals.data(), batch);
            }
        });
        ScaledSum total;
        std::size_t failure = count_;
        for (const PartSums& sums : sums_) {
            total.add(sums.squares);
            failure = std::min(failure, sums.first_failure);
        }
        norm = total.norm();
        return failure;
    }

    bool residual_norm(const UnknownVector& u, double& norm) override {
        return first_failure(u, norm) == count_ && std::isfinite(norm);
    }

    TriangularRows linearize(const UnknownVector& u, Differences differences) override {
        const int n = unknowns();
        const bool central = differences == Differences::central;
        // Steps of about sqrt(eps) (forward) or cbrt(eps) (central) of each
        // value, rounded so that value + step - value is the step exactly.
        const double relative = central ? std::cbrt(DBL_EPSILON) : std::sqrt(DBL_EPSILON);
        const std::array<double, 10> base = values_at(u);
        std::array<std::array<double, 10>, kMaxUnknowns> above{};
        std::array<std::array<double, 10>, kMaxUnknowns> below{};
        UnknownVector step_above{};
        UnknownVector step_below{};
        for (int k = 0; k < n; ++k) {
            const double value = u[at(k)];
            const double step = value == 0.0 ? relative : relative * std::fabs(value);
            above[at(k)] = below[at(k)] = base;
            above[at(k)][at(fitted_[at(k)])] = value + step;
            below[at(k)][at(fitted_[at(k)])] = value - step;
            step_above[at(k)] = (value + step) - value;
            step_below[at(k)] = value - (value - step);
        }
        for_each_part([&](std::size_t part, std::size_t begin, std::size_t end) {
            TriangularRows& rows = factors_[part];
            rows = TriangularRows(n);
            const auto context = [&](const std::array<double, 10>& values) {
                return expr::EvaluationContext{values.data(), defined_.data(), nullptr};
            };
            std::array<double, kBatch> at_base{};
            std::array<std::array<double, kBatch>, kMaxUnknowns> at_above{};
            std::array<std::array<double, kBatch>, kMaxUnknowns> at_below{};
            std::array<std::array<bool, kBatch>, kMaxUnknowns> above_ok{};
            std::array<std::array<bool, kBatch>, kMaxUnknowns> below_ok{};
            std::array<bool, kBatch> base_ok{};
            for (std::size_t first = begin; first < end; first += kBatch) {
                const std::size_t batch = std::min(kBatch, end - first);
                const expr::EvaluationContext base_context = context(base);
                for (std::size_t b = 0; b < batch; ++b) base_ok[b] = residual(first + b, base_context, at_base[b]);
                for (int k = 0; k < n; ++k) {
                    const expr::EvaluationContext up = context(above[at(k)]);
                    for (std::size_t b = 0; b < batch; ++b)
                        above_ok[at(k)][b] = residual(first + b, up, at_above[at(k)][b]);
                    // Forward differences look below only where above fails.
                    const expr::EvaluationContext down = context(below[at(k)]);
                    for (std::size_t b = 0; b < batch; ++b) {
                        below_ok[at(k)][b] = (central || !above_ok[at(k)][b]) &&
                                             residual(first + b, down, at_below[at(k)][b]);
                    }
                }
                for (std::size_t b = 0; b < batch; ++b) {
                    // The base point was accepted, so f is known there;
                    // the check only keeps a surprise out of the factor.
                    if (!base_ok[b]) continue;
                    UnknownVector row{};
                    for (int k = 0; k < n; ++k) {
                        const double f = at_base[b];
                        const double fa = at_above[at(k)][b];
                        const double fb = at_below[at(k)][b];
                        // A side counts when f is known there and the
                        // slope to it is finite (a difference of two huge
                        // values can overflow).
                        const bool up = above_ok[at(k)][b] && std::isfinite((fa - f) / step_above[at(k)]);
                        const bool down = below_ok[at(k)][b] && std::isfinite((f - fb) / step_below[at(k)]);
                        // One-sided where the other side fails; no slope
                        // where both do (the function's edge).
                        const double central_slope = (fa - fb) / (step_above[at(k)] + step_below[at(k)]);
                        row[at(k)] = up && down && std::isfinite(central_slope) ? central_slope
                                     : up                                       ? (fa - f) / step_above[at(k)]
                                     : down                                     ? (f - fb) / step_below[at(k)]
                                                                                : 0.0;
                    }
                    rows.add_row(row.data(), at_base[b]);
                }
            }
        });
        TriangularRows total(n);
        for (const TriangularRows& rows : factors_) total.merge(rows);
        return total;
    }

    // The request's index of point i.
    std::size_t index(std::size_t i) const { return first_ + i * stride_; }

    // The evaluator's message at point i for the values u (none when the
    // value was computed but was not finite).
    std::optional<Message> message_at(std::size_t i, const UnknownVector& u) const {
        const std::array<double, 10> values = values_at(u);
        LastMessage shown;
        const expr::EvaluationContext context{values.data(), defined_.data(), &shown};
        double value = 0.0;
        expr::evaluate(*request_.function, request_.x_values[index(i)], value, context);
        return shown.message;
    }

private:
    // f(x_i) - y_i; false when f fails or the difference is not finite.
    bool residual(std::size_t i, const expr::EvaluationContext& context, double& r) const {
        const std::size_t at = index(i);
        double value = 0.0;
        if (!expr::evaluate(*request_.function, request_.x_values[at], value, context)) return false;
        r = value - request_.y_values[at];
        return std::isfinite(r);
    }

    // Runs work(part, begin, end) for every part, on the workers if any.
    template <class Work>
    void for_each_part(Work&& work) {
        const auto run = [&](int part) {
            const std::size_t index = static_cast<std::size_t>(part);
            const std::size_t begin = std::min(count_, index * part_size_);
            work(index, begin, std::min(count_, begin + part_size_));
        };
        const int parts = static_cast<int>(sums_.size());
        if (request_.workers && parts > 1) {
            request_.workers->run(parts, run);
        } else {
            for (int part = 0; part < parts; ++part) run(part);
        }
    }

    const FitRequest& request_;
    std::vector<int> fitted_;
    std::size_t first_;
    std::size_t stride_;
    std::size_t count_;
    std::size_t part_size_ = 1;
    std::array<std::int16_t, 10> defined_{};
    std::vector<PartSums> sums_;
    std::vector<TriangularRows> factors_;
};

FitResult with_values(FitOutcome outcome, const std::vector<int>& fitted, const UnknownVector& u) {
    FitResult result;
    result.outcome = outcome;
    for (std::size_t k = 0; k < fitted.size(); ++k)
        result.parameters.push_back({fitted[k], u[k], std::numeric_limits<double>::quiet_NaN()});
    return result;
}

}  // namespace

ParameterSet parameters_used(const expr::CompiledExpression& function) {
    ParameterSet used;
    std::vector<const expr::ExpressionNode*> pending;
    if (function.root()) pending.push_back(function.root());
    while (!pending.empty()) {
        const expr::ExpressionNode* node = pending.back();
        pending.pop_back();
        if (node->kind == expr::NodeKind::Parameter && node->subcode < 10) used.set(node->subcode);
        for (const expr::ExpressionNode* child : {node->left, node->right, node->first_arg, node->next_arg})
            if (child) pending.push_back(child);
    }
    return used;
}

FitResult fit_least_squares(const FitRequest& request) {
    std::vector<int> fitted;
    for (int p = 0; p < 10; ++p)
        if (request.fitted.test(at(p))) fitted.push_back(p);
    const std::size_t count = std::min(request.x_values.size(), request.y_values.size());
    ExpressionResiduals residuals(request, fitted, 0, 1, count);
    const UnknownVector start = residuals.start();

    if (count == 0) return with_values(FitOutcome::no_points, fitted, start);
    const ParameterSet used = request.function ? parameters_used(*request.function) : ParameterSet();
    const ParameterSet unused = request.fitted & ~used;
    if (unused.any()) {
        FitResult result = with_values(FitOutcome::parameter_not_used, fitted, start);
        for (int p = 0; p < 10 && result.unused_parameter < 0; ++p)
            if (unused.test(at(p))) result.unused_parameter = p;
        return result;
    }
    if (count < fitted.size()) return with_values(FitOutcome::too_few_points, fitted, start);

    double start_norm = 0.0;
    const std::size_t failure = request.function ? residuals.first_failure(start, start_norm) : 0;
    if (failure < count || !std::isfinite(start_norm)) {
        FitResult result = with_values(FitOutcome::function_fails, fitted, start);
        // A finite residual at every point whose squares still overflow is
        // the function failing at the point that overflows first; it cannot
        // happen with values below 1e153 or so.
        result.failed_point = failure < count ? failure : 0;
        result.failed_x = request.x_values[result.failed_point];
        if (failure < count && request.function) result.failure_message = residuals.message_at(failure, start);
        return result;
    }

    const int n = residuals.unknowns();
    const int limit = std::max(1, request.iteration_limit);
    UnknownVector from = start;
    double from_norm = start_norm;
    int sample_trials = 0;
    const std::size_t stride = request.sample_points > 0 ? count / request.sample_points : 0;
    if (stride >= kSampleStride && n > 0) {
        // The sample's steps count against the limit and report the sum of
        // squares of all points as the sample estimates it.
        ExpressionResiduals sample(request, fitted, stride / 2, stride, count / stride);
        double sample_norm = 0.0;
        sample.first_failure(start, sample_norm);
        const double scale = static_cast<double>(count) / static_cast<double>(count / stride);
        MarquardtOptions options;
        options.max_trials = std::max(1, limit / 2);
        options.refine_centrally = false;
        if (request.keep_going) {
            options.keep_going = [&](int trials, double sum) { return request.keep_going(trials, sum * scale); };
        }
        const MarquardtResult rough = levenberg_marquardt(sample, n, start, sample_norm, options);
        sample_trials = rough.trials;
        if (rough.stop == MarquardtStop::interrupted) {
            FitResult result = with_values(FitOutcome::interrupted, fitted, start);
            result.iterations = sample_trials;
            result.residual_sum_of_squares = start_norm * start_norm;
            return result;
        }
        // Points outside the sample may refuse its answer, or fit it worse
        // than the start: then all points start from the start.
        double rough_norm = 0.0;
        if (residuals.first_failure(rough.u, rough_norm) == count && rough_norm <= start_norm) {
            from = rough.u;
            from_norm = rough_norm;
        }
    }

    MarquardtOptions options;
    options.max_trials = std::max(1, limit - sample_trials);
    if (request.keep_going) {
        options.keep_going = [&](int trials, double sum) { return request.keep_going(sample_trials + trials, sum); };
    }
    const MarquardtResult solved = levenberg_marquardt(residuals, n, from, from_norm, options);

    FitResult result = with_values(solved.stop == MarquardtStop::converged ? FitOutcome::converged
                                   : solved.stop == MarquardtStop::interrupted ? FitOutcome::interrupted
                                                                               : FitOutcome::no_convergence,
                                   fitted, solved.u);
    result.iterations = sample_trials + solved.trials;
    result.residual_sum_of_squares = solved.norm * solved.norm;
    if (result.outcome != FitOutcome::converged || n == 0) return result;

    const TriangularRows factor =
        solved.factor_at_u ? solved.factor : residuals.linearize(solved.u, Differences::central);
    const UnknownVector inverse = inverse_normal_diagonal(factor, kRankTolerance);
    if (count == fitted.size()) return result;  // no degrees of freedom: the errors stay NaN
    // s * sqrt(inverse) with s = ||f|| / sqrt(freedom), kept apart so that
    // residuals too large to square still give their errors.
    const double s = solved.norm / std::sqrt(static_cast<double>(count - fitted.size()));
    for (std::size_t k = 0; k < fitted.size(); ++k) result.parameters[k].standard_error = s * std::sqrt(inverse[k]);
    return result;
}

}  // namespace kelvorin
