/*
 * Decides whether a pen stroke was meant as a circle, polygon, rectangle, line or single bow, and
 * answers none when no test fits. recognize thins the points, drops small strokes and tries the
 * circle first, on a copy with its ends trimmed. If that fails, isClosedStroke picks the branch: a
 * closed stroke goes to detectPolygon with the trimmed points, an open one to detectLineOrCurve
 * with the untrimmed ones. The length cut by trimEnds is handed to detectPolygon, which allows for
 * it when closing the outline. No state is kept between calls.
 */
#include "geometry/ShapeRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace vantorel::ShapeRecognizer {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr size_t kMinPoints = 5;
constexpr double kDedupTolerance = 2.0;
constexpr double kMinSize = 25;
constexpr double kMaxTrim = 30;
constexpr double kTrimFraction = 0.05;
constexpr double kStraightVertex = 2.6179938779914944; // 150°

double degrees(double radians) { return radians * 180 / kPi; }
GeoPoint minus(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }
double cross(GeoPoint a, GeoPoint b) { return a.x * b.y - a.y * b.x; }
double dot(GeoPoint a, GeoPoint b) { return a.x * b.x + a.y * b.y; }
// Cyclic index that also accepts negative i. C++ keeps the sign of the dividend in %, so n is
// added and the remainder taken again: for i = -1 and n = 5 that is -1, then 4, then 4. n must not
// be 0.
size_t wrap(long i, size_t n) { return static_cast<size_t>(((i % static_cast<long>(n)) + static_cast<long>(n)) % static_cast<long>(n)); }

// The angle at a vertex between the edges to its two neighbours, 0…π.
double vertexAngle(GeoPoint prev, GeoPoint at, GeoPoint next) {
    // Both edges point away from the vertex, so going straight on gives π and doubling back gives
    // 0. The absolute cross product drops the turn direction, and atan2 needs no division by the
    // edge lengths, so a zero-length edge yields 0 instead of NaN.
    const GeoPoint a = minus(prev, at), b = minus(next, at);
    return std::atan2(std::abs(cross(a, b)), dot(a, b));
}

// Treats v as a closed outline: the modulo also tests the edge from the last vertex back to the
// first.
bool edgesAtLeast(const std::vector<GeoPoint>& v, double length) {
    for (size_t i = 0; i < v.size(); ++i)
        if (dist(v[i], v[(i + 1) % v.size()]) < length) return false;
    return true;
}

// The tolerance is in radians and applies on both sides of 90°, so kPi / 6 accepts corners from
// 60° to 120°.
bool cornersNearRight(const std::vector<GeoPoint>& v, double tolerance) {
    for (size_t i = 0; i < v.size(); ++i)
        if (std::abs(vertexAngle(v[wrap(static_cast<long>(i) - 1, v.size())], v[i], v[(i + 1) % v.size()]) - kPi / 2) >
            tolerance)
            return false;
    return true;
}

// From the corner with the smallest x + y, on round the centre by increasing angle.
std::vector<GeoPoint> orderedCorners(std::vector<GeoPoint> corners) {
    GeoPoint centre{0, 0};
    for (const auto& p : corners) {
        centre.x += p.x / static_cast<double>(corners.size());
        centre.y += p.y / static_cast<double>(corners.size());
    }
    // Sorting by angle round the mean point puts the corners in outline order whatever way the
    // stroke ran. For (0,0), (10,0), (10,10), (0,10) the centre is (5,5) and the angles are -135°,
    // -45°, 45° and 135°.
    std::stable_sort(corners.begin(), corners.end(), [&](GeoPoint a, GeoPoint b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // The rotation changes only which corner comes first, not the cyclic order. On a tie in x + y
    // the earlier corner stays first.
    size_t first = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        if (corners[i].x + corners[i].y < corners[first].x + corners[first].y) first = i;
    std::rotate(corners.begin(), corners.begin() + static_cast<long>(first), corners.end());
    return corners;
}

RecognizedShape rectangle(const std::vector<GeoPoint>& corners) {
    RecognizedShape shape;
    shape.kind = RecognizedShape::Kind::rectangle;
    shape.points = orderedCorners(corners);
    return shape;
}

RecognizedShape polygon(const std::vector<GeoPoint>& vertices) {
    RecognizedShape shape;
    shape.kind = RecognizedShape::Kind::polygon;
    shape.points = vertices;
    return shape;
}

// Expects four vertices in outline order and compares opposite sides. The longer may be at most
// 1.3 times the shorter: 100 against 77 passes (100.1), 100 against 76 does not (98.8).
bool sidesBalanced(const std::vector<GeoPoint>& q) {
    const auto balanced = [](double a, double b) { return 1.3 * std::min(a, b) >= std::max(a, b); };
    return balanced(dist(q[0], q[1]), dist(q[2], q[3])) && balanced(dist(q[1], q[2]), dist(q[3], q[0]));
}

} // namespace

double dist(GeoPoint a, GeoPoint b) { return PathGeometry::distance(a, b); }

// Cuts the stretch at each end where the pen lands and lifts, and returns the kept points with the
// length cut per end. That length is 0 whenever the stroke comes back whole, so callers can rely
// on it.
std::pair<std::vector<GeoPoint>, double> trimEnds(const std::vector<GeoPoint>& p) {
    const double length = PathGeometry::arcLength(p);
    if (p.size() < 4 || length < 1) return {p, 0};
    // A stroke of length 400 loses 20 at each end; from length 600 on the cut stays at 30.
    const double trim = std::min(kTrimFraction * length, kMaxTrim);
    // c[i] is the arc length from the start up to point i. It never decreases, so the first index
    // past the cut and the last index before the far cut bound the kept part.
    std::vector<double> c(p.size(), 0);
    for (size_t i = 1; i < p.size(); ++i) c[i] = c[i - 1] + dist(p[i - 1], p[i]);
    std::optional<size_t> s, e;
    for (size_t i = 0; i < p.size(); ++i)
        if (!s && c[i] >= trim) s = i;
    for (size_t i = p.size(); i-- > 0;)
        if (c[i] <= length - trim) {
            e = i;
            break;
        }
    // Keeps at least four points; a coarser stroke is returned untrimmed rather than reduced to a
    // stub.
    if (!s || !e || *e <= *s + 2) return {p, 0};
    return {std::vector<GeoPoint>(p.begin() + static_cast<long>(*s), p.begin() + static_cast<long>(*e) + 1), trim};
}

std::optional<RecognizedShape> detectCircle(const std::vector<GeoPoint>& stroke) {
    const double length = PathGeometry::arcLength(stroke);
    if (stroke.size() < 8 || length < 1) return std::nullopt;
    // One sample per 4 units of length, held between 32 and 64: length 200 gives 50. Even spacing
    // matters because the centre, the radii and the turning angles below weigh every sample alike.
    const int count = std::clamp(static_cast<int>(length / 4), 32, 64);
    const auto resampled = PathGeometry::resampleUniform(stroke, count);
    if (!resampled) return std::nullopt;
    const size_t n = resampled->size();
    // Averages each sample with its two neighbours to calm hand jitter before angles are measured.
    // It reads from resampled and writes to p, so values already smoothed do not feed into the
    // next ones.
    std::vector<GeoPoint> p = *resampled;
    if (n >= 3)
        for (size_t i = 0; i < n; ++i) {
            const GeoPoint a = (*resampled)[wrap(static_cast<long>(i) - 1, n)], b = (*resampled)[i], c = (*resampled)[(i + 1) % n];
            p[i] = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        }

    GeoPoint centre{0, 0};
    for (const auto& q : p) {
        centre.x += q.x / static_cast<double>(n);
        centre.y += q.y / static_cast<double>(n);
    }
    std::vector<double> radii;
    radii.reserve(n);
    for (const auto& q : p) radii.push_back(dist(q, centre));
    const double meanRadius = std::accumulate(radii.begin(), radii.end(), 0.0) / static_cast<double>(n);
    double variance = 0;
    for (const double r : radii) variance += (r - meanRadius) * (r - meanRadius);
    const double spread = std::sqrt(variance / static_cast<double>(n));
    // The radius must exceed 10 and its standard deviation stay below 30% of it, which leaves room
    // for ovals. The negated form also rejects NaN.
    if (!(meanRadius > 10) || !(spread < 0.3 * meanRadius)) return std::nullopt;

    // Coverage is measured on the drawn points: smoothing across the seam of an open arc invents
    // points between its ends, which would let a two-thirds arc pass as a circle.
    std::vector<double> angles;
    angles.reserve(n);
    for (const auto& q : *resampled) angles.push_back(std::atan2(q.y - centre.y, q.x - centre.x));
    std::sort(angles.begin(), angles.end());
    // atan2 jumps from π to -π, so the gap between the last and first sorted angle needs a full
    // turn added. A gap of 90° or more anywhere round the centre means the stroke does not go
    // round.
    double largestGap = angles.front() - angles.back() + 2 * kPi;
    for (size_t i = 1; i < n; ++i) largestGap = std::max(largestGap, angles[i] - angles[i - 1]);
    if (!(largestGap < kPi / 2)) return std::nullopt;

    double perimeter = 0;
    for (size_t i = 0; i < n; ++i) perimeter += dist(p[i], p[(i + 1) % n]);
    const double endGap = dist(p.back(), p.front());

    // Signed turn at each sample, from the incoming to the outgoing edge. The sign lets wobbles to
    // and fro cancel out in the sums below.
    std::vector<double> theta(n);
    for (size_t i = 0; i < n; ++i) {
        const GeoPoint u = minus(p[i], p[wrap(static_cast<long>(i) - 1, n)]);
        const GeoPoint w = minus(p[(i + 1) % n], p[i]);
        theta[i] = std::atan2(cross(u, w), dot(u, w));
    }
    // A hand-drawn corner is spread over several samples, so the turns of five neighbours are
    // added. A perfect circle of 32 samples scores 5 × 11.25 = 56.25°, just under the limits
    // below.
    std::vector<double> score(n);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0;
        for (long k = -2; k <= 2; ++k) sum += theta[wrap(static_cast<long>(i) + k, n)];
        score[i] = std::abs(degrees(sum));
    }
    // In a stroke whose ends lie apart, the closing edge makes sharp turns that were not drawn;
    // the scores round the seam are cleared so they do not count as corners.
    if (endGap > 0.1 * perimeter)
        for (const long k : {-2L, -1L, 0L, 1L, 2L}) score[wrap(k, n)] = 0;
    const double threshold = perimeter < 300 ? 72 : 60;
    // Corners are taken from the sharpest down, and each claims four samples either side, so one
    // corner is not counted again through its neighbours. The sort is what allows the loop to stop
    // at the first score below the threshold.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score[a] > score[b]; });
    std::vector<bool> claimed(n, false);
    int corners = 0;
    for (const size_t i : order) {
        if (score[i] < threshold) break;
        if (claimed[i]) continue;
        ++corners;
        for (long k = -4; k <= 4; ++k) claimed[wrap(static_cast<long>(i) + k, n)] = true;
    }
    if (corners > 2) return std::nullopt;

    // One round turns about 360°. Only then is roundness tested, 1 for a circle and about 0.70 for
    // a 2:1 rectangle. A circle drawn twice doubles both the summed area and the perimeter, which
    // would halve its ratio to 0.5 and refuse it.
    const double turning = std::abs(degrees(std::accumulate(theta.begin(), theta.end(), 0.0)));
    if (turning < 400) {
        double shoelace = 0;
        for (size_t i = 0; i < n; ++i) shoelace += cross(p[i], p[(i + 1) % n]);
        const double area = std::abs(shoelace) / 2;
        if (!(4 * kPi * area / (perimeter * perimeter) >= 0.78)) return std::nullopt;
    }
    RecognizedShape circle;
    circle.kind = RecognizedShape::Kind::circle;
    circle.center = centre;
    circle.radius = meanRadius;
    return circle;
}

bool isClosedStroke(const std::vector<GeoPoint>& p, double size) {
    if (p.empty()) return false;
    // Ends count as meeting within 35% of the size, but at least 60 units: size 200 gives 70, size
    // 100 gives 60.
    const double g = std::max(0.35 * size, 60.0);
    if (dist(p.front(), p.back()) < g) return true;
    // The ends may overshoot and cross, so the first and last fifth of the points are also
    // compared pair by pair, within the shorter distance 0.8 × g.
    const size_t m = std::min(std::max<size_t>(p.size() / 5, 1), p.size());
    // Compared squared: a long stroke makes this m² pairs.
    const double reach = 0.8 * g * 0.8 * g;
    for (size_t i = 0; i < m; ++i)
        for (size_t j = p.size() - m; j < p.size(); ++j) {
            const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y;
            if (dx * dx + dy * dy < reach) return true;
        }
    return false;
}

RecognizedShape detectPolygon(const std::vector<GeoPoint>& p, double size, double trim) {
    const double epsilon = 0.07 * size;
    std::vector<GeoPoint> v = PathGeometry::simplified(p, epsilon);
    // The trimmed ends lie up to trim further back on each side, hence 2 * trim. With size 200 and
    // trim 20 the limits are 60 and 55, so 60 applies.
    const double closing = std::max(0.3 * size, 2 * trim + 15);
    // The stroke's end repeats its starting corner, so up to three last vertices near the first
    // are dropped. At least three vertices remain if there were that many.
    for (int dropped = 0; dropped < 3 && v.size() >= 4 && dist(v.back(), v.front()) < closing; ++dropped) v.pop_back();
    // Removes vertices that barely bend, one at a time. Each removal changes the angles of both
    // neighbours, so the scan restarts until nothing is removed or a triangle is left.
    while (v.size() > 3) {
        bool removed = false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (vertexAngle(v[wrap(static_cast<long>(i) - 1, v.size())], v[i], v[(i + 1) % v.size()]) > kStraightVertex) {
                v.erase(v.begin() + static_cast<long>(i));
                removed = true;
                break;
            }
        }
        if (!removed) break;
    }

    switch (v.size()) {
    case 3: return edgesAtLeast(v, 0.15 * size) ? polygon(v) : RecognizedShape::none();
    case 4:
        if (!edgesAtLeast(v, 0.1 * size)) return RecognizedShape::none();
        return cornersNearRight(v, kPi / 6) ? rectangle(v) : polygon(v);
    case 5:
        // Five vertices may be a rectangle with one stray point. Each vertex close to the line
        // between its neighbours is left out in turn, and the remaining four must pass a stricter
        // corner test than a plain quadrilateral, 15° instead of 30°.
        for (size_t i = 0; i < 5; ++i) {
            if (PathGeometry::perpendicularDistance(v[i], v[(i + 4) % 5], v[(i + 1) % 5]) >= 2 * epsilon) continue;
            std::vector<GeoPoint> quad;
            for (size_t k = 0; k < 5; ++k)
                if (k != i) quad.push_back(v[k]);
            if (cornersNearRight(quad, kPi / 12) && edgesAtLeast(quad, 0.1 * size) && sidesBalanced(quad))
                return rectangle(quad);
        }
        return edgesAtLeast(v, 0.08 * size) ? polygon(v) : RecognizedShape::none();
    case 6: return edgesAtLeast(v, 0.08 * size) ? polygon(v) : RecognizedShape::none();
    default: return RecognizedShape::none();
    }
}

RecognizedShape detectLineOrCurve(const std::vector<GeoPoint>& p) {
    if (p.size() < 2) return RecognizedShape::none();
    const GeoPoint first = p.front(), last = p.back();
    const double chord = dist(first, last);
    if (chord <= 20) return RecognizedShape::none();
    std::vector<double> d(p.size());
    // Starting below zero lets the first point set farthest even when its distance is 0.
    double deviation = -1;
    size_t farthest = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        d[i] = PathGeometry::perpendicularDistance(p[i], first, last);
        if (d[i] > deviation) {
            deviation = d[i];
            farthest = i;
        }
    }
    // A chord of 400 tolerates 32 units of deviation, and chords up to 250 tolerate 20.
    const double tolerance = std::max(0.08 * chord, 20.0);
    if (deviation < tolerance) {
        RecognizedShape line;
        line.kind = RecognizedShape::Kind::line;
        line.start = first;
        line.end = last;
        return line;
    }
    if (deviation > tolerance && deviation < 0.8 * chord) {
        // A single bow is still well off the chord at its middle point, while an S crosses the
        // chord about there. The middle must therefore reach half the distance found at both
        // quarter points. Quarters are counted in points, not in length.
        const size_t q = p.size() / 4, middle = p.size() / 2;
        if (d[middle] >= 0.5 * d[q] && d[middle] >= 0.5 * d[3 * q]) {
            RecognizedShape curve;
            curve.kind = RecognizedShape::Kind::curve;
            curve.start = first;
            curve.end = last;
            curve.controlPoint1 = p[farthest];
            return curve;
        }
    }
    return RecognizedShape::none();
}

RecognizedShape recognize(const std::vector<GeoPoint>& points) {
    if (points.size() < kMinPoints) return RecognizedShape::none();
    const auto thinned = PathGeometry::coarseDedup(points, kDedupTolerance);
    if (thinned.size() < kMinPoints) return RecognizedShape::none();
    const GeoRect box = PathGeometry::boundingBox(thinned);
    const double size = std::max(box.width, box.height);
    if (!(size > kMinSize)) return RecognizedShape::none();
    // Only the circle and polygon tests use the trimmed copy. Closedness is judged on the whole
    // stroke, since trimming widens the gap between its ends, and a line keeps its full drawn
    // length.
    const auto [trimmed, trim] = trimEnds(thinned);
    if (auto circle = detectCircle(trimmed)) return *circle;
    if (isClosedStroke(thinned, size)) return detectPolygon(trimmed, size, trim);
    return detectLineOrCurve(thinned);
}

} // namespace vantorel::ShapeRecognizer
