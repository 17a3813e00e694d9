// The least-squares engine's outcomes, its answers on problems with a
// closed-form solution, and its behaviour at the edges: dependent
// parameters, no degrees of freedom, trial steps where the function fails,
// residuals too large or too small to square, and worker threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/harness.h"
#include "core/worker_pool.h"
#include "curve/least_squares.h"
#include "curve/triangular_rows.h"

namespace kelvorin {
namespace {

using testing::Harness;

// A function defined as Y1 through the command loop, and points to fit.
struct Fixture {
    explicit Fixture(const char* definition) {
        harness.run({definition});
        EXPECT_TRUE(harness.messages.log().empty()) << definition << ": " << harness.messages.last();
    }
    const expr::CompiledExpression& function() const { return harness.session.settings.functions[0].primary_code; }

    // A request for the parameters `fitted`, all of them defined with the
    // given values.
    FitRequest request(std::initializer_list<std::pair<int, double>> values, std::initializer_list<int> fitted) {
        FitRequest r;
        r.function = &function();
        r.x_values = x;
        r.y_values = y;
        for (const auto& [number, value] : values) {
            r.parameter_values[static_cast<std::size_t>(number)] = value;
            r.parameter_defined[static_cast<std::size_t>(number)] = 1;
        }
        for (const int number : fitted) r.fitted.set(static_cast<std::size_t>(number));
        return r;
    }

    Harness harness;
    std::vector<double> x;
    std::vector<double> y;
};

// A small noise with no pattern the models could follow.
double noise(std::size_t i) { return 0.01 * std::sin(12.9898 * static_cast<double>(i) + 1.0); }

TEST(LeastSquares, ParametersUsed) {
    EXPECT_EQ(parameters_used(Fixture("Y1=P1*X+SIN(P3)").function()), ParameterSet("0000001010"));
    EXPECT_EQ(parameters_used(Fixture("Y1=MAX(P0,P9)+P0*X").function()), ParameterSet("1000000001"));
    EXPECT_EQ(parameters_used(Fixture("Y1=X^2").function()), ParameterSet());
}

TEST(LeastSquares, RefusalsLeaveTheStartValues) {
    struct Case {
        const char* definition;
        std::vector<double> x;
        std::vector<std::pair<int, double>> values;
        std::vector<int> fitted;
        FitOutcome outcome;
        int unused = -1;
        std::size_t failed_point = 0;
        const char* message = nullptr;  // the evaluator's, for function_fails
    };
    const std::vector<Case> cases{
        {"Y1=P1*X", {}, {{1, 2.0}}, {1}, FitOutcome::no_points},
        {"Y1=P1+P2*X", {1.0}, {{1, 2.0}, {2, 3.0}}, {1, 2}, FitOutcome::too_few_points},
        {"Y1=P1*X", {1.0, 2.0}, {{1, 2.0}, {2, 3.0}}, {2, 1}, FitOutcome::parameter_not_used, 2},
        {"Y1=P1*X+P3", {1.0, 2.0}, {{1, 2.0}, {3, 3.0}, {5, 1.0}}, {1, 5, 6}, FitOutcome::parameter_not_used, 5},
        {"Y1=SQRT(X-P1)", {5.0, 1.0, 0.5}, {{1, 2.0}}, {1}, FitOutcome::function_fails, -1, 1,
         "Attempt to take square root of negative number"},
        {"Y1=P1*X+P3", {1.0, 2.0}, {{1, 2.0}}, {1}, FitOutcome::function_fails, -1, 0,
         "Parameter P3 has not been defined"},
        {"Y1=EXP(P1*X)", {1.0, 2.0, 1000.0}, {{1, 1.0}}, {1}, FitOutcome::function_fails, -1, 2},
        {"Y1=P1/(X-1)", {0.0, 2.0, 1.0}, {{1, 1.0}}, {1}, FitOutcome::function_fails, -1, 2,
         "Attempted division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        Fixture f(c.definition);
        f.x = c.x;
        f.y.assign(c.x.size(), 1.0);
        FitRequest request = f.request({}, {});
        for (const auto& [number, value] : c.values) {
            request.parameter_values[static_cast<std::size_t>(number)] = value;
            request.parameter_defined[static_cast<std::size_t>(number)] = 1;
        }
        for (const int number : c.fitted) request.fitted.set(static_cast<std::size_t>(number));
        const FitResult result = fit_least_squares(request);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.unused_parameter, c.unused);
        ASSERT_EQ(result.parameters.size(), c.fitted.size());
        for (const FittedParameter& p : result.parameters)
            EXPECT_EQ(p.value, request.parameter_values[static_cast<std::size_t>(p.number)]);
        if (c.outcome != FitOutcome::function_fails) continue;
        EXPECT_EQ(result.failed_point, c.failed_point);
        EXPECT_EQ(result.failed_x, c.x[c.failed_point]);
        ASSERT_EQ(result.failure_message.has_value(), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(result.failure_message->text(), c.message);
        }
    }
}

// Misra1a's data and model.
void misra1a(Fixture& f) {
    f.x = {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
    f.y = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
}

TEST(LeastSquares, IterationLimitAndInterruptionKeepTheValuesReached) {
    Fixture f("Y1=P1*(1-EXP(-P2*X))");
    misra1a(f);
    FitRequest limited = f.request({{1, 500.0}, {2, 1e-4}}, {1, 2});
    limited.iteration_limit = 3;
    const FitResult stopped = fit_least_squares(limited);
    EXPECT_EQ(stopped.outcome, FitOutcome::no_convergence);
    EXPECT_EQ(stopped.iterations, 3);

    FitRequest watched = f.request({{1, 500.0}, {2, 1e-4}}, {1, 2});
    std::vector<double> sums;
    watched.keep_going = [&](int iteration, double rss) {
        EXPECT_EQ(iteration, static_cast<int>(sums.size()) + 1);
        sums.push_back(rss);
        return iteration < 3;
    };
    const FitResult interrupted = fit_least_squares(watched);
    EXPECT_EQ(interrupted.outcome, FitOutcome::interrupted);
    EXPECT_EQ(interrupted.iterations, 3);
    // Both stopped at the same place, which is better than the start; its
    // sum of squares is the one last reported.
    ASSERT_EQ(sums.size(), 3U);
    EXPECT_EQ(interrupted.residual_sum_of_squares, sums.back());
    EXPECT_EQ(interrupted.parameters[0].value, stopped.parameters[0].value);
    EXPECT_LT(interrupted.residual_sum_of_squares, 5000.0);
    EXPECT_TRUE(std::isnan(interrupted.parameters[0].standard_error));

    const FitResult full = fit_least_squares(f.request({{1, 500.0}, {2, 1e-4}}, {1, 2}));
    EXPECT_EQ(full.outcome, FitOutcome::converged);
    EXPECT_GT(full.iterations, 3);
}

// Ordinary linear regression, y = a + b x, against its closed form.
TEST(LeastSquares, StraightLineMatchesTheClosedForm) {
    Fixture f("Y1=P0+P1*X");
    for (std::size_t i = 0; i < 40; ++i) {
        f.x.push_back(0.25 * static_cast<double>(i) - 3.0);
        f.y.push_back(1.5 - 0.75 * f.x.back() + noise(i));
    }
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const long double n = static_cast<long double>(f.x.size());
    for (std::size_t i = 0; i < f.x.size(); ++i) {
        sx += f.x[i];
        sy += f.y[i];
        sxx += static_cast<long double>(f.x[i]) * f.x[i];
        sxy += static_cast<long double>(f.x[i]) * f.y[i];
    }
    const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const long double intercept = (sy - slope * sx) / n;
    long double rss = 0;
    for (std::size_t i = 0; i < f.x.size(); ++i) {
        const long double r = f.y[i] - intercept - slope * f.x[i];
        rss += r * r;
    }
    const long double variance = rss / (n - 2);
    const long double slope_error = std::sqrt(variance * n / (n * sxx - sx * sx));
    const long double intercept_error = std::sqrt(variance * sxx / (n * sxx - sx * sx));

    // From a start far off, and from zero (a parameter at zero steps by an
    // absolute amount).
    for (const double start : {0.0, 1000.0}) {
        const FitResult result = fit_least_squares(f.request({{0, start}, {1, -start}}, {0, 1}));
        ASSERT_EQ(result.outcome, FitOutcome::converged);
        ASSERT_EQ(result.parameters.size(), 2U);
        EXPECT_NEAR(result.parameters[0].value, static_cast<double>(intercept), 1e-10);
        EXPECT_NEAR(result.parameters[1].value, static_cast<double>(slope), 1e-10);
        EXPECT_NEAR(result.parameters[0].standard_error / static_cast<double>(intercept_error), 1.0, 1e-8);
        EXPECT_NEAR(result.parameters[1].standard_error / static_cast<double>(slope_error), 1.0, 1e-8);
        EXPECT_NEAR(result.residual_sum_of_squares / static_cast<double>(rss), 1.0, 1e-10);
    }
}

TEST(LeastSquares, UnfittedParametersKeepTheirValues) {
    Fixture f("Y1=P1*X+P2");
    f.x = {1, 2, 3, 4};
    f.y = {3.1, 4.9, 7.0, 9.1};
    // P2 stays 1: the slope is that of y - 1 through the origin.
    const FitResult result = fit_least_squares(f.request({{1, 0.0}, {2, 1.0}}, {1}));
    ASSERT_EQ(result.outcome, FitOutcome::converged);
    ASSERT_EQ(result.parameters.size(), 1U);
    EXPECT_EQ(result.parameters[0].number, 1);
    EXPECT_NEAR(result.parameters[0].value, (2.1 * 1 + 3.9 * 2 + 6.0 * 3 + 8.1 * 4) / 30.0, 1e-12);
}

TEST(LeastSquares, ExactDataAndNoDegreesOfFreedom) {
    Fixture f("Y1=P1*EXP(P2*X)");
    f.x = {0.0, 1.0, 2.0, 3.0};
    for (const double x : f.x) f.y.push_back(2.5 * std::exp(-0.4 * x));
    const FitResult exact = fit_least_squares(f.request({{1, 1.0}, {2, 0.0}}, {1, 2}));
    ASSERT_EQ(exact.outcome, FitOutcome::converged);
    EXPECT_NEAR(exact.parameters[0].value, 2.5, 1e-12);
    EXPECT_NEAR(exact.parameters[1].value, -0.4, 1e-12);
    EXPECT_LT(exact.residual_sum_of_squares, 1e-25);
    EXPECT_LT(exact.parameters[0].standard_error, 1e-10);

    // Two points, two parameters: a solution, but no standard errors.
    f.x.resize(2);
    f.y.resize(2);
    const FitResult two = fit_least_squares(f.request({{1, 1.0}, {2, 0.0}}, {1, 2}));
    ASSERT_EQ(two.outcome, FitOutcome::converged);
    EXPECT_NEAR(two.parameters[1].value, -0.4, 1e-10);
    EXPECT_TRUE(std::isnan(two.parameters[0].standard_error));
    EXPECT_TRUE(std::isnan(two.parameters[1].standard_error));

    // Nothing to fit: the sum of squares at the values given.
    const FitResult none = fit_least_squares(f.request({{1, 2.5}, {2, -0.4}}, {}));
    EXPECT_EQ(none.outcome, FitOutcome::converged);
    EXPECT_TRUE(none.parameters.empty());
    EXPECT_LT(none.residual_sum_of_squares, 1e-25);
}

// P1 and P2 only ever appear as their product: the fit finds a product
// that fits, and says it cannot give either its own error; P3 is unaffected.
TEST(LeastSquares, DependentParametersHaveNoStandardError) {
    Fixture f("Y1=P1*P2*X+P3");
    for (std::size_t i = 0; i < 20; ++i) {
        f.x.push_back(static_cast<double>(i));
        f.y.push_back(6.0 * f.x.back() + 1.0 + noise(i));
    }
    const FitResult result = fit_least_squares(f.request({{1, 1.0}, {2, 1.0}, {3, 0.0}}, {1, 2, 3}));
    ASSERT_EQ(result.outcome, FitOutcome::converged);
    EXPECT_NEAR(result.parameters[0].value * result.parameters[1].value, 6.0, 1e-3);
    EXPECT_TRUE(std::isnan(result.parameters[0].standard_error));
    EXPECT_TRUE(std::isnan(result.parameters[1].standard_error));
    EXPECT_TRUE(std::isfinite(result.parameters[2].standard_error));
}

// Trial steps where the function cannot be computed are refused, and the
// fit goes on from where it was: SQRT(P1-X) needs P1 above every x, and the
// first full step from 9.5 goes below 9.
TEST(LeastSquares, TrialsWhereTheFunctionFailsAreRefused) {
    Fixture f("Y1=P2*SQRT(P1-X)");
    for (std::size_t i = 0; i < 10; ++i) {
        f.x.push_back(static_cast<double>(i));
        f.y.push_back(3.0 * std::sqrt(10.0 - f.x.back()));
    }
    const FitResult result = fit_least_squares(f.request({{1, 9.5}, {2, 1.0}}, {1, 2}));
    ASSERT_EQ(result.outcome, FitOutcome::converged);
    EXPECT_NEAR(result.parameters[0].value, 10.0, 1e-9);
    EXPECT_NEAR(result.parameters[1].value, 3.0, 1e-9);
}

// Residuals near 1e200 (whose squares overflow) and near 1e-200 (whose
// squares vanish) fit as well as those near 1: the sum of squares is kept
// scaled, and the standard errors come out finite.
TEST(LeastSquares, ResidualsOfAnyMagnitude) {
    for (const double scale : {1e-200, 1.0, 1e200}) {
        SCOPED_TRACE(scale);
        Fixture f("Y1=P1*X");
        long double sxx = 0, sxy = 0;
        for (std::size_t i = 1; i <= 30; ++i) {
            f.x.push_back(static_cast<double>(i));
            f.y.push_back(scale * (2.0 * f.x.back() + noise(i)));
            sxx += static_cast<long double>(f.x.back()) * f.x.back();
            sxy += static_cast<long double>(f.x.back()) * f.y.back();
        }
        const long double slope = sxy / sxx;
        long double rss = 0;
        for (std::size_t i = 0; i < f.x.size(); ++i) rss += (f.y[i] - slope * f.x[i]) * (f.y[i] - slope * f.x[i]);
        const long double error = std::sqrt(rss / 29 / sxx);
        const FitResult result = fit_least_squares(f.request({{1, scale}}, {1}));
        ASSERT_EQ(result.outcome, FitOutcome::converged);
        EXPECT_NEAR(result.parameters[0].value / static_cast<double>(slope), 1.0, 1e-12);
        EXPECT_NEAR(result.parameters[0].standard_error / static_cast<double>(error), 1.0, 1e-8);
        if (scale == 1.0) {
            EXPECT_NEAR(result.residual_sum_of_squares / static_cast<double>(rss), 1.0, 1e-10);
        }
    }
}

// The points are cut into the same parts whatever the threads, so the
// answer is the same to the last bit (on the sample and on all points).
TEST(LeastSquares, WorkerThreadsGiveTheSameBits) {
    Fixture f("Y1=P1*EXP(-P2*X)+P3");
    for (std::size_t i = 0; i < 30000; ++i) {
        f.x.push_back(0.001 * static_cast<double>(i));
        f.y.push_back(4.0 * std::exp(-0.7 * f.x.back()) + 0.5 + noise(i));
    }
    FitRequest request = f.request({{1, 1.0}, {2, 1.0}, {3, 0.0}}, {1, 2, 3});
    request.sample_points = 2000;
    const FitResult alone = fit_least_squares(request);
    ASSERT_EQ(alone.outcome, FitOutcome::converged);
    EXPECT_NEAR(alone.parameters[1].value, 0.7, 1e-3);
    for (const int helpers : {1, 3}) {
        WorkerPool workers(helpers);
        FitRequest shared = request;
        shared.workers = &workers;
        const FitResult result = fit_least_squares(shared);
        EXPECT_EQ(result.iterations, alone.iterations);
        EXPECT_EQ(result.residual_sum_of_squares, alone.residual_sum_of_squares);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(result.parameters[k].value, alone.parameters[k].value);
            EXPECT_EQ(result.parameters[k].standard_error, alone.parameters[k].standard_error);
        }
    }
}

// Many points are first fitted on a sample of every kth point; the answer
// is still that of all the points (the closed form of the straight line),
// also when the sample's answer cannot be used: here one point outside the
// sample needs P1 above 10.5, where the sample's answer puts P1 near 10.
TEST(LeastSquares, ManyPointsGiveTheAnswerOfAllOfThem) {
    Fixture line("Y1=P0+P1*X");
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < 4000; ++i) {
        line.x.push_back(1e-3 * static_cast<double>(i));
        line.y.push_back(2.0 + 0.5 * line.x.back() + 100.0 * noise(i) * noise(i * 7));
        sx += line.x.back();
        sy += line.y.back();
        sxx += static_cast<long double>(line.x.back()) * line.x.back();
        sxy += static_cast<long double>(line.x.back()) * line.y.back();
    }
    const long double n = 4000;
    const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    FitRequest on_sample = line.request({{0, 0.0}, {1, 0.0}}, {0, 1});
    on_sample.sample_points = 500;
    const FitResult fitted = fit_least_squares(on_sample);
    ASSERT_EQ(fitted.outcome, FitOutcome::converged);
    EXPECT_NEAR(fitted.parameters[1].value / static_cast<double>(slope), 1.0, 1e-10);
    EXPECT_NEAR(fitted.parameters[0].value / static_cast<double>((sy - slope * sx) / n), 1.0, 1e-10);

    Fixture edge("Y1=P2*SQRT(P1-X)");
    for (std::size_t i = 0; i < 4000; ++i) {
        edge.x.push_back(2.5e-3 * static_cast<double>(i));
        edge.y.push_back(3.0 * std::sqrt(10.0 - edge.x.back()));
    }
    edge.x[1] = 10.5;  // the sample takes every 8th point from the 4th
    edge.y[1] = 0.0;
    FitRequest refusing = edge.request({{1, 11.0}, {2, 1.0}}, {1, 2});
    refusing.sample_points = 500;
    const FitResult refused = fit_least_squares(refusing);
    ASSERT_EQ(refused.outcome, FitOutcome::converged);
    EXPECT_GE(refused.parameters[0].value, 10.5);

    // Stopped while still on the sample: nothing is fitted yet.
    FitRequest watched = on_sample;
    watched.keep_going = [](int, double) { return false; };
    const FitResult stopped = fit_least_squares(watched);
    EXPECT_EQ(stopped.outcome, FitOutcome::interrupted);
    EXPECT_EQ(stopped.iterations, 1);
    EXPECT_EQ(stopped.parameters[1].value, 0.0);
}

// Rows added one by one, or in two halves merged, give the factor of the
// whole system: R^T R = J^T J and R^T (Q^T b) = J^T b.
TEST(TriangularRows, RowsAndMergedHalvesGiveTheFactorOfTheSystem) {
    const int n = 3;
    std::vector<std::array<double, 3>> rows;
    std::vector<double> rhs;
    for (int i = 0; i < 25; ++i) {
        const double t = 0.1 * i;
        rows.push_back({1.0, t, std::sin(3.0 * t) * 1e3});
        rhs.push_back(std::cos(t));
    }
    TriangularRows whole(n), first(n), second(n);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        whole.add_row(rows[i].data(), rhs[i]);
        (i < 10 ? first : second).add_row(rows[i].data(), rhs[i]);
    }
    first.merge(second);
    for (const TriangularRows* factor : {&whole, &first}) {
        for (int a = 0; a < n; ++a) {
            double jtb = 0.0, rtq = 0.0;
            for (std::size_t i = 0; i < rows.size(); ++i) jtb += rows[i][static_cast<std::size_t>(a)] * rhs[i];
            for (int k = 0; k <= a; ++k) rtq += factor->r()(k, a) * factor->qtb()[static_cast<std::size_t>(k)];
            EXPECT_NEAR(rtq, jtb, 1e-9 * std::fabs(jtb) + 1e-9);
            for (int b = 0; b < n; ++b) {
                double jtj = 0.0, rtr = 0.0;
                for (const auto& row : rows) jtj += row[static_cast<std::size_t>(a)] * row[static_cast<std::size_t>(b)];
                for (int k = 0; k < n; ++k) rtr += factor->r()(k, a) * factor->r()(k, b);
                EXPECT_NEAR(rtr, jtj, 1e-12 * std::fabs(jtj) + 1e-12);
            }
        }
    }
}

}  // namespace
}  // namespace kelvorin
