// Points of interest on a sampled curve, refined on the function itself:
// roots (a sign change between two samples, narrowed by Brent's method, and
// only where the value there is small beside the samples around it: a pole
// or a jump changes sign too, but its value does not shrink),
// local extrema (a turn of the samples, narrowed by a golden-section search)
// and crossings of two curves (roots of their difference). The function is
// given as a callable that may fail (an evaluation error); a failure makes
// the refinement give up and report nothing rather than a wrong point.
#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace kelvorin {

// f(t) into value; false when it cannot be computed there.
using CurveFunction = std::function<bool(double t, double& value)>;

// A root of f in [a, b], where fa = f(a) and fb = f(b) differ in sign (or
// one is zero), to the precision of a double.
std::optional<double> brent_root(const CurveFunction& f, double a, double b, double fa, double fb);

// The extremum of f in [a, b] that the samples bracket (a minimum when
// maximum is false), to the precision the function's flatness allows.
std::optional<double> golden_extremum(const CurveFunction& f, double a, double b, bool maximum);

struct CurveFeature {
    double t = 0;      // where it lies (the curve's own variable)
    double value = 0;  // f there, as computed
    bool maximum = false;
};

// The samples of one curve: t[r] and value[r], t increasing.
struct SampledCurve {
    std::vector<double> t;
    std::vector<double> value;
};

// The first root of the curve beyond after (more than a hair past it).
std::optional<CurveFeature> next_root(const SampledCurve& curve, const CurveFunction& f, double after);
// The first local minimum or maximum beyond after.
std::optional<CurveFeature> next_extremum(const SampledCurve& curve, const CurveFunction& f, double after);

}  // namespace kelvorin
