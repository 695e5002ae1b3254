#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/PathGeometry.h"

namespace vantorel::Homography {

// Nine entries row by row; (x, y) maps to ((h0x + h1y + h2)/w, (h3x + h4y + h5)/w) with
// w = h6x + h7y + h8. An estimate has h8 exactly 1.
using Matrix = std::array<double, 9>;
using Points = std::vector<GeoPoint>;
// (s, tx, ty): the matrix [[s, 0, tx], [0, s, ty], [0, 0, 1]].
struct Similarity {
    double s = 1, tx = 0, ty = 0;
};
using Matrix9 = std::array<std::array<double, 9>, 9>;
struct Eigen {
    std::array<double, 9> values{};
    Matrix9 vectors{}; // column k belongs to values[k]
};

// The normalised direct linear transform: the homography carrying `from` onto `to`; none for fewer
// than four pairs, unequal counts or points that do not pin one homography (collinear, all equal).
std::optional<Matrix> estimate(const Points& from, const Points& to);
// None when the determinant is within 1e-12 of zero; not rescaled.
std::optional<Matrix> inverse(const Matrix& h);
// None on the line where w vanishes.
std::optional<GeoPoint> apply(const Matrix& h, GeoPoint point);
// One residual per pair, in the units of `from`: of the leave-one-out fits, the one whose other
// points fit best (median) reports every point's distance back through its inverse. A single
// misplaced pair shows as the one large residual. None under five pairs or without any fit.
std::optional<std::vector<double>> leaveOneOutResiduals(const Points& from, const Points& to);

// The steps of the estimate, each testable alone.
// Centroid at the origin, mean distance √2; none when the points have no spread.
std::optional<std::pair<Points, Similarity>> normalise(const Points& points);
// Cyclic Jacobi; none when 100 sweeps do not converge.
std::optional<Eigen> symmetricEigen(Matrix9 m);
Matrix similarity(const Similarity& s);
Matrix inverseSimilarity(const Similarity& s);
Matrix multiply(const Matrix& a, const Matrix& b);
// The pass that leaves pair k out: every from-point's distance to its to-point mapped back.
std::optional<std::vector<double>> residuals(size_t leavingOut, const Points& from, const Points& to);

} // namespace vantorel::Homography
