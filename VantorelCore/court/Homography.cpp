/*
 * Fits a projective map between two planes from point pairs and measures how well the pairs agree.
 * `estimate` normalises both point sets, sums the pairs' linear equations into a symmetric 9 × 9
 * matrix, takes the eigenvector of its smallest eigenvalue and undoes the normalisation.
 * `leaveOneOutResiduals` repeats that fit through `residuals`, omitting one pair at a time. The
 * functions share no state, and degenerate input comes back as an empty optional.
 */
#include "court/Homography.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantorel::Homography {

namespace {

constexpr double kDivisorGuard = 1e-12;
constexpr double kSpreadGuard = 1e-9;
constexpr double kRankGuard = 1e-9;
constexpr double kConverged = 1e-22;
constexpr double kSkipRotation = 1e-30;
constexpr int kMaxSweeps = 100;
constexpr double kSqrt2 = 1.4142135623730951;

} // namespace

// For (0, 0), (4, 0), (4, 4), (0, 4) the centroid is (2, 2), the mean distance 2√2 and s = 0.5, so
// the points become (±1, ±1) and the similarity is (0.5, −1, −1).
std::optional<std::pair<Points, Similarity>> normalise(const Points& points) {
    if (points.empty()) return std::nullopt;
    const double n = static_cast<double>(points.size());
    double cx = 0, cy = 0;
    for (const auto& p : points) {
        cx += p.x;
        cy += p.y;
    }
    cx /= n;
    cy /= n;
    double d = 0;
    for (const auto& p : points) d += std::hypot(p.x - cx, p.y - cy);
    d /= n;
    // Written as a negated comparison so that a NaN fails too.
    if (!(d > kSpreadGuard)) return std::nullopt;
    const double s = kSqrt2 / d;
    Points out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back({(p.x - cx) * s, (p.y - cy) * s});
    return std::pair{std::move(out), Similarity{s, -s * cx, -s * cy}};
}

// Rotates pairs of rows and columns until the off-diagonal entries vanish; the diagonal then holds
// the eigenvalues, unsorted, and `v` has gathered the rotations as eigenvectors. `m` must be
// symmetric, because convergence is judged by its upper triangle alone.
std::optional<Eigen> symmetricEigen(Matrix9 m) {
    Matrix9 v{};
    for (size_t i = 0; i < 9; ++i) v[i][i] = 1;
    for (int sweeps = 0;; ++sweeps) {
        double off = 0;
        for (size_t p = 0; p < 9; ++p)
            for (size_t q = p + 1; q < 9; ++q) off += m[p][q] * m[p][q];
        if (off < kConverged) break;
        if (sweeps == kMaxSweeps) return std::nullopt;
        for (size_t p = 0; p < 8; ++p)
            for (size_t q = p + 1; q < 9; ++q) {
                if (std::abs(m[p][q]) < kSkipRotation) continue;
                // t is the smaller root of t² + 2θt − 1 = 0, the tangent of the angle that zeroes
                // m[p][q]. Equal diagonal entries give θ = 0 and t = 1, a 45° turn, so a zero θ
                // needs a sign of 1, not 0.
                const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
                const double sign = theta >= 0 ? 1.0 : -1.0;
                const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double cs = 1 / std::sqrt(t * t + 1);
                const double sn = t * cs;
                for (size_t k = 0; k < 9; ++k) {
                    const double a = m[k][p], b = m[k][q];
                    m[k][p] = cs * a - sn * b;
                    m[k][q] = sn * a + cs * b;
                }
                // The same rotation on the rows, reading the columns' new values. Both passes
                // together form JᵀmJ, which keeps the matrix symmetric and its eigenvalues
                // unchanged; one alone would not.
                for (size_t k = 0; k < 9; ++k) {
                    const double a = m[p][k], b = m[q][k];
                    m[p][k] = cs * a - sn * b;
                    m[q][k] = sn * a + cs * b;
                }
                for (size_t k = 0; k < 9; ++k) {
                    const double a = v[k][p], b = v[k][q];
                    v[k][p] = cs * a - sn * b;
                    v[k][q] = sn * a + cs * b;
                }
            }
    }
    Eigen e;
    for (size_t i = 0; i < 9; ++i) e.values[i] = m[i][i];
    e.vectors = v;
    return e;
}

Matrix similarity(const Similarity& s) { return {s.s, 0, s.tx, 0, s.s, s.ty, 0, 0, 1}; }

Matrix inverseSimilarity(const Similarity& s) {
    // (1/s, cx, cy): undoes p' = s·p + t, whose centroid was c = −t/s.
    return {1 / s.s, 0, -s.tx / s.s, 0, 1 / s.s, -s.ty / s.s, 0, 0, 1};
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            for (size_t k = 0; k < 3; ++k) out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return out;
}

std::optional<Matrix> estimate(const Points& from, const Points& to) {
    if (from.size() < 4 || from.size() != to.size()) return std::nullopt;
    const auto nf = normalise(from);
    const auto nt = normalise(to);
    if (!nf || !nt) return std::nullopt;
    Matrix9 m{};
    const auto add = [&m](const std::array<double, 9>& r) {
        for (size_t i = 0; i < 9; ++i)
            for (size_t j = i; j < 9; ++j) m[i][j] += r[i] * r[j];
    };
    // A pair gives two equations, X·w = h0x + h1y + h2 and its counterpart for Y, brought to the
    // form r·h = 0. Four pairs give eight, enough for nine entries known up to scale.
    for (size_t k = 0; k < from.size(); ++k) {
        const double x = nf->first[k].x, y = nf->first[k].y;
        const double X = nt->first[k].x, Y = nt->first[k].y;
        add({-x, -y, -1, 0, 0, 0, X * x, X * y, X});
        add({0, 0, 0, -x, -y, -1, Y * x, Y * y, Y});
    }
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = i + 1; j < 9; ++j) m[j][i] = m[i][j];
    const auto eigen = symmetricEigen(m);
    if (!eigen) return std::nullopt;
    std::array<size_t, 9> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return eigen->values[a] < eigen->values[b]; });
    // The eigenvector of the smallest eigenvalue fits the equations best. If the second smallest
    // is nearly zero too, as with collinear points, another solution fits as well and no single
    // homography is determined.
    const double ratio = eigen->values[order[1]] / std::max(eigen->values[order[8]], kDivisorGuard);
    if (!(ratio > kRankGuard)) return std::nullopt;
    Matrix hn{};
    for (size_t i = 0; i < 9; ++i) hn[i] = eigen->vectors[i][order[0]];
    // Read from right to left: normalise a `from` point, map it, then undo the normalisation of
    // `to`.
    Matrix h = multiply(multiply(inverseSimilarity(nt->second), hn), similarity(nf->second));
    if (!(std::abs(h[8]) > kDivisorGuard)) return std::nullopt;
    const double scale = h[8];
    for (double& e : h) e /= scale;
    h[8] = 1;
    // Only the test matters here and the inverse is discarded; it ensures that a returned estimate
    // can be inverted.
    if (!inverse(h)) return std::nullopt;
    return h;
}

std::optional<Matrix> inverse(const Matrix& h) {
    const double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                       h[2] * (h[3] * h[7] - h[4] * h[6]);
    if (!(std::abs(det) > kDivisorGuard)) return std::nullopt;
    return Matrix{(h[4] * h[8] - h[5] * h[7]) / det, (h[2] * h[7] - h[1] * h[8]) / det, (h[1] * h[5] - h[2] * h[4]) / det,
                  (h[5] * h[6] - h[3] * h[8]) / det, (h[0] * h[8] - h[2] * h[6]) / det, (h[2] * h[3] - h[0] * h[5]) / det,
                  (h[3] * h[7] - h[4] * h[6]) / det, (h[1] * h[6] - h[0] * h[7]) / det, (h[0] * h[4] - h[1] * h[3]) / det};
}

std::optional<GeoPoint> apply(const Matrix& h, GeoPoint p) {
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    if (!(std::abs(w) > kDivisorGuard)) return std::nullopt;
    return GeoPoint{(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

// The omitted pair is measured as well, though it had no part in the fit. One point without an
// image fails the whole pass.
std::optional<std::vector<double>> residuals(size_t leavingOut, const Points& from, const Points& to) {
    if (from.size() != to.size() || leavingOut >= from.size()) return std::nullopt;
    Points f, t;
    for (size_t i = 0; i < from.size(); ++i)
        if (i != leavingOut) {
            f.push_back(from[i]);
            t.push_back(to[i]);
        }
    const auto h = estimate(f, t);
    if (!h) return std::nullopt;
    const auto back = inverse(*h);
    if (!back) return std::nullopt;
    std::vector<double> out;
    out.reserve(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        const auto p = apply(*back, to[i]);
        if (!p) return std::nullopt;
        out.push_back(std::hypot(p->x - from[i].x, p->y - from[i].y));
    }
    return out;
}

std::optional<std::vector<double>> leaveOneOutResiduals(const Points& from, const Points& to) {
    if (from.size() < 5 || from.size() != to.size()) return std::nullopt;
    std::optional<std::vector<double>> kept;
    double keptScore = 0;
    for (size_t k = 0; k < from.size(); ++k) {
        auto pass = residuals(k, from, to);
        if (!pass) continue;
        std::vector<double> others;
        for (size_t i = 0; i < pass->size(); ++i)
            if (i != k) others.push_back((*pass)[i]);
        std::sort(others.begin(), others.end());
        // The omitted pair is not scored, since its error would hide a good fit of the rest. With
        // five pairs four remain, and index 2 takes the upper of the two middle values; with six
        // it is the true median.
        const double score = others[(from.size() - 1) / 2];
        // The strict comparison lets the earliest pass win a tie.
        if (!kept || score < keptScore) {
            kept = std::move(pass);
            keptScore = score;
        }
    }
    return kept;
}

} // namespace vantorel::Homography
