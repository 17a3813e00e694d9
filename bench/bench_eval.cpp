// Evaluation speed of compiled expressions, one evaluation per iteration with
// X varying, side by side with muParser on the same expressions when it is
// available.
#include <benchmark/benchmark.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "core/messages.h"
#include "expr/expression.h"

#ifdef KELVORIN_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

// An expression's text and the X sweep it is timed over. Both kelvorin_eval and muparser_eval read
// the same Workload, so their timings cover the same X values.
struct Workload {
    const char* name;
    const char* text;
    double x_start;
    double x_step;
};

// Each workload sweeps 2000 X values from x_start in steps of x_step. kDamped covers 0 to 19.99,
// kCubic covers -50 to 49.95, and kButterworth covers 1 to 9996.
constexpr Workload kDamped{"damped", "EXP(-.2*X)*COS(X)", 0.0, 0.01};
constexpr Workload kFourier{"fourier", "SIN(X)+SIN(3*X)/3+SIN(5*X)/5+SIN(7*X)/7", 0.0, 0.01};
constexpr Workload kCubic{"cubic", "2*X^3+50*X^2+100*X+5000", -50.0, 0.05};
constexpr Workload kButterworth{"butterworth", "1/SQRT(1+(X/2000)^4)", 1.0, 5.0};

// Sweeps X over 2000 points, as one plot's curve does.
struct Sweep {
    explicit Sweep(const Workload& w) : start(w.x_start), step(w.x_step) {}
    double next() {
        const double x = start + step * index;
        // Wraps from 1999 back to 0, so a long run repeats the same 2000 X values. For kCubic,
        // index 1999 gives -50 + 0.05 * 1999 = 49.95, and the next call gives -50 again.
        index = index == 1999 ? 0 : index + 1;
        return x;
    }
    double start;
    double step;
    int index = 0;
};

void kelvorin_eval(benchmark::State& state, const Workload& workload) {
    kelvorin::MessageLog messages;
    kelvorin::expr::ExpressionCompiler compiler(messages);
    std::string text = workload.text;
    const kelvorin::expr::CompiledExpression expression = compiler.compile_expression(text.data(), true);
    // Compile failure ends the benchmark with an error before any timed iteration.
    if (!expression) {
        state.SkipWithError("does not compile");
        return;
    }
    // Ten zeroed parameter slots with zeroed defined flags. None of the workloads uses a
    // parameter.
    std::array<double, 10> params{};
    std::array<std::int16_t, 10> defined{};
    const kelvorin::expr::EvaluationContext context{params.data(), defined.data(), &messages};
    Sweep sweep(workload);
    for (auto _ : state) {
        double result = 0.0;
        const bool ok = kelvorin::expr::evaluate(expression, sweep.next(), result, context);
        // Both the status and the value are passed to DoNotOptimize so the timed evaluate call is
        // kept.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(kelvorin_eval, damped, kDamped)->Name("eval/damped");
BENCHMARK_CAPTURE(kelvorin_eval, fourier, kFourier)->Name("eval/fourier");
BENCHMARK_CAPTURE(kelvorin_eval, cubic, kCubic)->Name("eval/cubic");
BENCHMARK_CAPTURE(kelvorin_eval, butterworth, kButterworth)->Name("eval/butterworth");

#ifdef KELVORIN_HAVE_MUPARSER
void muparser_eval(benchmark::State& state, const Workload& workload) {
    double x = 0.0;
    mu::Parser parser;
    // muParser's functions are lower case; the expression is otherwise the same.
    std::string text = workload.text;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    try {
        // x is bound by address, so writing x in the timed loop changes what Eval reads.
        parser.DefineVar("x", &x);
        parser.SetExpr(text);
        // One untimed Eval inside the try, so errors in the expression reach the catch before
        // timing begins.
        parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        state.SkipWithError(error.GetMsg().c_str());
        return;
    }
    Sweep sweep(workload);
    for (auto _ : state) {
        x = sweep.next();
        const double result = parser.Eval();
        benchmark::DoNotOptimize(result);
    }
}

// The same four workloads registered under muparser/, beside the eval/ results.
BENCHMARK_CAPTURE(muparser_eval, damped, kDamped)->Name("muparser/damped");
BENCHMARK_CAPTURE(muparser_eval, fourier, kFourier)->Name("muparser/fourier");
BENCHMARK_CAPTURE(muparser_eval, cubic, kCubic)->Name("muparser/cubic");
BENCHMARK_CAPTURE(muparser_eval, butterworth, kButterworth)->Name("muparser/butterworth");
#endif

}  // namespace
