#include "curve/curve_features.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kelvorin {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr int kMaxIterations = 200;

double tolerance_at(double x) { return 2.0 * kEpsilon * std::fabs(x) + std::numeric_limits<double>::min(); }

// How far past a point another one must lie to count as the next: a few
// units in the last place of the range, so a refined point is not found
// again.
double hair(double after, const SampledCurve& curve) {
    const double span = curve.t.empty() ? 0.0 : std::fabs(curve.t.back() - curve.t.front());
    return 1e-9 * span + 4.0 * kEpsilon * std::fabs(after);
}

// Whether value, found where the curve changed sign between two samples of
// the values before and after, is a root: far smaller than the larger of
// them, and no larger than the smaller (unless it is only rounding beside
// the larger). Near a pole the value grows as the bracket shrinks, and at a
// jump it stays as large as the samples.
bool small_beside(double value, double before, double after) {
    const double magnitude = std::fabs(value);
    const double nearer = std::fmin(std::fabs(before), std::fabs(after));
    const double farther = std::fmax(std::fabs(before), std::fabs(after));
    return magnitude <= 1e-3 * farther && (magnitude <= nearer || magnitude <= 1e-9 * farther);
}

}  // namespace

std::optional<double> brent_root(const CurveFunction& f, double a, double b, double fa, double fb) {
    if (fa == 0) return a;
    if (fb == 0) return b;
    if ((fa > 0) == (fb > 0)) return std::nullopt;
    double c = a, fc = fa, d = b - a, e = d;
    for (int i = 0; i < kMaxIterations; ++i) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = tolerance_at(b);
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0) return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            // Interpolation: secant when two points, inverse quadratic when three.
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2 * m * s;
                q = 1 - s;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0) q = -q;
            else p = -p;
            if (2 * p < std::fmin(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        if (!f(b, fb) || !std::isfinite(fb)) return std::nullopt;
    }
    return b;
}

std::optional<double> golden_extremum(const CurveFunction& f, double a, double b, bool maximum) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    const auto value = [&](double t, double& v) {
        if (!f(t, v) || !std::isfinite(v)) return false;
        if (maximum) v = -v;
        return true;
    };
    double c = b - ratio * (b - a), d = a + ratio * (b - a), fc = 0, fd = 0;
    if (!value(c, fc) || !value(d, fd)) return std::nullopt;
    for (int i = 0; i < kMaxIterations && std::fabs(b - a) > tolerance_at(0.5 * (a + b)); ++i) {
        if (fc <= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            if (!value(c, fc)) return std::nullopt;
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            if (!value(d, fd)) return std::nullopt;
        }
    }
    return 0.5 * (a + b);
}

std::optional<CurveFeature> next_root(const SampledCurve& curve, const CurveFunction& f, double after) {
    const double limit = after + hair(after, curve);
    const std::size_t n = curve.t.size();
    for (std::size_t r = 0; r < n; ++r) {
        if (curve.t[r] > limit && curve.value[r] == 0) return CurveFeature{curve.t[r], 0.0, false};
        if (r + 1 >= n || curve.t[r + 1] <= limit) continue;
        const double fa = curve.value[r], fb = curve.value[r + 1];
        if (fa == 0 || fb == 0 || (fa > 0) == (fb > 0)) continue;
        const std::optional<double> root = brent_root(f, curve.t[r], curve.t[r + 1], fa, fb);
        double value = 0;
        if (root && *root > limit && f(*root, value) && small_beside(value, fa, fb))
            return CurveFeature{*root, value, false};
    }
    return std::nullopt;
}

std::optional<CurveFeature> next_extremum(const SampledCurve& curve, const CurveFunction& f, double after) {
    const double limit = after + hair(after, curve);
    const std::size_t n = curve.t.size();
    for (std::size_t r = 1; r + 1 < n; ++r) {
        if (curve.t[r + 1] <= limit) continue;
        const double rise_before = curve.value[r] - curve.value[r - 1];
        const double rise_after = curve.value[r + 1] - curve.value[r];
        // A turn: rising then falling (a maximum) or falling then rising.
        // A flat step on one side counts once, where the other side turns.
        const bool maximum = rise_before > 0 && rise_after <= 0;
        const bool minimum = rise_before < 0 && rise_after >= 0;
        if (!maximum && !minimum) continue;
        const std::optional<double> t = golden_extremum(f, curve.t[r - 1], curve.t[r + 1], maximum);
        double value = 0;
        if (!t || *t <= limit || !f(*t, value)) continue;
        return CurveFeature{*t, value, maximum};
    }
    return std::nullopt;
}

}  // namespace kelvorin
