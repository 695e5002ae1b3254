/*
 * Turns hand-drawn strokes into smooth play paths. A stroke is resampled, fitted with
 * least-squares cubics, sampled back to points and expressed as offsets from its own chord; those
 * offsets are then rebuilt between the wanted end points, so the ends are exact whatever the
 * drawing did. bowedPath runs that whole chain, refit enters it at the chord step for a path that
 * already exists, and cleanLine first turns away strokes with corners or nearly closed shapes. A
 * slight bow, or one that cannot be flattened into the bounds, becomes a straight line. No state
 * is kept between calls.
 */
#include "plays/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "plays/PlayVector.h"

namespace vantorel::CurveFit {

namespace {

constexpr int kFitIterations = 12;
constexpr double kSplitTurn = 200.0 * std::numbers::pi / 180.0; // 3.490658503988659
constexpr double kSplitError = 0.5;
constexpr double kJointCosine = 0.9396926207859084;             // cos 20°
constexpr double kCornerCosine = 0.5000000000000001;            // cos 60°
constexpr int kTurningSamples = 60;
constexpr int kFitPoints = 24;
constexpr int kSmoothBudget = 4;
constexpr double kMinimumBow = 1.5;
constexpr double kBoundsSlack = 1e-6;
constexpr int kBlendBisections = 16;
constexpr double kFitSpacing = 0.5;

double hyp(CourtPoint v) { return std::hypot(v.x, v.y); }

CourtPoint derivative(const Cubic& c, double t) {
    const double mt = 1 - t;
    const CourtPoint a = c.p1 - c.p0, b = c.p2 - c.p1, d = c.p3 - c.p2;
    return 3 * ((mt * mt) * a + (2 * mt * t) * b + (t * t) * d);
}

CourtPoint secondDerivative(const Cubic& c, double t) {
    const CourtPoint a = c.p2 - 2 * c.p1 + c.p0;
    const CourtPoint b = c.p3 - 2 * c.p2 + c.p1;
    return 6 * ((1 - t) * a + t * b);
}

int roundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

// Lengths up to 1e-9 give the zero vector, which avoids dividing by zero on coincident points.
CourtPoint unitOrZero(CourtPoint v) {
    const double length = hyp(v);
    if (length <= 1e-9) return {0, 0};
    return {v.x / length, v.y / length};
}

double segmentDistance(CourtPoint p, CourtPoint a, CourtPoint b) {
    return PathGeometry::perpendicularDistance(p, a, b);
}

// The slack lets a point lying exactly on the right or bottom edge pass the strict comparison:
// with x 0 and width 50, x = 50 is still inside.
bool inside(const GeoRect& r, CourtPoint p) {
    return p.x >= r.x - kBoundsSlack && p.x < r.x + r.width + kBoundsSlack && p.y >= r.y - kBoundsSlack &&
           p.y < r.y + r.height + kBoundsSlack;
}

// Tests the rendered curve instead of the given points, since a curve can swing outside the bounds
// between points that are inside.
bool fits(const GeoRect& bounds, const std::vector<CourtPoint>& points) {
    for (const CourtPoint& p : PlayPathMath::render(points, true, kFitSpacing))
        if (!inside(bounds, p)) return false;
    return true;
}

PlayPath straightFallback(CourtPoint from, CourtPoint to) { return PlayPath::straight(from, to); }

// The rebuilt bow when it stays within the bounds, else flattened by bisection on the blend.
PlayPath keepOnCourt(const std::vector<ChordPair>& pairs, CourtPoint from, CourtPoint to, double scale,
                     const std::optional<GeoRect>& bounds) {
    std::vector<CourtPoint> full = rebuild(pairs, from, to, scale, 1);
    if (!bounds) return {std::move(full), true};
    if (fits(*bounds, full)) return {std::move(full), true};
    // The ends stay fixed at each blend, so when one of them is outside no flattening could fit,
    // and the full bow is kept.
    if (!inside(*bounds, from) || !inside(*bounds, to)) return {std::move(full), true};
    // lo is the largest blend found to fit and hi one that does not; 16 halvings bring them within
    // 1/65536 of each other. lo = 0 itself is never tested, so lo still being 0 afterwards means
    // that no tried bow fitted.
    double lo = 0, hi = 1;
    for (int i = 0; i < kBlendBisections; ++i) {
        const double blend = (lo + hi) / 2;
        if (fits(*bounds, rebuild(pairs, from, to, scale, blend))) lo = blend;
        else hi = blend;
    }
    if (lo > 0) return {rebuild(pairs, from, to, scale, lo), true};
    return straightFallback(from, to);
}

// Both first and last are included, hence the + 1 on the end iterator.
std::vector<CourtPoint> slice(const std::vector<CourtPoint>& points, size_t first, size_t last) {
    return {points.begin() + static_cast<std::ptrdiff_t>(first), points.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

} // namespace

CourtPoint Cubic::at(double t) const { return PlayPathMath::bezier(p0, p1, p2, p3, t); }

// Fits one cubic by alternating two steps: solve for the inner control points with the parameters
// fixed, then move the parameters to the nearest places on the curve. The end control points stay
// on the first and last input point. An empty input gives a default result.
SingleFit fitCubic(const std::vector<CourtPoint>& P) {
    SingleFit result;
    const size_t n = P.size();
    if (n == 0) return result;
    Cubic c{P.front(), P.front(), P.back(), P.back()};
    std::vector<double> t(n, 0.0);
    // Starting parameters are the share of the length covered so far: points at distances 0, 3 and
    // 10 along the line get 0, 0.3 and 1.
    for (size_t i = 1; i < n; ++i) t[i] = t[i - 1] + hyp(P[i] - P[i - 1]);
    const double total = t.back();
    if (total > 0)
        for (auto& v : t) v /= total;

    double best = std::numeric_limits<double>::infinity();
    for (int iteration = 0; iteration < kFitIterations; ++iteration) {
        double c11 = 0, c12 = 0, c22 = 0;
        CourtPoint x1{}, x2{};
        for (size_t i = 0; i < n; ++i) {
            const double u = t[i], mu = 1 - u;
            const double b0 = mu * mu * mu, b1 = 3 * u * mu * mu, b2 = 3 * u * u * mu, b3 = u * u * u;
            // What is left of the point once the two fixed ends have taken their part; p1 and p2
            // have to explain this remainder.
            const CourtPoint r = P[i] - b0 * c.p0 - b3 * c.p3;
            c11 += b1 * b1;
            c12 += b1 * b2;
            c22 += b2 * b2;
            x1 = x1 + b1 * r;
            x2 = x2 + b2 * r;
        }
        const double det = c11 * c22 - c12 * c12;
        // Two or three points do not determine two inner control points, so the system is singular
        // and the starting cubic, which runs along the straight line between the ends, is kept.
        if (std::abs(det) <= 1e-9) break;
        Cubic candidate = c;
        candidate.p1 = {(c22 * x1.x - c12 * x2.x) / det, (c22 * x1.y - c12 * x2.y) / det};
        candidate.p2 = {(c11 * x2.x - c12 * x1.x) / det, (c11 * x2.y - c12 * x1.y) / det};
        double e = 0;
        for (size_t i = 0; i < n; ++i) e = std::max(e, hyp(candidate.at(t[i]) - P[i]));
        // A candidate is accepted only when its largest error drops by more than 1e-6, so a worse
        // one never replaces the cubic held in c.
        if (!(e < best - 1e-6)) break;
        c = candidate;
        best = e;
        if (n > 2) {
            // The first and last parameter stay at 0 and 1, because the curve is tied to those
            // points.
            for (size_t i = 1; i + 1 < n; ++i) {
                for (int step = 0; step < 2; ++step) {
                    const CourtPoint d = c.at(t[i]) - P[i];
                    const CourtPoint d1 = derivative(c, t[i]);
                    const CourtPoint d2 = secondDerivative(c, t[i]);
                    // Newton's method on the dot product of error and tangent, which is zero where
                    // the curve is nearest to the point. This is the derivative of that product;
                    // when it is almost zero the step is skipped.
                    const double denominator = dot(d1, d1) + dot(d, d2);
                    if (std::abs(denominator) <= 1e-12) continue;
                    t[i] = std::clamp(t[i] - dot(d, d1) / denominator, 0.0, 1.0);
                }
            }
        }
    }
    result.cubic = c;
    // Measured again because the parameters may have moved since c was accepted.
    for (size_t i = 0; i < n; ++i) {
        const double d = hyp(c.at(t[i]) - P[i]);
        if (d > result.worstError) {
            result.worstError = d;
            result.worstIndex = static_cast<int>(i);
        }
    }
    return result;
}

// Adds up the direction changes between 60 short segments and looks for the longest run with one
// sign. An S shape therefore counts its stronger half only, while a loop adds up to a large angle.
std::pair<double, double> turning(const Cubic& cubic) {
    std::vector<CourtPoint> samples;
    for (int i = 0; i <= kTurningSamples; ++i) samples.push_back(cubic.at(static_cast<double>(i) / kTurningSamples));
    std::vector<double> directions;
    for (int i = 0; i < kTurningSamples; ++i) {
        const CourtPoint d = samples[i + 1] - samples[i];
        directions.push_back(std::atan2(d.y, d.x));
    }
    std::vector<double> angles;
    // Differences are brought back to within half a turn: from 170° to -170° is a turn of 20°, not
    // -340°.
    for (size_t i = 1; i < directions.size(); ++i) {
        double a = directions[i] - directions[i - 1];
        while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
        while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
        angles.push_back(a);
    }
    if (angles.empty()) return {0, 0.5};

    std::optional<bool> sign; // true: positive
    double run = 0, best = 0, tau = 0.5;
    size_t runStart = 0;
    // Ends a run. If it is the largest so far, its angles are added again from its start until
    // half the total is reached; angle k sits at sample k + 1, hence the parameter (k + 1) / 60.
    auto close = [&] {
        if (std::abs(run) > best) {
            best = std::abs(run);
            double sum = 0;
            for (size_t k = runStart; k < angles.size(); ++k) {
                sum += std::abs(angles[k]);
                if (sum >= best / 2) {
                    tau = static_cast<double>(k + 1) / kTurningSamples;
                    break;
                }
            }
        }
    };
    for (size_t k = 0; k < angles.size(); ++k) {
        const double a = angles[k];
        const bool positive = a >= 0;
        // Turns of 1e-6 or less do not end a run, so rounding noise on a straight stretch cannot
        // cut a bend in two.
        if (std::abs(a) > 1e-6 && (!sign || *sign != positive)) {
            close();
            sign = positive;
            run = a;
            runStart = k;
        } else {
            run += a;
        }
    }
    // The last run has no sign change after it and must be closed here to be counted.
    close();
    return {best, tau};
}

// The curvature has the sign of this cross product, so a change of sign between neighbouring
// samples marks an inflection. Both values must exceed 1e-9 in size, which keeps a straight cubic
// from reporting noise.
std::vector<double> inflections(const Cubic& cubic) {
    std::vector<double> cross;
    for (int i = 0; i <= kTurningSamples; ++i) {
        const double t = static_cast<double>(i) / kTurningSamples;
        const CourtPoint d1 = derivative(cubic, t), d2 = secondDerivative(cubic, t);
        cross.push_back(d1.x * d2.y - d1.y * d2.x);
    }
    std::vector<double> out;
    for (int i = 1; i <= kTurningSamples; ++i)
        if ((cross[i] > 0) != (cross[i - 1] > 0) && std::abs(cross[i]) > 1e-9 && std::abs(cross[i - 1]) > 1e-9)
            out.push_back(static_cast<double>(i) / kTurningSamples);
    return out;
}

std::vector<int> chordCrossings(const std::vector<CourtPoint>& P) {
    std::vector<int> out;
    const int n = static_cast<int>(P.size());
    if (n < 5) return out;
    const CourtPoint A = P.front(), Z = P.back();
    auto side = [&](CourtPoint p) { return (p.y - A.y) * (Z.x - A.x) - (p.x - A.x) * (Z.y - A.y); };
    // Indices 2 to n - 3 leave at least three points on each side of a split, counting the shared
    // one.
    for (int i = 2; i <= n - 3; ++i) {
        const double before = side(P[i - 1]);
        if (std::abs(before) > 1e-9 && (side(P[i]) > 0) != (before > 0)) out.push_back(i);
    }
    return out;
}

// Needs at least five points for the range 2 to n - 3 to exist. With 24 points and parameter 0.5,
// 23 * 0.5 = 11.5 rounds to index 12.
int splitIndex(const std::vector<CourtPoint>& points, double parameter) {
    const int n = static_cast<int>(points.size());
    int index = roundHalfAway((n - 1) * parameter);
    index = std::max(index, 2);
    return std::min(index, n - 3);
}

// Recursive: a cubic that turns too far or misses the points is replaced by the fits of two
// halves, and the first candidate split that passes the checks wins. If none passes, the single
// cubic stands.
std::vector<Cubic> fit(const std::vector<CourtPoint>& P, int limit) {
    const SingleFit F = fitCubic(P);
    const int n = static_cast<int>(P.size());
    if (n < 6 || limit < 2) return {F.cubic};
    const auto [T, tau] = turning(F.cubic);
    const bool loop = T > kSplitTurn;

    std::vector<int> candidates;
    if (loop) {
        const int d = splitIndex(P, tau);
        // For a loop the split starts where half the turn is done and moves outwards up to four
        // points to either side.
        for (int k : {d, d - 1, d + 1, d - 2, d + 2, d - 3, d + 3, d - 4, d + 4}) candidates.push_back(k);
    } else if (F.worstError > kSplitError) {
        for (double parameter : inflections(F.cubic)) {
            int k = roundHalfAway((n - 1) * parameter);
            if (k < 2) k = 2;
            if (k > n - 3) k = n - 3;
            candidates.push_back(k);
        }
        // Inflections come first, then chord crossings, then the point of worst error, so the
        // natural joints of an S shape are preferred.
        for (int k : chordCrossings(P)) candidates.push_back(k);
        candidates.push_back(F.worstIndex);
    } else {
        return {F.cubic};
    }

    for (int k : candidates) {
        if (k < 2 || k > n - 3) continue;
        // Point k belongs to both halves, which makes the two cubics meet there.
        const auto left = slice(P, 0, static_cast<size_t>(k));
        const auto right = slice(P, static_cast<size_t>(k), static_cast<size_t>(n - 1));
        const SingleFit L = fitCubic(left), R = fitCubic(right);
        // The last tenth of the left cubic and the first tenth of the right one stand for the
        // directions at the joint; more than 20° between them would show as a kink.
        const CourtPoint a = L.cubic.p3 - L.cubic.at(0.9);
        const CourtPoint b = R.cubic.at(0.1) - R.cubic.p0;
        const double la = hyp(a), lb = hyp(b);
        if (!(la * lb > 1e-9)) continue;
        if (dot(a, b) / (la * lb) < kJointCosine) continue;
        // The error limit does not apply to loops here, as their halves can still be split further
        // by the recursion.
        if (!loop && std::max(L.worstError, R.worstError) > kSplitError) continue;
        // The budget is shared out so that the total never exceeds limit: 4 becomes 2 and 2, 5
        // becomes 3 and 2.
        std::vector<Cubic> out = fit(left, (limit + 1) / 2);
        const std::vector<Cubic> rest = fit(right, limit / 2);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    return {F.cubic};
}

std::vector<CourtPoint> sample(const std::vector<Cubic>& cubics, int count) {
    std::vector<CourtPoint> out;
    const int s = static_cast<int>(cubics.size());
    if (s < 1) return out;
    const int a = count / s;
    for (int j = 0; j < s; ++j) {
        const bool last = j == s - 1;
        int n;
        if (last) {
            n = count - static_cast<int>(out.size());
            if (n <= 0) continue;
        } else {
            n = std::max(2, a);
        }
        // Cubics before the last divide by n and stop short of their end, which is the next one's
        // start, so joints are not doubled. With count 24 and three cubics, the first two run from
        // 0 to 7/8 and the last from 0 to 1.
        const int g = std::max(1, last ? n - 1 : n);
        for (int i = 0; i < n; ++i) out.push_back(cubics[j].at(std::min(static_cast<double>(i) / g, 1.0)));
    }
    return out;
}

std::vector<CourtPoint> smooth(const std::vector<CourtPoint>& points) {
    if (points.size() < 4) return points;
    return sample(fit(points, kSmoothBudget), static_cast<int>(points.size()));
}

std::vector<CourtPoint> resampleForFit(const std::vector<CourtPoint>& points) {
    if (points.size() < 3) return points;
    const auto resampled = PathGeometry::resampleUniform(toGeo(points), kFitPoints);
    return resampled ? fromGeo(*resampled) : points;
}

// For (0,0), (5,2), (10,0) the pairs are (0,0), (0.5,2), (1,0). A closed or nearly closed line has
// no usable chord direction and gives none.
std::optional<ChordCoordinates> chordCoordinates(const std::vector<CourtPoint>& points) {
    if (points.size() < 3) return std::nullopt;
    const CourtPoint P0 = points.front();
    const CourtPoint chord = points.back() - P0;
    const double c = hyp(chord);
    if (c <= 1e-6) return std::nullopt;
    const CourtPoint u{chord.x / c, chord.y / c};
    ChordCoordinates out{{}, c};
    out.pairs.reserve(points.size());
    for (const CourtPoint& p : points) {
        const CourtPoint d = p - P0;
        out.pairs.push_back({dot(d, u) / c, u.x * d.y - u.y * d.x});
    }
    return out;
}

double largestOffset(const std::vector<ChordPair>& pairs) {
    double best = 0;
    for (const auto& p : pairs) best = std::max(best, std::abs(p.offset));
    return best;
}

// The reverse of chordCoordinates on a new chord: shares are multiplied by its length and offsets
// by k. The pairs (0,0), (0.5,2), (1,0) from (0,0) to (20,0) with k = 2 give a middle point of
// (10,4).
std::vector<CourtPoint> rebuild(const std::vector<ChordPair>& pairs, CourtPoint S, CourtPoint E, double k,
                                double beta) {
    const CourtPoint chord = E - S;
    const double L = hyp(chord);
    const CourtPoint u = L <= 1e-9 ? CourtPoint{0, 0} : CourtPoint{chord.x / L, chord.y / L};
    const CourtPoint n{-u.y, u.x};
    std::vector<CourtPoint> out;
    out.reserve(pairs.size());
    for (const auto& [a, o] : pairs) {
        CourtPoint p = S + (a * L) * u + (o * k) * n;
        // A blend below 1 draws each point towards its place on the chord. The share is limited to
        // 0 to 1 first, so at blend 0 nothing sticks out past the ends.
        if (beta < 1) {
            const double clamped = a <= 0 ? 0 : std::min(a, 1.0);
            const CourtPoint q = S + (clamped * L) * u;
            p = q + beta * (p - q);
        }
        out.push_back(p);
    }
    // Written last so the ends equal S and E exactly, free of rounding.
    if (!out.empty()) {
        out.front() = S;
        out.back() = E;
    }
    return out;
}

// Looks for a turn of more than 60° on an evenly resampled stroke. For a length of 10 there are 41
// points 0.25 apart, so the short arms span h = 3 samples and the wide ones w = 24.
bool hasCorner(const std::vector<CourtPoint>& points) {
    const double length = PlayPathMath::length(points);
    if (length <= 1.5) return false;
    const auto resampled = PathGeometry::resampleUniform(toGeo(points), static_cast<int>(std::floor(4 * length)) + 1);
    if (!resampled) return false;
    const std::vector<CourtPoint> R = fromGeo(*resampled);
    const int m = static_cast<int>(R.size());
    const double delta = length / (m - 1);
    int h = roundHalfAway(0.75 / delta);
    if (h < 2) h = 1;
    const int w = roundHalfAway(6 / delta);
    if (2 * h >= m) return false;

    // An arm is straight when no point strays from its chord by more than a tenth of the chord's
    // length.
    auto straightArm = [&](int a, int b) {
        const double limit = 0.1 * hyp(R[b] - R[a]);
        for (int i = a; i <= b; ++i)
            if (segmentDistance(R[i], R[a], R[b]) > limit) return false;
        return true;
    };
    for (int j = h; j <= m - h - 1; ++j) {
        const CourtPoint u1 = unitOrZero(R[j] - R[j - h]);
        const CourtPoint u2 = unitOrZero(R[j + h] - R[j]);
        if (!(dot(u1, u2) < kCornerCosine)) continue;
        const double s = j * delta;
        const double e = std::min(s, length - s);
        // Turns closer than 1.5 to an end are ignored as hooks of the drawing. Up to 6 the short
        // arms decide; further in, the same turn must also show between two straight arms of about
        // 6, so a tight but rounded bend is not taken for a corner.
        if (e >= 1.5 && e <= 6) return true;
        if (e > 6 && j >= w && j + w < m) {
            const CourtPoint w1 = unitOrZero(R[j] - R[j - w]);
            const CourtPoint w2 = unitOrZero(R[j + w] - R[j]);
            if (dot(w1, w2) < kCornerCosine && straightArm(j - w, j) && straightArm(j, j + w)) return true;
        }
    }
    return false;
}

PlayPath bowedPath(const std::vector<CourtPoint>& stroke, const std::optional<GeoRect>& bounds, CourtPoint from,
                   CourtPoint to) {
    const auto coordinates = chordCoordinates(smooth(resampleForFit(stroke)));
    if (!coordinates) return straightFallback(from, to);
    if (largestOffset(coordinates->pairs) <= kMinimumBow || hyp(to - from) <= 1e-6) return straightFallback(from, to);
    // Scale 1 keeps the offsets as drawn even if the new chord has another length, whereas refit
    // scales them with it.
    return keepOnCourt(coordinates->pairs, from, to, 1, bounds);
}

PlayPath refit(const std::vector<CourtPoint>& points, bool curved, const std::optional<GeoRect>& bounds,
               CourtPoint from, CourtPoint to) {
    if (!curved) return straightFallback(from, to);
    const auto coordinates = chordCoordinates(points);
    if (!coordinates) return straightFallback(from, to);
    const double chord = hyp(to - from);
    // Only a practically flat path becomes straight here; the larger threshold of bowedPath does
    // not apply to a curve that already exists.
    if (largestOffset(coordinates->pairs) <= 1e-6 || chord <= 1e-6) return straightFallback(from, to);
    return keepOnCourt(coordinates->pairs, from, to, chord / coordinates->chordLength, bounds);
}

std::optional<std::vector<CourtPoint>> cleanLine(const std::vector<CourtPoint>& stroke,
                                                 const std::optional<GeoRect>& bounds) {
    const std::vector<CourtPoint> q = PlayPathMath::simplify(stroke, 0.5);
    if (q.size() < 2) return std::nullopt;
    const double lq = PlayPathMath::length(q);
    const double chord = hyp(q.back() - q.front());
    // The ends must be more than a quarter of the length apart, and at least 3: a length of 20
    // needs over 5, a length of 8 over 3. Circles and scribbles fail this.
    const double needed = 0.25 * lq >= 3 ? 0.25 * lq : 3;
    if (!(chord > needed)) return std::nullopt;
    // Tested on the raw stroke, since simplifying changes the shape around a bend.
    if (hasCorner(stroke)) return std::nullopt;
    return bowedPath(q, bounds, q.front(), q.back()).rendered(kFitSpacing);
}

} // namespace vantorel::CurveFit
