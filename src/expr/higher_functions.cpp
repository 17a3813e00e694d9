/*
 * Computes special functions: 1/Gamma by argument reduction and a power series, Chebyshev
 * polynomials by recurrence, log Gamma by a short series, the regularized incomplete beta and
 * gamma functions by series or continued fraction, the error function and normal distribution from
 * the incomplete gamma, and elliptic integrals of both kinds. Invalid arguments, and loops that
 * reach their caps, report through the Messages passed in. After an invalid argument a routine
 * returns a fixed value or false. A capped loop still returns its last estimate. elliptic_first
 * and elliptic_second split any amplitude into multiples of the complete integral plus one direct
 * evaluation.
 */
#include "expr/higher_functions.h"

#include <array>
#include <cmath>
#include <limits>

namespace kelvorin::expr {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Amplitudes at or above this (1e-14 below pi/2) take the complete integral.
constexpr double kAmplitudeLimit = 1.5707963267948866;
// Returned by reciprocal_gamma below -200 and by gammp for NaN input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Power series coefficients c_1 .. c_26 of 1/Gamma(x) = sum c_k x^k.
constexpr std::array<double, 26> kReciprocalGammaSeries = {
    1.0000000000000000,  0.5772156649015329,  -0.6558780715202538, -0.0420026350340952,
    0.1665386113822915,  -0.0421977345555443, -0.0096219715278770, 0.0072189432466630,
    -0.0011651675918591, -0.0002152416741149, 0.0001280502823882,  -0.0000201348547807,
    -0.0000012504934821, 0.0000011330272320,  -0.0000002056338417, 0.0000000061160950,
    0.0000000050020075,  -0.0000000011812746, 0.0000000001043427,  0.0000000000077823,
    -0.0000000000036968, 0.0000000000005100,  -0.0000000000000206, -0.0000000000000054,
    0.0000000000000014,  0.0000000000000001,
};

// gammln adds each coefficient divided by x, x+1, ..., x+5 to its series.
constexpr std::array<double, 6> kLanczos = {
    76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-06,
};

// Relative stopping tolerance shared by betai_fraction, gser and gcf.
constexpr double kGammaTolerance = 3e-7;
// Cap for gser and gcf; reaching it shows their no-convergence message.
constexpr int kGammaIterations = 400;
// Cap for betai_fraction, which then returns its last value without a message.
constexpr int kBetaIterations = 120;
// The elliptic loops converge quadratically in a handful of steps; this cap
// only stops a NaN or degenerate modulus from looping for ever.
constexpr int kEllipticIterations = 64;

// Reduction steps are bounded: beyond +-200 the argument is outside every
// caller's range and 1/Gamma has no useful double value.
constexpr double kGammaReductionLimit = 200.0;

}  // namespace

double reciprocal_gamma(double x) {
    if (std::isnan(x)) return x;
    // Decision: beyond +-200 (outside every caller's range) the result is 0 above and NaN below, so the loops stay short.
    if (x > kGammaReductionLimit) return 0.0;
    if (x < -kGammaReductionLimit) return kNaN;
    double prod = 1.0;
    // Uses 1/G(x) = 1/((x-1) G(x-1)) until x <= 2. For x = 4.5 the loop ends at x = 1.5 with prod
    // = 3.5*2.5*1.5 = 13.125, which the final division removes.
    while (x > 2.0) {
        x -= 1.0;
        prod *= x;
    }
    // 1/G(x) = x * 1/G(x + 1): raise negative arguments into the series' range,
    // so the poles give exactly 0 and values between them are accurate.
    double factor = 1.0;
    // For x = -1 the factor becomes -1 and x becomes 0, so the series is 0 and the pole gives
    // exactly 0.
    while (x < 0.0) {
        factor *= x;
        x += 1.0;
    }
    // The series starts at c_1 x with c_1 = 1, so s is seeded with x. After both reductions x lies
    // in [0, 2].
    double s = x;
    double t = x;
    for (std::size_t k = 1; k < kReciprocalGammaSeries.size(); ++k) {
        t *= x;
        s += kReciprocalGammaSeries[k] * t;
    }
    return factor * s / prod;
}

double chebyshev_t(int n, double x) {
    // T_{-n} = T_n, so a negative order can never misbehave here.
    if (n < 0) n = -n;
    switch (n) {
    case 0: return 1.0;
    case 1: return x;
    case 2: return (2.0 * x) * x - 1.0;
    case 3: return ((4.0 * x) * x - 3.0) * x;
    default: break;
    }
    // Seeds the recurrence T_k = 2x T_{k-1} - T_{k-2} with T_3 and T_4. For n = 5 and x = 0.5: T_3
    // = -1, T_4 = -0.5, T_5 = -0.5*2*0.5 + 1 = 0.5.
    double before = ((4.0 * x) * x - 3.0) * x;
    double current = ((8.0 * x) * x - 8.0) * x * x + 1.0;
    for (int k = 5; k <= n; ++k) {
        const double next = (current * 2.0) * x - before;
        before = current;
        current = next;
    }
    return current;
}

// Log Gamma from y = x - 1: the series is 1 plus the sum of the coefficients over x, x+1, ...,
// x+5, and the result is the log of the scaled series minus (x + 4.5) - (x - 0.5) ln(x + 4.5). The
// argument is not checked here.
double gammln(double x) {
    double y = x - 1.0;
    double tmp = y + 5.5;
    tmp -= (y + 0.5) * std::log(tmp);
    double ser = 1.0;
    for (double c : kLanczos) {
        y += 1.0;
        ser += c / y;
    }
    return std::log(2.50662827465 * ser) - tmp;
}

// Evaluates the incomplete beta continued fraction by forward recurrence. Each step divides by
// bpp, so bz stays 1 and the terms cannot overflow. It stops when az changes by less than the
// tolerance relative to az.
double betai_fraction(double a, double b, double x) {
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double am = 1.0, bm = 1.0, az = 1.0;
    double bz = 1.0 - qab * x / qap;
    for (int m = 1; m <= kBetaIterations; ++m) {
        const double em = m;
        const double tem = em + em;
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        const double aold = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - aold) < kGammaTolerance * std::fabs(az)) return az;
    }
    return az;
}

double betai(double a, double b, double x, Messages& messages) {
    // Outside [0, 1] the result is -1 after the message.
    if (x < 0.0 || x > 1.0) {
        messages.show_message(msg::kBetaiRoutineInvalidX);
        return -1.0;
    }
    double bt = 0.0;
    // At x = 0 or 1 the prefactor stays 0 instead of taking log(0). The branches below then give
    // exactly 0 and 1 for positive a and b.
    if (x != 0.0 && x != 1.0) {
        bt = std::exp(gammln(a + b) + (a * std::log(x) + b * std::log(1.0 - x) - gammln(b) - gammln(a)));
    }
    // Below (a+1)/(a+b+2), which is 0.5 for a = b = 1, the fraction is used directly. Above it the
    // code uses I_x(a,b) = 1 - I_{1-x}(b,a).
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * betai_fraction(a, b, x) / a;
    return 1.0 - bt * betai_fraction(b, a, 1.0 - x) / b;
}

// Series for P(a, x): the terms x^n / (a(a+1)...(a+n)) are summed, then scaled by exp(a ln x - x -
// ln G(a)). gln is set before any return.
double gser(double a, double x, double& gln, Messages& messages) {
    gln = gammln(a);
    if (x <= 0.0) {
        if (x < 0.0) messages.show_message(msg::kGserNegativeX);
        return 0.0;
    }
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    for (int n = 1; n <= kGammaIterations; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < kGammaTolerance * std::fabs(sum)) break;
        // The message comes on the last pass instead of a break, so it is shown once and the loop
        // then ends.
        if (n == kGammaIterations) {
            messages.show_message(msg::kGserNoConvergence);
        }
    }
    // Decision: without convergence the partial sum is still the best estimate, so it is delivered.
    return sum * std::exp(a * std::log(x) - gln - x);
}

// Continued fraction for Q(a, x) = 1 - P(a, x). fac renormalises by 1/a1. A step with a1 = 0 skips
// both the renormalisation and the convergence test.
double gcf(double a, double x, double& gln, Messages& messages) {
    gln = gammln(a);
    double gold = 0.0, g = 0.0, fac = 1.0;
    double b1 = 1.0, b0 = 0.0, a0 = 1.0, a1 = x;
    for (int n = 1; n <= kGammaIterations; ++n) {
        const double an = n;
        const double ana = an - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = an * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            g = b1 * fac;
            if (std::fabs((g - gold) / g) < kGammaTolerance) break;
            gold = g;
        }
        if (n == kGammaIterations) messages.show_message(msg::kGcfNoConvergence);
    }
    // Decision: without convergence the last approximation of the fraction is delivered.
    return std::exp(a * std::log(x) - gln - x) * g;
}

double gammp(double a, double x, Messages& messages) {
    // A NaN argument is no convergence problem: it gives NaN without a message.
    if (std::isnan(a) || std::isnan(x)) return kNaN;
    if (x < 0.0 || a <= 0.0) {
        messages.show_message(msg::kGammpInvalidArgument);
        return 0.0;
    }
    // P(a, +inf) = 1; the fraction cannot be run at infinity.
    if (std::isinf(x)) return 1.0;
    double gln = 0.0;
    // x < a + 1 takes the series. For a = 0.5 and x = 1 this holds, since 1 < 1.5. Larger x takes
    // the fraction.
    if (x < a + 1.0) return gser(a, x, gln, messages);
    return 1.0 - gcf(a, x, gln, messages);
}

double error_function(double x, Messages& messages) {
    // erf(x) = P(1/2, x^2) for x >= 0. Negative x takes the odd mirror. erf(0) is 0 because gser
    // returns 0 at x = 0.
    const double p = gammp(0.5, x * x, messages);
    return x < 0.0 ? -p : p;
}

double normal_area(double x, Messages& messages) {
    // (erf(x/sqrt 2) + 1)/2, which is 0.5 at x = 0.
    return (error_function(x / std::sqrt(2.0), messages) + 1.0) * 0.5;
}

double normal_density(double x, double mean, double sd) {
    // Decision: sd = 0 gives the IEEE result (NaN), no message; plotting goes on.
    return std::exp(-((x - mean) / (2.0 * sd * sd)) * (x - mean)) / (sd * std::sqrt(6.283185307179586));
}

// General incomplete elliptic integral with x = tan(amplitude), complementary modulus kc and
// coefficients a, b. elliptic_any_amplitude passes (1, 1) for the first kind and (1, kc^2) for the
// second. The loop stops when g and qc agree to kCA relative, or after 64 passes.
double elliptic_general(double x, double kc, double a, double b) {
    constexpr double kCA = 3e-8;
    constexpr double kCB = 1e-16;
    if (x == 0.0) return 0.0;
    double c = x * x;
    double d = 1.0 + c;
    double p = std::sqrt((1.0 + kc * kc * c) / d);
    d = x / d;
    c = d / (2.0 * p);
    const double z = a - b;
    double eye = a;
    a = 0.5 * (b + a);
    double y = std::fabs(1.0 / x);
    double f = 0.0;
    long l = 0;
    double em = 1.0;
    double qc = std::fabs(kc);
    double e = 0.0;
    for (int iteration = 0; iteration < kEllipticIterations; ++iteration) {
        b += eye * qc;
        e = em * qc;
        double g = e / p;
        d += f * g;
        f = c;
        eye = a;
        p += g;
        c = 0.5 * (d / p + c);
        g = em;
        em += qc;
        a = 0.5 * (b / em + a);
        y -= e / y;
        // Keeps y nonzero for the division in the next pass and for em/y in the final arctangent.
        if (y == 0.0) y = std::sqrt(e) * kCB;
        if (std::fabs(g - qc) <= kCA * g) break;
        qc = 2.0 * std::sqrt(e);
        // l is doubled each pass and raised when y turns negative. pi*l is added to atan(em/y) at
        // the end.
        l = l + l;
        if (y < 0.0) l += 1;
    }
    if (y < 0.0) l += 1;
    e = (std::atan(em / y) + kPi * static_cast<double>(l)) * a / em;
    // The result is odd in x, matching negative amplitudes.
    if (x < 0.0) e = -e;
    return e + c * z;
}

// Complete form of the same iteration, with p starting at 1. For kc = a = b = 1 it stops after one
// pass with (pi/2)*8/8 = pi/2.
double elliptic_complete_general(double kc, double a, double b) {
    constexpr double kCA = 3e-8;
    double qc = std::fabs(kc);
    double e = qc;
    double em = 1.0;
    double p = 1.0;
    for (int iteration = 0; iteration < kEllipticIterations; ++iteration) {
        const double f = a;
        a += b / p;
        double g = e / p;
        b += f * g;
        b += b;
        p = g + p;
        g = em;
        em += qc;
        if (std::fabs(g - qc) <= g * kCA) break;
        qc = 2.0 * std::sqrt(e);
        e = qc * em;
    }
    return kHalfPi * (b + a * em) / (em * (em + p));
}

bool complete_elliptic_first(double alpha, double& result, Messages& messages) {
    const double s = std::sin(alpha);
    const double q = 1.0 - s * s;
    // q = cos^2(alpha). At q = 0 the first-kind integral is infinite, so it is refused. The
    // negated test also refuses NaN.
    if (!(q > 0.0)) {
        messages.show_message(msg::kEic1InvalidArgument);
        return false;
    }
    result = elliptic_complete_general(std::sqrt(q), 1.0, 1.0);
    return true;
}

bool complete_elliptic_second(double alpha, double& result, Messages& messages) {
    const double s = std::sin(alpha);
    const double q = 1.0 - s * s;
    if (!(q >= 0.0)) {
        messages.show_message(msg::kEic2InvalidArgument);
        return false;
    }
    double kc = std::sqrt(q);
    // q = 0 is accepted for the second kind. Here kc is floored so the iteration keeps a nonzero
    // modulus.
    if (kc < 1e-15) kc = 1e-15;
    result = elliptic_complete_general(kc, 1.0, kc * kc);
    return true;
}

namespace {

// The incomplete integral of either kind for any amplitude. With I(phi) the
// integral and C the complete one: I(-phi) = -I(phi) and
// I(r + m*pi) = I(r) + 2*m*C, where |r| <= pi/2 is computed directly.
bool elliptic_any_amplitude(bool second_kind, double alpha, double phi, double& result, Messages& messages) {
    const double s = std::sin(alpha);
    const double q = 1.0 - s * s;
    if (!(q >= 0.0)) {
        messages.show_message(second_kind ? msg::kEi2InvalidFirstArgument : msg::kEi1InvalidFirstArgument);
        return false;
    }
    double kc = std::sqrt(q);
    // The floor lets direct evaluation work at modulus 1. For the first kind with q = 0, small
    // amplitudes succeed, while the reduction at 791 fails with the complete routine's message.
    if (kc < 1e-14) kc = 1e-14;
    auto complete = [&](double& value) {
        return second_kind ? complete_elliptic_second(alpha, value, messages)
                           : complete_elliptic_first(alpha, value, messages);
    };
    auto direct = [&](double amplitude) {
        return second_kind ? elliptic_general(std::tan(amplitude), kc, 1.0, kc * kc)
                           : elliptic_general(std::tan(amplitude), kc, 1.0, 1.0);
    };
    // A NaN amplitude passes through as a successful result.
    if (std::isnan(phi)) {
        result = phi;
        return true;
    }
    const double sign = phi < 0.0 ? -1.0 : 1.0;
    const double amplitude = std::fabs(phi);
    if (amplitude < kAmplitudeLimit) {
        // Direct evaluation keeps phi's sign, because tan(phi) carries it into elliptic_general.
        result = direct(phi);
        return true;
    }
    double whole = 0.0;
    if (!complete(whole)) return false;
    // An infinite amplitude gives plus or minus infinity.
    if (std::isinf(amplitude)) {
        result = sign * amplitude;
        return true;
    }
    // Rounds to the nearest multiple of pi. For phi = 4, m = floor(1.273 + 0.5) = 1 and rest =
    // 0.858, so the result is 2C + direct(0.858).
    const double m = std::floor(amplitude / kPi + 0.5);
    const double rest = amplitude - m * kPi;  // in [-pi/2, pi/2]
    double part = 0.0;
    // At rest = plus or minus pi/2, tan is unusable, so plus or minus the complete integral is
    // used instead.
    if (std::fabs(rest) >= kAmplitudeLimit) {
        part = rest < 0.0 ? -whole : whole;
    } else {
        part = direct(rest);
    }
    result = sign * (2.0 * m * whole + part);
    return true;
}

}  // namespace

// alpha sets kc = |cos alpha| and phi is the amplitude.
bool elliptic_first(double alpha, double phi, double& result, Messages& messages) {
    return elliptic_any_amplitude(false, alpha, phi, result, messages);
}

bool elliptic_second(double alpha, double phi, double& result, Messages& messages) {
    return elliptic_any_amplitude(true, alpha, phi, result, messages);
}

}  // namespace kelvorin::expr
