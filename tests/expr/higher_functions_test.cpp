// The special functions against independent references: the standard
// library's gamma, error, elliptic and Bessel functions, closed forms, and
// numerical integration.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/messages.h"
#include "expr/higher_functions.h"

namespace kelvorin::expr {
namespace {

constexpr double kPi = std::numbers::pi;
// The double nearest pi/2. It is the amplitude where the incomplete elliptic integrals must equal
// the complete ones, and the modular angle where the modulus is 1.
constexpr double kHalfPi = 1.5707963267948966;

// Composite Simpson rule with n (even) intervals.
double integrate(const std::function<double(double)>& f, double from, double to, int n = 20000) {
    // A negative span gives a negative step, so integrating from 0 to a negative phi returns the
    // signed integral that the elliptic checks need. With the default 20000 intervals over 0 to 1,
    // h is 5e-5.
    const double h = (to - from) / n;
    double sum = f(from) + f(to);
    // Interior weights alternate 4, 2, 4 and so on. They end on 4 at i = n-1 only when n is even,
    // which the rule requires.
    for (int i = 1; i < n; ++i) sum += f(from + i * h) * (i % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// Each test shares one MessageLog across all its calls, so last() gives the most recent message
// from any routine.
class SpecialFunctions : public ::testing::Test {
protected:
    MessageLog messages;
};

TEST_F(SpecialFunctions, ReciprocalGammaMatchesTheLibrary) {
    // Starting at -3.95 and stepping by 0.1 samples both sides of the poles at 0, -1, -2 and -3,
    // running up to about 19.95.
    for (double x = -3.95; x <= 20.0; x += 0.1) {
        if (std::fabs(x - std::round(x)) < 1e-9 && x <= 0.0) continue;
        const double expected = 1.0 / std::tgamma(x);
        // The relative bound 5e-8 matches the roughly eight-digit accuracy checked below. The
        // added 1e-300 keeps the bound positive if the expected value is 0.
        EXPECT_NEAR(reciprocal_gamma(x), expected, 5e-8 * std::fabs(expected) + 1e-300) << "x = " << x;
    }
    EXPECT_NEAR(reciprocal_gamma(5), 1.0 / 24.0, 5e-8 / 24.0);  // about eight digits
    EXPECT_NEAR(reciprocal_gamma(2.5), 1.0 / std::tgamma(2.5), 1e-8);
    // tgamma(170) is about 4.27e304, which is still finite in double, so the reciprocal there must
    // be a tiny but accurate number.
    EXPECT_NEAR(1.0 / reciprocal_gamma(170), std::tgamma(170), 1e-7 * std::tgamma(170));
}

TEST_F(SpecialFunctions, ReciprocalGammaIsExactlyZeroAtThePoles) {
    // At non-positive integers, including -10, the result must be exactly zero, not merely small.
    for (double pole : {0.0, -1.0, -2.0, -3.0, -4.0, -10.0}) EXPECT_EQ(reciprocal_gamma(pole), 0.0) << pole;
    // Accurate between the poles, where the raw series is far off.
    EXPECT_NEAR(reciprocal_gamma(-3.5), 1.0 / std::tgamma(-3.5), 1e-12);
    // -0.999 lies next to the pole at -1, where the reciprocal is about -0.001. The absolute 1e-12
    // bound is checked against that small value.
    EXPECT_NEAR(reciprocal_gamma(-0.999), 1.0 / std::tgamma(-0.999), 1e-12);
}

TEST_F(SpecialFunctions, ReciprocalGammaOfOddArgumentsEndsQuickly) {
    // Each of these calls must return. NaN propagates, +inf and 1e300 give 0, and -1e300 and -inf
    // give NaN.
    EXPECT_TRUE(std::isnan(reciprocal_gamma(NAN)));
    EXPECT_EQ(reciprocal_gamma(INFINITY), 0.0);
    EXPECT_EQ(reciprocal_gamma(1e300), 0.0);
    EXPECT_TRUE(std::isnan(reciprocal_gamma(-1e300)));
    EXPECT_TRUE(std::isnan(reciprocal_gamma(-INFINITY)));
}

TEST_F(SpecialFunctions, ChebyshevMatchesTrigonometricForms) {
    // For |x| <= 1, T_n(x) = cos(n acos x). For x >= 1, T_n(x) = cosh(n acosh x), and T_n(-x) =
    // (-1)^n T_n(x). The bounds outside -1 to 1 are relative, because T_30(2) is about 7e16.
    for (int n = 0; n <= 30; ++n) {
        for (double x : {-1.0, -0.7, 0.0, 0.3, 0.5, 1.0}) {
            EXPECT_NEAR(chebyshev_t(n, x), std::cos(n * std::acos(x)), 1e-12) << n << ", " << x;
        }
        for (double x : {1.2, 2.0}) {
            const double expected = std::cosh(n * std::acosh(x));
            EXPECT_NEAR(chebyshev_t(n, x), expected, 1e-12 * expected) << n << ", " << x;
            EXPECT_NEAR(chebyshev_t(n, -x), n % 2 ? -expected : expected, 1e-12 * expected);
        }
    }
    EXPECT_EQ(chebyshev_t(0, 123.0), 1.0);
    // T_5(0.5) = cos(5*pi/3) = 0.5.
    EXPECT_DOUBLE_EQ(chebyshev_t(5, 0.5), 0.5);
    EXPECT_EQ(chebyshev_t(4, 1.0), 1.0);
}

TEST_F(SpecialFunctions, GammlnMatchesLgamma) {
    for (double x : {0.01, 0.2, 0.5, 1.0, 1.5, 2.0, 3.7, 10.0, 50.5, 171.0, 1000.0}) {
        // lgamma is 0 at 1 and 2, so there the bound floors at an absolute 2e-10.
        EXPECT_NEAR(gammln(x), std::lgamma(x), 2e-10 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
    }
}

TEST_F(SpecialFunctions, IncompleteBetaMatchesClosedFormsAndIntegration) {
    struct Case {
        double a, b;
        std::function<double(double)> exact;
    };
    // These are closed forms of the regularized incomplete beta I_x(a,b). For example, with a = b
    // = 2 at x = 0.5, 3x²-2x³ = 0.75-0.25 = 0.5.
    const Case cases[] = {
        {1, 1, [](double x) { return x; }},
        {3, 1, [](double x) { return x * x * x; }},
        {1, 4, [](double x) { return 1 - std::pow(1 - x, 4); }},
        {2, 2, [](double x) { return 3 * x * x - 2 * x * x * x; }},
        {0.5, 0.5, [](double x) { return 2 / kPi * std::asin(std::sqrt(x)); }},
    };
    for (const Case& c : cases) {
        for (double x : {0.0, 0.05, 0.3, 0.5, 0.77, 0.99, 1.0}) {
            const double exact = c.exact(x);
            // Here the arguments run a, b, x, whereas the expression function BETAI takes x first.
            // The bound floors at 1e-9, so x = 0, where the exact value is 0, is still tested.
            EXPECT_NEAR(betai(c.a, c.b, x, messages), exact, 1e-6 * std::max(exact, 1e-3)) << c.a << "," << c.b << "," << x;
        }
    }
    // A case without a closed form, against the integral of the density.
    const double a = 2.5, b = 3.5;
    // 1/B(a,b) = Γ(a+b)/(Γ(a)Γ(b)), formed from logarithms of gamma.
    const double norm = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b));
    for (double x : {0.1, 0.4, 0.6, 0.9}) {
        const double exact = norm * integrate([&](double t) { return std::pow(t, a - 1) * std::pow(1 - t, b - 1); }, 0, x);
        EXPECT_NEAR(betai(a, b, x, messages), exact, 1e-6 * exact) << x;
    }
    EXPECT_TRUE(messages.log().empty());
    // An x outside 0 to 1 returns -1 and logs a message spelled betai in lower case, unlike the
    // BETAI message the evaluator reports for the same input.
    EXPECT_EQ(betai(1, 1, 1.5, messages), -1.0);
    EXPECT_EQ(messages.last(), "Invalid x value for betai function");
}

TEST_F(SpecialFunctions, ErrorFunctionAndNormalDistribution) {
    // Steps of 0.125 are exact in binary, so x reaches 0 exactly. There erf is 0, and the added
    // 1e-15 keeps the bound positive.
    for (double x = -5.0; x <= 5.0; x += 0.125) {
        EXPECT_NEAR(error_function(x, messages), std::erf(x), 3e-7 * std::fabs(std::erf(x)) + 1e-15) << x;
        // The standard normal cumulative area, Φ(x) = erfc(-x/√2)/2.
        const double area = 0.5 * std::erfc(-x / std::sqrt(2.0));
        EXPECT_NEAR(normal_area(x, messages), area, 3e-7 * area) << x;
    }
    EXPECT_EQ(error_function(0.0, messages), 0.0);
    // Odd symmetry must hold exactly, not just within a tolerance.
    EXPECT_EQ(error_function(-0.7, messages), -error_function(0.7, messages));
    EXPECT_DOUBLE_EQ(normal_area(0.0, messages), 0.5);
    EXPECT_EQ(error_function(INFINITY, messages), 1.0);
    EXPECT_TRUE(std::isnan(error_function(NAN, messages)));
    EXPECT_TRUE(messages.log().empty());
    for (double x : {-2.0, 0.0, 1.5}) {
        // The density for mean 1 and standard deviation 0.5 is compared with exp(-z²/2)/(σ√(2π)).
        const double z = (x - 1.0) / 0.5;
        EXPECT_NEAR(normal_density(x, 1.0, 0.5), std::exp(-z * z / 2) / (0.5 * std::sqrt(2 * kPi)), 1e-15);
    }
    // A standard deviation of zero gives NaN rather than a failure code.
    EXPECT_TRUE(std::isnan(normal_density(1.0, 0.0, 0.0)));
}

TEST_F(SpecialFunctions, IncompleteGammaPartsAndTheirMessages) {
    double gln = 0;
    // gammp is the regularized lower incomplete gamma P(a,x): P(1,2) = 1-e^-2 and P(3,1) =
    // 1-e^-1(1+1+1/2).
    EXPECT_NEAR(gammp(1, 2, messages), 1 - std::exp(-2.0), 1e-7);  // x = a + 1 takes the fraction
    EXPECT_NEAR(gammp(3, 1, messages), 1 - std::exp(-1.0) * 2.5, 1e-7);
    // gcf returns the complement Q(1,2) = e^-2 and sets gln to ln Γ(1) = 0.
    EXPECT_NEAR(gcf(1, 2, gln, messages), std::exp(-2.0), 1e-8);
    EXPECT_NEAR(gln, 0.0, 1e-9);
    EXPECT_TRUE(messages.log().empty());

    // Invalid input returns 0 and logs a message. Both a = 0 and a negative x are rejected.
    EXPECT_EQ(gammp(0, 1, messages), 0.0);
    EXPECT_EQ(messages.last(), "Invalid argument to gammp");
    EXPECT_EQ(gammp(1, -1, messages), 0.0);
    EXPECT_EQ(gser(1, -1, gln, messages), 0.0);
    EXPECT_EQ(messages.last(), "x is negative in gser");
    messages.clear_log();
    // x = 0 is valid for gser: it returns 0 and logs no message.
    EXPECT_EQ(gser(1, 0, gln, messages), 0.0);
    EXPECT_TRUE(messages.log().empty());

    // With a = 1e5, the series does not converge within its iteration limit. It logs a message and
    // still returns a finite partial sum.
    const double partial = gser(1e5, 1e5 - 1, gln, messages);
    EXPECT_EQ(messages.last(), "a too large or itmax too small in routine gser");
    EXPECT_TRUE(std::isfinite(partial));
    messages.clear_log();
    // The continued fraction with a = 1e6 likewise stops at its limit, logs a message and returns
    // its last finite value.
    const double last = gcf(1e6, 1e6 + 1, gln, messages);
    EXPECT_EQ(messages.last(), "a too large, itmax too small in gcf");
    EXPECT_TRUE(std::isfinite(last));
}

TEST_F(SpecialFunctions, CompleteEllipticIntegralsMatchTheLibrary) {
    // alpha is the modular angle, so k = sin(alpha). Negative angles, and angles past pi/2 such as
    // 4.0, must agree with the library at the resulting modulus.
    for (double alpha : {-1.2, 0.0, 0.3, 0.8, 1.3, 1.55, 4.0}) {
        const double k = std::sin(alpha);
        double value = 0;
        ASSERT_TRUE(complete_elliptic_first(alpha, value, messages));
        EXPECT_NEAR(value, std::comp_ellint_1(k), 1e-12 * value) << alpha;
        ASSERT_TRUE(complete_elliptic_second(alpha, value, messages));
        EXPECT_NEAR(value, std::comp_ellint_2(k), 1e-12 * value) << alpha;
    }
    double value = 0;
    // At pi/2 the modulus is 1 and K is infinite, so the first kind fails with a message, while
    // the second kind gives E = 1.
    EXPECT_FALSE(complete_elliptic_first(kHalfPi, value, messages));
    EXPECT_EQ(messages.last(), "Invalid argument to EIC1 function");
    ASSERT_TRUE(complete_elliptic_second(kHalfPi, value, messages));
    EXPECT_NEAR(value, 1.0, 1e-12);
    // NaN fails for the second kind, with its own message.
    EXPECT_FALSE(complete_elliptic_second(NAN, value, messages));
    EXPECT_EQ(messages.last(), "Invalid argument to EIC2 function");
}

TEST_F(SpecialFunctions, IncompleteEllipticIntegralsForEveryAmplitude) {
    for (double alpha : {0.0, 0.4, 1.0, 1.5}) {
        const double k = std::sin(alpha);
        // The amplitudes include negatives, multiples of pi/2 and values up to 31, so amplitudes
        // far outside plus or minus pi/2 are exercised.
        for (double phi : {-20.0, -7.0, -kPi, -2.0, -kHalfPi, -0.3, 0.0, 0.5, 1.2, kHalfPi, 1.6, 2.0, kPi, 4.0, 9.9, 31.0}) {
            double first = 0, second = 0;
            ASSERT_TRUE(elliptic_first(alpha, phi, first, messages));
            ASSERT_TRUE(elliptic_second(alpha, phi, second, messages));
            // Both integrals grow roughly linearly with phi, so above 1 the bound scales with
            // |phi|. At phi = 31 it is 3.1e-10.
            const double tolerance = 1e-11 * std::max(1.0, std::fabs(phi));
            EXPECT_NEAR(first, std::ellint_1(k, phi), tolerance) << alpha << ", " << phi;
            EXPECT_NEAR(second, std::ellint_2(k, phi), tolerance) << alpha << ", " << phi;
            // And against the defining integrals.
            const double f = integrate([&](double t) { return 1 / std::sqrt(1 - k * k * std::sin(t) * std::sin(t)); }, 0, phi);
            const double e = integrate([&](double t) { return std::sqrt(1 - k * k * std::sin(t) * std::sin(t)); }, 0, phi);
            EXPECT_NEAR(first, f, 1e-9 * std::max(1.0, std::fabs(f)));
            EXPECT_NEAR(second, e, 1e-9 * std::max(1.0, std::fabs(e)));
        }
        // pi/2 gives exactly the complete integral.
        double half = 0, whole = 0;
        ASSERT_TRUE(elliptic_first(alpha, kHalfPi, half, messages));
        ASSERT_TRUE(complete_elliptic_first(alpha, whole, messages));
        // Exact equality: at pi/2 the incomplete result must be the complete integral itself.
        EXPECT_EQ(half, whole);
    }
    EXPECT_TRUE(messages.log().empty());
}

TEST_F(SpecialFunctions, EllipticFailuresAndOddAmplitudes) {
    double value = 0;
    // Amplitude 2 exceeds pi/2, so the complete integral at modulus 1 is needed, and the EIC1
    // failure is reported.
    EXPECT_FALSE(elliptic_first(kHalfPi, 2.0, value, messages));
    EXPECT_EQ(messages.last(), "Invalid argument to EIC1 function");
    ASSERT_TRUE(elliptic_first(kHalfPi, 1.0, value, messages));  // below pi/2 no complete integral is needed
    // At modulus 1, F(phi) = atanh(sin phi).
    EXPECT_NEAR(value, std::atanh(std::sin(1.0)), 1e-12);
    // A NaN modular angle fails with a first-argument message. A NaN amplitude succeeds and yields
    // NaN, and an amplitude of -inf yields -inf.
    EXPECT_FALSE(elliptic_first(NAN, 1.0, value, messages));
    EXPECT_EQ(messages.last(), "Invalid first argument to EI1 function");
    EXPECT_FALSE(elliptic_second(NAN, 1.0, value, messages));
    EXPECT_EQ(messages.last(), "Invalid first argument to EI2 function");
    ASSERT_TRUE(elliptic_first(0.5, NAN, value, messages));
    EXPECT_TRUE(std::isnan(value));
    ASSERT_TRUE(elliptic_second(0.5, -INFINITY, value, messages));
    EXPECT_EQ(value, -INFINITY);
    // The general routines end even for a degenerate modulus.
    EXPECT_TRUE(std::isinf(elliptic_complete_general(0.0, 1.0, 1.0)) ||
                std::isfinite(elliptic_complete_general(0.0, 1.0, 1.0)));
    // NaN input propagates to the result.
    EXPECT_TRUE(std::isnan(elliptic_general(NAN, 0.5, 1.0, 1.0)));
}

}  // namespace
}  // namespace kelvorin::expr
