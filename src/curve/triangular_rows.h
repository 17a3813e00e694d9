// The triangular factor of an overdetermined linear system J d ~ b of at
// most ten unknowns, built one row at a time. Each row (a row of J and its
// entry of b) is rotated into the upper triangular R and the first entries
// of Q^T b by Givens rotations, so a system of millions of rows gets the
// accuracy of a QR decomposition in a few hundred doubles, its matrix never
// stored. Two factors merge into the factor of both sets of rows (a factor
// is the same system, rotated), so blocks of rows can be factored apart.
//
// A factor whose R is singular is pivoted (Householder QR with column
// pivoting of R itself) before a step is solved with it, and the diagonal
// of (R^T R)^-1 gives the standard errors of a fit.
#pragma once

#include <array>
#include <cstddef>

namespace kelvorin {

inline constexpr int kMaxUnknowns = 10;

using UnknownVector = std::array<double, kMaxUnknowns>;

// A square matrix of at most kMaxUnknowns rows, indexed (row, column).
class SquareMatrix {
public:
    double& operator()(int row, int column) { return values_[at(row, column)]; }
    double operator()(int row, int column) const { return values_[at(row, column)]; }

private:
    static std::size_t at(int row, int column) {
        return static_cast<std::size_t>(row) * kMaxUnknowns + static_cast<std::size_t>(column);
    }
    std::array<double, kMaxUnknowns * kMaxUnknowns> values_{};
};

class TriangularRows {
public:
    // unknowns: 0 to kMaxUnknowns.
    explicit TriangularRows(int unknowns = 0) : unknowns_(unknowns) {}

    int unknowns() const { return unknowns_; }
    // R: upper triangular (its lower triangle stays zero).
    const SquareMatrix& r() const { return r_; }
    // The first unknowns() entries of Q^T b.
    const UnknownVector& qtb() const { return qtb_; }

    // Adds the row `row` (unknowns() values) with right-hand side rhs.
    void add_row(const double* row, double rhs);
    // Adds every row that went into other (with the same unknowns()).
    void merge(const TriangularRows& other);

private:
    int unknowns_;
    SquareMatrix r_;
    UnknownVector qtb_{};
};

// Euclidean norm of the first n entries, safe from overflow and underflow.
double scaled_norm(const double* values, int n);

// A QR factor ready for solving: R upper triangular, column j of R is
// column permutation[j] of J, and qtb = Q^T b.
struct PivotedFactor {
    int unknowns = 0;
    SquareMatrix r;
    std::array<int, kMaxUnknowns> permutation{};
    UnknownVector qtb{};
};

// The factor as it stands (no permutation) when R's diagonal has no zero;
// otherwise R pivoted by Householder QR with column pivoting, so that a
// rank-deficient Jacobian leaves its zero diagonal entries last.
PivotedFactor pivot_if_singular(const TriangularRows& rows);

// The diagonal of (J^T J)^-1, in the unknowns' own order, from the factor
// of J: the squared standard errors of a fit, divided by the residual
// variance. Where the columns, each scaled to unit length, are dependent to
// within relative_tolerance, every unknown with a part in the dependence
// gets NaN: the system does not tell it apart from the others.
UnknownVector inverse_normal_diagonal(const TriangularRows& rows, double relative_tolerance);

}  // namespace kelvorin
