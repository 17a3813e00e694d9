// The special functions of the expression language: the gamma family, the
// incomplete beta and gamma functions, the error function and the normal
// distribution, Chebyshev polynomials and the elliptic integrals.
//
// The callers (constant folding and the evaluator) make the user-level
// argument checks; these routines compute values. Value routines always
// return a value, even after showing a message; the four elliptic routines
// return false after showing their message and then deliver no value.
// Every loop has a fixed upper bound, so no argument (NaN and infinities
// included) can make a routine hang.
#pragma once

#include "core/messages.h"

namespace kelvorin::expr {

// 1/Gamma(x) from the 26-term power series (Abramowitz and Stegun 6.1.34),
// arguments above 2 reduced downwards and arguments below 0 raised upwards.
// Exactly 0 at the poles 0, -1, -2, ...
double reciprocal_gamma(double x);

// Chebyshev polynomial of the first kind T_n(x), n >= 0.
double chebyshev_t(int n, double x);

// ln Gamma(x) for x > 0 (six-term Lanczos series).
double gammln(double x);

// Regularised incomplete beta I_x(a, b) for a > 0, b > 0, 0 <= x <= 1;
// shows "Invalid x value for betai function" and returns -1 for other x.
double betai(double a, double b, double x, Messages& messages);
// The continued fraction used by betai (at most 120 steps).
double betai_fraction(double a, double b, double x);

// Regularised incomplete gamma P(a, x), and its series and continued-fraction
// parts; gser gives P(a, x), gcf gives Q(a, x) = 1 - P(a, x); both store
// ln Gamma(a) in gln.
double gammp(double a, double x, Messages& messages);
double gser(double a, double x, double& gln, Messages& messages);
double gcf(double a, double x, double& gln, Messages& messages);

double error_function(double x, Messages& messages);
// Area under the standard normal curve from minus infinity to x.
double normal_area(double x, Messages& messages);
// Normal probability density at x for the given mean and standard deviation.
double normal_density(double x, double mean, double sd);

// Incomplete elliptic integrals F(phi, k) and E(phi, k) with k = sin(alpha),
// for every real amplitude phi; complete integrals K(k) and E(k).
bool elliptic_first(double alpha, double phi, double& result, Messages& messages);
bool elliptic_second(double alpha, double phi, double& result, Messages& messages);
bool complete_elliptic_first(double alpha, double& result, Messages& messages);
bool complete_elliptic_second(double alpha, double& result, Messages& messages);

// Bulirsch's general incomplete integral: the integral from 0 to x of
// (a + b t^2) / ((1 + t^2) sqrt((1 + t^2)(1 + kc^2 t^2))) dt.
double elliptic_general(double x, double kc, double a, double b);
// Bulirsch's general complete integral with p = 1.
double elliptic_complete_general(double kc, double a, double b);

}  // namespace kelvorin::expr
