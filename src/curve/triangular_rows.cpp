#include "curve/triangular_rows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvorin {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// An unknown shares a dependent column's indeterminacy when its weight in
// that column (columns of unit length) is above this.
constexpr double kShareTolerance = 1e-6;

// The rotation (c, s) with c*a + s*b = hypot(a, b) and c*b - s*a = 0,
// computed from the smaller ratio so that nothing overflows.
void givens(double a, double b, double& c, double& s) {
    if (std::fabs(a) < std::fabs(b)) {
        const double cotangent = a / b;
        s = 1.0 / std::sqrt(1.0 + cotangent * cotangent);
        c = s * cotangent;
    } else {
        const double tangent = b / a;
        c = 1.0 / std::sqrt(1.0 + tangent * tangent);
        s = c * tangent;
    }
}

// Norm of column `column` of a from row `first` down to row n - 1.
double column_norm(const SquareMatrix& a, int column, int first, int n) {
    UnknownVector part{};
    for (int i = first; i < n; ++i) part[at(i - first)] = a(i, column);
    return scaled_norm(part.data(), n - first);
}

// Householder QR with column pivoting of the n x n matrix a, in place: on
// return a holds R (upper triangle, lower triangle zero), column j of R is
// column permutation[j] of the input, and b (when given) holds Q^T b. At
// each step the column of largest remaining norm comes first, so R's
// diagonal falls in magnitude and a rank-deficient matrix ends in zeros.
void pivoted_qr(SquareMatrix& a, int n, std::array<int, kMaxUnknowns>& permutation, UnknownVector* b) {
    UnknownVector norms{};    // norms of the columns' remaining parts
    UnknownVector computed{};  // each norm when last computed in full
    for (int j = 0; j < n; ++j) {
        norms[at(j)] = computed[at(j)] = column_norm(a, j, 0, n);
        permutation[at(j)] = j;
    }
    for (int j = 0; j < n; ++j) {
        int largest = j;
        for (int k = j + 1; k < n; ++k)
            if (norms[at(k)] > norms[at(largest)]) largest = k;
        if (largest != j) {
            for (int i = 0; i < n; ++i) std::swap(a(i, j), a(i, largest));
            norms[at(largest)] = norms[at(j)];
            computed[at(largest)] = computed[at(j)];
            std::swap(permutation[at(j)], permutation[at(largest)]);
        }
        // The reflection H = I - v v^T / v[0] with v = x / alpha + e1 maps
        // the column's part x to -alpha e1; v is kept in the column.
        double alpha = column_norm(a, j, j, n);
        if (alpha != 0.0) {
            if (a(j, j) < 0.0) alpha = -alpha;
            for (int i = j; i < n; ++i) a(i, j) /= alpha;
            a(j, j) += 1.0;
            const auto reflect = [&](auto&& entry) {
                double sum = 0.0;
                for (int i = j; i < n; ++i) sum += a(i, j) * entry(i);
                const double factor = sum / a(j, j);
                for (int i = j; i < n; ++i) entry(i) -= factor * a(i, j);
            };
            for (int k = j + 1; k < n; ++k) {
                reflect([&](int i) -> double& { return a(i, k); });
                // Downdate the remaining norm; recompute it when too much
                // of it has cancelled to trust the downdate.
                if (norms[at(k)] != 0.0) {
                    const double ratio = a(j, k) / norms[at(k)];
                    norms[at(k)] *= std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
                    const double kept = norms[at(k)] / computed[at(k)];
                    if (0.05 * kept * kept <= DBL_EPSILON) {
                        norms[at(k)] = column_norm(a, k, j + 1, n);
                        computed[at(k)] = norms[at(k)];
                    }
                }
            }
            if (b) reflect([&](int i) -> double& { return (*b)[at(i)]; });
        }
        for (int i = j + 1; i < n; ++i) a(i, j) = 0.0;
        a(j, j) = -alpha;
    }
}

}  // namespace

double scaled_norm(const double* values, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(values[i]));
    if (largest == 0.0 || !std::isfinite(largest)) return largest;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double scaled = values[i] / largest;
        sum += scaled * scaled;
    }
    return largest * std::sqrt(sum);
}

void TriangularRows::add_row(const double* row, double rhs) {
    const int n = unknowns_;
    UnknownVector w{};
    std::copy(row, row + n, w.begin());
    for (int j = 0; j < n; ++j) {
        const double wj = w[at(j)];
        if (wj == 0.0) continue;
        double c = 0.0;
        double s = 0.0;
        givens(r_(j, j), wj, c, s);
        r_(j, j) = c * r_(j, j) + s * wj;
        for (int k = j + 1; k < n; ++k) {
            const double rjk = r_(j, k);
            const double wk = w[at(k)];
            r_(j, k) = c * rjk + s * wk;
            w[at(k)] = c * wk - s * rjk;
        }
        const double q = qtb_[at(j)];
        qtb_[at(j)] = c * q + s * rhs;
        rhs = c * rhs - s * q;
    }
}

void TriangularRows::merge(const TriangularRows& other) {
    UnknownVector row{};
    for (int i = 0; i < unknowns_; ++i) {
        for (int j = 0; j < unknowns_; ++j) row[at(j)] = other.r_(i, j);
        add_row(row.data(), other.qtb_[at(i)]);
    }
}

PivotedFactor pivot_if_singular(const TriangularRows& rows) {
    PivotedFactor factor;
    const int n = rows.unknowns();
    factor.unknowns = n;
    factor.r = rows.r();
    factor.qtb = rows.qtb();
    bool singular = false;
    for (int j = 0; j < n; ++j) {
        factor.permutation[at(j)] = j;
        if (factor.r(j, j) == 0.0) singular = true;
    }
    if (singular) pivoted_qr(factor.r, n, factor.permutation, &factor.qtb);
    return factor;
}

UnknownVector inverse_normal_diagonal(const TriangularRows& rows, double relative_tolerance) {
    const int n = rows.unknowns();
    UnknownVector result{};
    // Scale each column to unit length, so that the rank test sees how far
    // the columns are from dependent, not how large the unknowns are.
    UnknownVector lengths{};
    SquareMatrix scaled = rows.r();
    for (int j = 0; j < n; ++j) {
        lengths[at(j)] = column_norm(scaled, j, 0, n);
        for (int i = 0; i < n; ++i) scaled(i, j) = lengths[at(j)] > 0.0 ? scaled(i, j) / lengths[at(j)] : 0.0;
    }
    std::array<int, kMaxUnknowns> permutation{};
    pivoted_qr(scaled, n, permutation, nullptr);
    int rank = 0;
    const double threshold = relative_tolerance * (n > 0 ? std::fabs(scaled(0, 0)) : 0.0);
    while (rank < n && std::fabs(scaled(rank, rank)) > threshold) ++rank;

    // T = R11^-1 (upper triangular) by columns; the diagonal of
    // (R11^T R11)^-1 = T T^T is the squared norm of each row of T.
    SquareMatrix inverse;
    for (int k = 0; k < rank; ++k) {
        inverse(k, k) = 1.0 / scaled(k, k);
        for (int i = k - 1; i >= 0; --i) {
            double sum = 0.0;
            for (int m = i + 1; m <= k; ++m) sum += scaled(i, m) * inverse(m, k);
            inverse(i, k) = -sum / scaled(i, i);
        }
    }
    // Each trailing column t is, to within the tolerance, R11 w plus
    // nothing: the unknowns with a part in w share t's indeterminacy (for
    // P1*P2*X both P1 and P2 have it, not only the one pivoted last).
    std::array<bool, kMaxUnknowns> undetermined{};
    for (int t = rank; t < n; ++t) {
        undetermined[at(t)] = true;
        for (int i = 0; i < rank; ++i) {
            double w = 0.0;
            for (int k = i; k < rank; ++k) w += inverse(i, k) * scaled(k, t);
            if (std::fabs(w) > kShareTolerance) undetermined[at(i)] = true;
        }
    }
    for (int j = 0; j < n; ++j) {
        const int unknown = permutation[at(j)];
        if (undetermined[at(j)]) {
            result[at(unknown)] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        double sum = 0.0;
        for (int k = j; k < rank; ++k) sum += inverse(j, k) * inverse(j, k);
        const double length = lengths[at(unknown)];
        result[at(unknown)] = sum / (length * length);
    }
    return result;
}

}  // namespace kelvorin
