/*
 * Tests of finding roots and extrema of a curve. brent_root and golden_extremum search a given
 * bracket by calling a CurveFunction, which writes its value through the reference and returns
 * whether it could compute it. next_root and next_extremum take a SampledCurve of (t, value)
 * points plus the same function and return the first feature after a given t. Their results come
 * out near full precision even from 100 samples, and a function that returns false makes every
 * search give nothing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "curve/curve_features.h"

namespace kelvorin {
namespace {

// Takes n evenly spaced t from `from` to `to`, both ends included, so n must be at least 2; for
// example 0..10 with 100 points steps by 10/99. The function's success flag is ignored here.
SampledCurve sample(const CurveFunction& f, double from, double to, int n) {
    SampledCurve curve;
    for (int r = 0; r < n; ++r) {
        const double t = from + (to - from) * r / (n - 1);
        double value = 0;
        f(t, value);
        curve.t.push_back(t);
        curve.value.push_back(value);
    }
    return curve;
}

const CurveFunction kSine = [](double t, double& v) {
    v = std::sin(t);
    return true;
};

TEST(CurveFeatures, BrentFindsTheRootToFullPrecision) {
    double fa = 0, fb = 0;
    kSine(3.0, fa);
    kSine(3.3, fb);
    const std::optional<double> root = brent_root(kSine, 3.0, 3.3, fa, fb);
    ASSERT_TRUE(root);
    // The allowed error is four machine epsilons relative to pi, which is close to the last bit.
    EXPECT_NEAR(*root, M_PI, 4 * std::numeric_limits<double>::epsilon() * M_PI);
    // A cubic with its root far from the bracket's middle.
    const CurveFunction cubic = [](double t, double& v) {
        v = t * t * t - 2;
        return true;
    };
    // The end values are passed in precomputed, f(0) = -2 and f(10) = 998, and the root near 1.26
    // lies close to the left end.
    const std::optional<double> cube_root = brent_root(cubic, 0, 10, -2, 998);
    ASSERT_TRUE(cube_root);
    EXPECT_NEAR(*cube_root, std::cbrt(2.0), 1e-15);
    // No sign change, no root; an end that is a root is that root.
    EXPECT_FALSE(brent_root(kSine, 1, 2, std::sin(1), std::sin(2)));
    // When an end value is exactly zero, that end is returned unchanged.
    EXPECT_EQ(brent_root(kSine, 0, 1, 0, std::sin(1)), 0.0);
}

TEST(CurveFeatures, GoldenSectionFindsMaximaAndMinima) {
    // true asks for a maximum. The tolerance is looser than for roots because near an extremum the
    // value changes only quadratically in t.
    const std::optional<double> top = golden_extremum(kSine, 1, 2, true);
    ASSERT_TRUE(top);
    EXPECT_NEAR(*top, M_PI / 2, 1e-7);
    const std::optional<double> bottom = golden_extremum(kSine, 4, 5, false);
    ASSERT_TRUE(bottom);
    EXPECT_NEAR(*bottom, 3 * M_PI / 2, 1e-7);
}

TEST(CurveFeatures, NextFeaturesLieStrictlyToTheRight) {
    const SampledCurve curve = sample(kSine, 0, 10, 100);
    // The roots of SIN over 0..10 after 0 are pi, 2 pi, 3 pi; a found root
    // is not found again.
    double after = 0;
    // With a step of about 0.1, each root lies strictly between two samples. 3 pi is about 9.42
    // and 4 pi is past 10, so three roots are found and then nothing.
    for (const double expected : {M_PI, 2 * M_PI, 3 * M_PI}) {
        const std::optional<CurveFeature> root = next_root(curve, kSine, after);
        ASSERT_TRUE(root) << expected;
        EXPECT_NEAR(root->t, expected, 1e-14);
        after = root->t;
    }
    EXPECT_FALSE(next_root(curve, kSine, after));

    const std::optional<CurveFeature> top = next_extremum(curve, kSine, 0);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->maximum);
    EXPECT_NEAR(top->t, M_PI / 2, 1e-7);
    EXPECT_NEAR(top->value, 1, 1e-14);
    // Starting just past the maximum skips it and finds the minimum near 4.71.
    const std::optional<CurveFeature> bottom = next_extremum(curve, kSine, top->t);
    ASSERT_TRUE(bottom);
    EXPECT_FALSE(bottom->maximum);
    EXPECT_NEAR(bottom->t, 3 * M_PI / 2, 1e-7);
}

TEST(CurveFeatures, AFunctionThatFailsGivesNothing) {
    const SampledCurve curve = sample(kSine, 1, 5, 50);
    const CurveFunction failing = [](double, double&) { return false; };
    // The samples change sign at pi and peak at pi/2, so only the function's failure explains the
    // empty results.
    EXPECT_FALSE(next_root(curve, failing, 1));
    EXPECT_FALSE(next_extremum(sample(kSine, 0, 3, 50), failing, 0));
}

}  // namespace
}  // namespace kelvorin
