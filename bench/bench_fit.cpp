// A least-squares fit of 100,000 points, as FIT runs it: a peak on a
// baseline (four parameters) and an exponential decay (three), the models
// compiled by the expression compiler, from starts a user might type. Each
// runs on the calling thread alone and with one helper thread, and, when
// GSL is there, beside GSL's trust-region Levenberg-Marquardt
// (gsl_multifit_nlinear, forward-difference Jacobian, QR) computing the
// same compiled model. Both also fit the NIST reference problems of the
// tests from both starts, and report the fewest certified digits reached.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/worker_pool.h"
#include "curve/least_squares.h"
#include "expr/expression.h"

#ifdef KELVORIN_HAVE_GSL
#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>
#endif

namespace {

// A model in X and P1.., the parameter values its points are made from, the values the fit starts
// from, and the X range the points cover evenly.
struct FitWorkload {
    const char* model;
    std::vector<double> truth;  // P1.. of the points
    std::vector<double> start;  // P1.. the fit starts from
    double x_min;
    double x_max;
};

// At truth, a peak of height 5 centred at X=5 with width 1, on a baseline of 0.5.
const FitWorkload kPeak{"P1*EXP(-(((X-P2)/P3)^2))+P4", {5.0, 5.0, 1.0, 0.5}, {3.0, 4.5, 1.5, 0.0}, 0.0, 10.0};
const FitWorkload kDecay{"P1*EXP(-P2*X)+P3", {4.0, 0.7, 0.5}, {1.0, 1.0, 0.0}, 0.0, 10.0};

constexpr std::size_t kPoints = 100000;
// The large case: fitted on a sample first (as FIT does), and on all points
// throughout.
constexpr std::size_t kManyPoints = 1000000;

// The model at the true values, plus a deterministic noise of 1%.
void make_points(const kelvorin::expr::CompiledExpression& model, const FitWorkload& workload,
                 std::vector<double>& x, std::vector<double>& y, std::size_t count) {
    // Parameter slots are indexed from 1. Workload entry k fills slot k+1 and marks it defined, so
    // P1 reads values[1].
    std::array<double, 10> values{};
    std::array<std::int16_t, 10> defined{};
    for (std::size_t k = 0; k < workload.truth.size(); ++k) {
        values[k + 1] = workload.truth[k];
        defined[k + 1] = 1;
    }
    const kelvorin::expr::EvaluationContext context{values.data(), defined.data(), nullptr};
    for (std::size_t i = 0; i < count; ++i) {
        // Points are spaced evenly and include both ends. With count 100000 over 0..10, the step
        // is 10/99999.
        const double xi =
            workload.x_min + (workload.x_max - workload.x_min) * static_cast<double>(i) / static_cast<double>(count - 1);
        double yi = 0.0;
        kelvorin::expr::evaluate(model, xi, yi, context);
        x.push_back(xi);
        // The noise depends only on i, so every run fits identical data. Its amplitude is 0.05.
        y.push_back(yi + 0.05 * std::sin(12.9898 * static_cast<double>(i)));
    }
}

// The workload's model, compiled, and its points.
struct Problem {
    // messages is declared before compiler, so it is constructed first and the compiler receives a
    // built log. Points are made only when the model compiled; otherwise x and y stay empty.
    explicit Problem(const FitWorkload& workload, std::size_t count = kPoints) : compiler(messages) {
        std::string text = workload.model;
        model = compiler.compile_expression(text.data(), true);
        if (model) make_points(model, workload, x, y, count);
    }
    kelvorin::MessageLog messages;
    kelvorin::expr::ExpressionCompiler compiler;
    kelvorin::expr::CompiledExpression model;
    std::vector<double> x;
    std::vector<double> y;
};

void fit(benchmark::State& state, const FitWorkload& workload) {
    const Problem problem(workload);
    if (!problem.model) {
        state.SkipWithError("does not compile");
        return;
    }
    const kelvorin::expr::CompiledExpression& model = problem.model;
    const std::vector<double>& x = problem.x;
    const std::vector<double>& y = problem.y;
    // range(0) counts threads including the caller. Arg(1) makes a pool of 0 helpers and Arg(2) a
    // pool of one.
    kelvorin::WorkerPool workers(static_cast<int>(state.range(0)) - 1);

    kelvorin::FitRequest request;
    request.function = &model;
    request.x_values = x;
    request.y_values = y;
    // Each start value goes to slot k+1, and the same slot is flagged as fitted.
    for (std::size_t k = 0; k < workload.start.size(); ++k) {
        request.parameter_values[k + 1] = workload.start[k];
        request.fitted.set(k + 1);
    }
    // With one thread the request carries no pool at all, not an empty one.
    request.workers = state.range(0) > 1 ? &workers : nullptr;
    kelvorin::FitResult result;
    // Each iteration refits from the same start. After the loop, result holds the last run, whose
    // outcome and iteration count are reported.
    for (auto _ : state) {
        result = kelvorin::fit_least_squares(request);
        benchmark::DoNotOptimize(result);
    }
    if (result.outcome != kelvorin::FitOutcome::converged) state.SkipWithError("did not converge");
    state.counters["iterations"] = result.iterations;
    state.counters["points"] = static_cast<double>(kPoints);
}

// A million points on the calling thread: range(0) is the sample's size
// (0: every step on all points).
void fit_many(benchmark::State& state, const FitWorkload& workload) {
    const Problem problem(workload, kManyPoints);
    kelvorin::FitRequest request;
    request.function = &problem.model;
    request.x_values = problem.x;
    request.y_values = problem.y;
    for (std::size_t k = 0; k < workload.start.size(); ++k) {
        request.parameter_values[k + 1] = workload.start[k];
        request.fitted.set(k + 1);
    }
    // kFitSamplePoints fits a sample first. 0 runs every step on all million points.
    request.sample_points = static_cast<std::size_t>(state.range(0));
    kelvorin::FitResult result;
    for (auto _ : state) {
        result = kelvorin::fit_least_squares(request);
        benchmark::DoNotOptimize(result);
    }
    if (result.outcome != kelvorin::FitOutcome::converged) state.SkipWithError("did not converge");
    state.counters["iterations"] = result.iterations;
    state.counters["points"] = static_cast<double>(kManyPoints);
}

// The two args put the sampled fit beside the all-point fit of the same million points.
BENCHMARK_CAPTURE(fit_many, decay, kDecay)
    ->Name("fit/decay_1M_points_3_parameters")
    ->ArgName("sample")
    ->Arg(static_cast<std::int64_t>(kelvorin::kFitSamplePoints))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arg values are thread counts: the calling thread alone, then one helper.
BENCHMARK_CAPTURE(fit, peak, kPeak)
    ->Name("fit/peak_100k_points_4_parameters")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fit, decay, kDecay)
    ->Name("fit/decay_100k_points_3_parameters")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One NIST problem of tests/fixtures/nist: its model (P1..Pk for NIST's
// b1..bk), starts, certified values and points.
struct NistProblem {
    std::string model;
    // Usually two starting vectors, from the header lines start 1 and start 2, each with one value
    // per parameter.
    std::vector<std::vector<double>> starts;
    std::vector<double> certified;
    std::vector<double> certified_errors;
    std::vector<double> x;
    std::vector<double> y;
};

// Reads whitespace-separated numbers up to the first token that is not one. For example, "2.5 3e-1
// x 4" gives {2.5, 0.3}.
std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v = 0; in >> v;) values.push_back(v);
    return values;
}

// Eight problems with two starts each make the sixteen fits of the NIST benchmarks.
std::vector<NistProblem> nist_problems() {
    std::vector<NistProblem> problems;
    for (const char* name : {"Misra1a", "Chwirut2", "Lanczos3", "Gauss2", "DanWood", "Misra1b", "Kirby2", "MGH17"}) {
        // A missing file reads as empty. Its header then has no certified values, and the problem
        // is dropped.
        std::ifstream in(std::string(KELVORIN_SOURCE_FONT_DIR) + "/../tests/fixtures/nist/" + name + ".dat");
        std::map<std::string, std::string> header;
        NistProblem problem;
        for (std::string line; std::getline(in, line);) {
            const std::size_t colon = line.find(':');
            // Header lines begin with "# " and hold a colon. The key lies between them and the
            // value after the colon, so "# start 1: 500 1e-4" stores " 500 1e-4" under "start 1".
            if (line.rfind("# ", 0) == 0 && colon != std::string::npos) {
                header[line.substr(2, colon - 2)] = line.substr(colon + 1);
            } else if (const std::vector<double> pair = numbers(line); pair.size() == 2) {
                problem.x.push_back(pair[0]);
                problem.y.push_back(pair[1]);
            }
        }
        const std::string& model = header["model"];
        // The model is what follows the first '='. With no '=', npos + 1 wraps to 0 and the whole
        // text is kept.
        problem.model = model.substr(model.find('=') + 1);
        problem.starts = {numbers(header["start 1"]), numbers(header["start 2"])};
        problem.certified = numbers(header["certified values"]);
        problem.certified_errors = numbers(header["certified standard errors"]);
        if (!problem.certified.empty()) problems.push_back(problem);
    }
    return problems;
}

// Decimal digits to which value agrees with certified (0 when none).
double agreeing_digits(double value, double certified) {
    // An exact match scores 17, the ceiling used as the starting score.
    if (value == certified) return 17.0;
    // Digits are minus log10 of the relative error. For value 1.0001 against certified 1, the
    // error is 1e-4, giving 4 digits.
    const double digits = -std::log10(std::fabs(value - certified) / std::fabs(certified));
    // A certified 0 makes the division infinite and the digits non-finite, so it scores 0. A
    // relative error above 1 gives negative digits, which are raised to 0.
    return std::isfinite(digits) ? std::max(0.0, digits) : 0.0;
}

// What the sixteen fits of one run reached: how many did not converge, and
// the fewest digits among those that did.
struct NistScore {
    // value_digits and error_digits start at the ceiling and only fall, through min, as converged
    // fits are added.
    double value_digits = 17.0;
    double error_digits = 17.0;
    int failures = 0;
    // A fit that did not converge counts as a failure and leaves the digit minima untouched.
    // values and errors are indexed for every certified parameter, so they need at least that many
    // entries.
    void add(bool converged, const std::vector<double>& values, const std::vector<double>& errors,
             const NistProblem& problem) {
        if (!converged) {
            ++failures;
            return;
        }
        for (std::size_t k = 0; k < problem.certified.size(); ++k) {
            value_digits = std::min(value_digits, agreeing_digits(values[k], problem.certified[k]));
            error_digits = std::min(error_digits, agreeing_digits(errors[k], problem.certified_errors[k]));
        }
    }
    void report(benchmark::State& state) const {
        state.counters["value_digits"] = value_digits;
        state.counters["error_digits"] = error_digits;
        state.counters["failures"] = failures;
    }
};

void nist(benchmark::State& state) {
    const std::vector<NistProblem> problems = nist_problems();
    kelvorin::MessageLog messages;
    kelvorin::expr::ExpressionCompiler compiler(messages);
    std::vector<kelvorin::expr::CompiledExpression> models;
    // Models are compiled once, before timing. models[m] belongs to problems[m].
    for (const NistProblem& problem : problems) {
        std::string text = problem.model;
        models.push_back(compiler.compile_expression(text.data(), true));
    }
    NistScore score;
    for (auto _ : state) {
        // The score is reset each iteration, so the counters describe one pass of the fits and do
        // not add up across iterations.
        score = NistScore();
        for (std::size_t m = 0; m < problems.size(); ++m) {
            const NistProblem& problem = problems[m];
            for (const std::vector<double>& start : problem.starts) {
                kelvorin::FitRequest request;
                request.function = &models[m];
                request.x_values = problem.x;
                request.y_values = problem.y;
                for (std::size_t k = 0; k < start.size(); ++k) {
                    request.parameter_values[k + 1] = start[k];
                    request.fitted.set(k + 1);
                }
                // The fit runs on the calling thread, since the request sets no pool.
                const kelvorin::FitResult result = kelvorin::fit_least_squares(request);
                std::vector<double> values;
                std::vector<double> errors;
                for (const kelvorin::FittedParameter& p : result.parameters) {
                    values.push_back(p.value);
                    errors.push_back(p.standard_error);
                }
                score.add(result.outcome == kelvorin::FitOutcome::converged, values, errors, problem);
            }
        }
    }
    score.report(state);
}

BENCHMARK(nist)->Name("fit/nist_16_fits")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KELVORIN_HAVE_GSL
// GSL's residual function: the same compiled model at every point.
int gsl_residuals(const gsl_vector* parameters, void* data, gsl_vector* f) {
    // fdf.params carries the Problem. GSL's parameter k is written to slot k+1, as P(k+1).
    const Problem& problem = *static_cast<const Problem*>(data);
    std::array<double, 10> values{};
    std::array<std::int16_t, 10> defined{};
    for (std::size_t k = 0; k < parameters->size; ++k) {
        values[k + 1] = gsl_vector_get(parameters, k);
        defined[k + 1] = 1;
    }
    const kelvorin::expr::EvaluationContext context{values.data(), defined.data(), nullptr};
    for (std::size_t i = 0; i < problem.x.size(); ++i) {
        double value = 0.0;
        // A failed evaluation or a non-finite value returns GSL_EDOM and stops filling f.
        if (!kelvorin::expr::evaluate(problem.model, problem.x[i], value, context) || !std::isfinite(value))
            return GSL_EDOM;
        // The residual is model minus data.
        gsl_vector_set(f, i, value - problem.y[i]);
    }
    return GSL_SUCCESS;
}

// GSL's documented defaults and example tolerances (xtol and gtol 1e-8).
void gsl_fit(benchmark::State& state, const FitWorkload& workload) {
    Problem problem(workload);
    const std::size_t p = workload.start.size();
    // fdf is zero-initialized, so no Jacobian function is set and GSL uses its finite-difference
    // Jacobian.
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = gsl_residuals;
    fdf.n = problem.x.size();
    fdf.p = p;
    fdf.params = &problem;
    const gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    gsl_multifit_nlinear_workspace* work =
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, fdf.n, p);
    // start is a mutable copy because gsl_vector_view_array takes a non-const pointer. Each
    // iteration re-initializes from it, so every run begins at the workload's start.
    std::vector<double> start = workload.start;
    int iterations = 0;
    int status = GSL_SUCCESS;
    for (auto _ : state) {
        gsl_vector_view x0 = gsl_vector_view_array(start.data(), p);
        gsl_multifit_nlinear_init(&x0.vector, &fdf, work);
        int info = 0;
        // At most 1000 iterations, with xtol and gtol of 1e-8, ftol of 0, and no callback.
        status = gsl_multifit_nlinear_driver(1000, 1e-8, 1e-8, 0.0, nullptr, nullptr, &info, work);
        // The covariance, as the fit engine gives standard errors too.
        gsl_matrix* covariance = gsl_matrix_alloc(p, p);
        // The covariance is computed and freed inside the timed loop, so its cost is counted as
        // the engine's standard errors are.
        gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(work), 0.0, covariance);
        gsl_matrix_free(covariance);
        iterations = static_cast<int>(gsl_multifit_nlinear_niter(work));
    }
    // Only the status of the last iteration is checked.
    if (status != GSL_SUCCESS) state.SkipWithError("did not converge");
    state.counters["iterations"] = iterations;
    state.counters["points"] = static_cast<double>(kPoints);
    gsl_multifit_nlinear_free(work);
}

// GSL on the NIST problems, as gsl_fit runs it; the standard errors from
// its covariance and residual sum of squares.
void gsl_nist(benchmark::State& state) {
    const std::vector<NistProblem> problems = nist_problems();
    kelvorin::MessageLog messages;
    kelvorin::expr::ExpressionCompiler compiler(messages);
    NistScore score;
    std::vector<std::unique_ptr<Problem>> prepared;
    for (const NistProblem& nist_problem : problems) {
        // The Problem is built from a workload with no points, then its model, x and y are
        // replaced with the NIST problem's.
        auto problem = std::make_unique<Problem>(FitWorkload{"", {}, {}, 0.0, 0.0});
        std::string text = nist_problem.model;
        problem->model = compiler.compile_expression(text.data(), true);
        problem->x = nist_problem.x;
        problem->y = nist_problem.y;
        prepared.push_back(std::move(problem));
    }
    for (auto _ : state) {
        score = NistScore();
        for (std::size_t m = 0; m < problems.size(); ++m) {
            const NistProblem& nist_problem = problems[m];
            // The number of fitted parameters is the count of certified values.
            const std::size_t p = nist_problem.certified.size();
            gsl_multifit_nlinear_fdf fdf{};
            fdf.f = gsl_residuals;
            fdf.n = nist_problem.x.size();
            fdf.p = p;
            fdf.params = prepared[m].get();
            const gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
            // Each start is copied by value to give GSL a non-const array.
            for (std::vector<double> start : nist_problem.starts) {
                // A workspace is allocated and freed for every fit inside the timed loop, so its
                // setup is counted.
                gsl_multifit_nlinear_workspace* work =
                    gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, fdf.n, p);
                gsl_vector_view x0 = gsl_vector_view_array(start.data(), p);
                gsl_multifit_nlinear_init(&x0.vector, &fdf, work);
                int info = 0;
                const int status = gsl_multifit_nlinear_driver(1000, 1e-8, 1e-8, 0.0, nullptr, nullptr, &info, work);
                gsl_matrix* covariance = gsl_matrix_alloc(p, p);
                gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(work), 0.0, covariance);
                double rss = 0.0;
                // rss is f·f, the residual sum of squares at the solution.
                gsl_blas_ddot(work->f, work->f, &rss);
                std::vector<double> values;
                std::vector<double> errors;
                for (std::size_t k = 0; k < p; ++k) {
                    values.push_back(gsl_vector_get(work->x, k));
                    // Each standard error is sqrt(rss/(n-p) * covariance[k][k]). For example, rss
                    // 0.12 with n 14 and p 2 gives a variance of 0.01, and a diagonal entry of 4
                    // gives an error of 0.2.
                    const double variance = rss / static_cast<double>(fdf.n - p);
                    errors.push_back(std::sqrt(variance * gsl_matrix_get(covariance, k, k)));
                }
                // Only GSL_SUCCESS counts as converged. Errors are still compared against
                // certified_errors.
                score.add(status == GSL_SUCCESS, values, errors, nist_problem);
                gsl_matrix_free(covariance);
                gsl_multifit_nlinear_free(work);
            }
        }
    }
    score.report(state);
}

BENCHMARK(gsl_nist)->Name("fit/gsl_nist_16_fits")->Unit(benchmark::kMillisecond)->UseRealTime();
// The GSL fits take no thread argument and run on the calling thread.
BENCHMARK_CAPTURE(gsl_fit, peak, kPeak)
    ->Name("fit/gsl_peak_100k_points_4_parameters")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(gsl_fit, decay, kDecay)
    ->Name("fit/gsl_decay_100k_points_3_parameters")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace
