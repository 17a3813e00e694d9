// The least-squares engine on the NIST Statistical Reference Datasets for
// nonlinear regression (tests/fixtures/nist): each model is written in the
// expression language and defined as Y1 through the command loop, the
// points are read by the data-file reader, and the fit from each of NIST's
// two published starts must reach the certified parameters and standard
// errors to 6 digits and the residual sum of squares to 9.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/data_points_reader.h"
#include "commands/harness.h"
#include "curve/least_squares.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// One fixture: the "# key: values" header lines and the X Y points.
struct NistProblem {
    std::string name;
    std::string model;  // a Y1= definition
    std::vector<std::vector<double>> starts;
    std::vector<double> certified;
    std::vector<double> certified_errors;
    double certified_rss = 0.0;
    DataPoints points;
};

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v = 0; in >> v;) values.push_back(v);
    return values;
}

NistProblem read_problem(const std::string& name) {
    const fs::path path = fs::path(KELVORIN_TEST_SOURCE_DIR) / "tests/fixtures/nist" / (name + ".dat");
    NistProblem problem;
    problem.name = name;
    std::ifstream in(path);
    std::map<std::string, std::string> header;
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (line.rfind("# ", 0) == 0 && colon != std::string::npos)
            header[line.substr(2, colon - 2)] = line.substr(colon + 1);
    }
    problem.model = header["model"];
    problem.model.erase(0, problem.model.find_first_not_of(' '));
    problem.starts = {numbers(header["start 1"]), numbers(header["start 2"])};
    problem.certified = numbers(header["certified values"]);
    problem.certified_errors = numbers(header["certified standard errors"]);
    problem.certified_rss = numbers(header["certified residual sum of squares"]).at(0);
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file) {
        problem.points = read_data_points(file, 1000);
        std::fclose(file);
    }
    return problem;
}

// Decimal digits to which value agrees with certified (the log relative
// error, as NIST's own comparisons count them).
double agreeing_digits(double value, double certified) {
    if (value == certified) return 17.0;
    return -std::log10(std::fabs(value - certified) / std::fabs(certified));
}

class NistFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        problem = read_problem(GetParam());
        ASSERT_FALSE(problem.certified.empty()) << problem.name;
        ASSERT_EQ(problem.starts[0].size(), problem.certified.size());
        ASSERT_EQ(problem.starts[1].size(), problem.certified.size());
        ASSERT_EQ(problem.certified_errors.size(), problem.certified.size());
        harness.run({problem.model.c_str()});
        ASSERT_TRUE(harness.messages.log().empty()) << problem.model << ": " << harness.messages.last();
        ASSERT_TRUE(function().defined());
    }

    const FunctionSlot& function() const { return harness.session.settings.functions[0]; }

    // P1..Pk are NIST's b1..bk.
    FitRequest request(const std::vector<double>& values) const {
        FitRequest r;
        r.function = &function().primary_code;
        r.x_values = problem.points.x_values;
        r.y_values = problem.points.y_values;
        for (std::size_t k = 0; k < values.size(); ++k) {
            r.parameter_values[k + 1] = values[k];
            r.parameter_defined[k + 1] = 1;
            r.fitted.set(k + 1);
        }
        return r;
    }

    NistProblem problem;
    Harness harness;
};

// The fixture itself is right: its model at the certified values gives the
// certified residual sum of squares (a wrong data value, certified value or
// model would not).
TEST_P(NistFit, CertifiedValuesGiveTheCertifiedSumOfSquares) {
    FitRequest at_certified = request(problem.certified);
    at_certified.fitted.reset();
    const FitResult result = fit_least_squares(at_certified);
    ASSERT_EQ(result.outcome, FitOutcome::converged);
    EXPECT_GE(agreeing_digits(result.residual_sum_of_squares, problem.certified_rss), 9.0);
}

TEST_P(NistFit, BothStartsReachTheCertifiedValues) {
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(problem.name + " start " + std::to_string(s + 1));
        if (problem.name == "BoxBOD" && s == 0) continue;  // BoxBodFirstStart below
        const FitResult result = fit_least_squares(request(problem.starts[static_cast<std::size_t>(s)]));
        ASSERT_EQ(result.outcome, FitOutcome::converged)
            << result.failed_point << " " << (result.failure_message ? result.failure_message->text() : "");
        ASSERT_EQ(result.parameters.size(), problem.certified.size());
        double worst_value = 17.0;
        double worst_error = 17.0;
        for (std::size_t k = 0; k < problem.certified.size(); ++k) {
            const FittedParameter& p = result.parameters[k];
            EXPECT_EQ(p.number, static_cast<int>(k + 1));
            worst_value = std::min(worst_value, agreeing_digits(p.value, problem.certified[k]));
            worst_error = std::min(worst_error, agreeing_digits(p.standard_error, problem.certified_errors[k]));
        }
        const double rss_digits = agreeing_digits(result.residual_sum_of_squares, problem.certified_rss);
        std::printf("%-9s start %d: %3d iterations, digits: values %.1f, errors %.1f, sum of squares %.1f\n",
                    problem.name.c_str(), s + 1, result.iterations, worst_value, worst_error, rss_digits);
        EXPECT_GE(worst_value, 6.0);
        EXPECT_GE(worst_error, 6.0);
        EXPECT_GE(rss_digits, 9.0);
    }
}

// From (1, 1), P1*(1-EXP(-P2*X)) is nearly flat in P2 and the step goes
// where EXP(-P2*X) vanishes for every x: the function no longer depends on
// P2, and P1 fits the mean of y. The fit stops there (it is stationary) and
// says that it cannot tell P2's error, rather than give a false one.
TEST(NistFitHigherDifficulty, BoxBodFirstStartEndsWhereP2IsUndetermined) {
    const NistProblem problem = read_problem("BoxBOD");
    Harness harness;
    harness.run({problem.model.c_str()});
    FitRequest request;
    request.function = &harness.session.settings.functions[0].primary_code;
    request.x_values = problem.points.x_values;
    request.y_values = problem.points.y_values;
    request.parameter_values[1] = request.parameter_values[2] = 1.0;
    request.fitted.set(1).set(2);
    const FitResult result = fit_least_squares(request);
    ASSERT_EQ(result.outcome, FitOutcome::converged);
    double mean = 0.0;
    for (const double y : problem.points.y_values) mean += y / 6.0;
    EXPECT_NEAR(result.parameters[0].value, mean, 1e-9);
    EXPECT_GT(result.parameters[1].value, 40.0);
    EXPECT_TRUE(std::isnan(result.parameters[1].standard_error));
}

// Beyond what FIT promises: from both starts the fit reaches the certified
// values of these harder problems too (BoxBOD from its second start only).
INSTANTIATE_TEST_SUITE_P(HigherDifficulty, NistFit,
                         ::testing::Values("BoxBOD", "Rat42", "Rat43", "Eckerle4", "Thurber"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(LowerAndAverageDifficulty, NistFit,
                         ::testing::Values("Misra1a", "Chwirut2", "Lanczos3", "Gauss2", "DanWood", "Misra1b",
                                           "Kirby2", "MGH17"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace kelvorin
