/*
 * Measures, samples, thins and smooths open polylines held as point lists. Lengths are sums of
 * `distance` between neighbours; resampleUniform and pointAlong walk them to the segment holding a
 * target distance and interpolate inside it. Thinning compares points with a segment or with the
 * last kept point. The thresholds are absolute, so their effect depends on the scale of the
 * caller's units.
 */
#include "geometry/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::PathGeometry {
namespace {

// At or below this length no direction is computed and the zero vector stands in. It is larger
// than kSegmentEpsilon, so a segment of 1e-10 is still interpolated but has no direction.
constexpr double kDirectionEpsilon = 1e-9;
constexpr double kSegmentEpsilon = 1e-12;

GeoPoint lerp(GeoPoint a, GeoPoint b, double f) {
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

} // namespace

double distance(GeoPoint a, GeoPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double perpendicularDistance(GeoPoint point, GeoPoint lineStart, GeoPoint lineEnd) {
    double dx = lineEnd.x - lineStart.x;
    double dy = lineEnd.y - lineStart.y;
    double lengthSquared = dx * dx + dy * dy;
    GeoPoint nearest = lineStart;
    if (lengthSquared != 0) {
        // `t` is the projection onto the line as a fraction of the segment. For (5, 4) against (0,
        // 0)–(2, 0) it is 10 / 4 = 2.5, clamped to 1, so the nearest point is (2, 0) and the
        // distance 5.
        double t = ((point.x - lineStart.x) * dx + (point.y - lineStart.y) * dy) / lengthSquared;
        t = std::clamp(t, 0.0, 1.0);
        nearest = {lineStart.x + t * dx, lineStart.y + t * dy};
    }
    return distance(point, nearest);
}

double arcLength(const std::vector<GeoPoint>& polyline) {
    double total = 0;
    for (size_t i = 1; i < polyline.size(); ++i) total += distance(polyline[i - 1], polyline[i]);
    return total;
}

GeoRect boundingBox(const std::vector<GeoPoint>& points) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starting inverted lets the first point set both bounds. A NaN coordinate loses each
    // comparison and leaves the bounds as they were.
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    for (const GeoPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<std::vector<GeoPoint>> resampleUniform(const std::vector<GeoPoint>& polyline,
                                                     int count) {
    if (polyline.size() < 2 || count < 2) return std::nullopt;
    std::vector<double> cumulative(polyline.size(), 0.0);
    for (size_t i = 1; i < polyline.size(); ++i)
        cumulative[i] = cumulative[i - 1] + distance(polyline[i - 1], polyline[i]);
    double total = cumulative.back();
    if (!(total >= 1)) return std::nullopt; // also refuses NaN

    std::vector<GeoPoint> result;
    result.reserve(static_cast<size_t>(count));
    // Targets never decrease, so the segment index only moves forward and one pass over the
    // polyline serves them all.
    size_t segment = 0;
    const size_t lastSegment = polyline.size() - 2;
    for (int j = 0; j < count; ++j) {
        // For a length of 10 and a count of 5 the targets are 0, 2.5, 5, 7.5 and 10; the minimum
        // stops rounding from passing the end.
        double target = std::min(total, j * total / (count - 1));
        while (segment < lastSegment && target > cumulative[segment + 1]) ++segment;
        double length = cumulative[segment + 1] - cumulative[segment];
        // On (0, 0), (4, 0), (4, 6), target 5 lies in the second segment at (5 - 4) / 6, giving
        // (4, 1). A segment of almost no length answers with its start instead of dividing.
        double fraction = length <= kSegmentEpsilon ? 0.0 : (target - cumulative[segment]) / length;
        result.push_back(lerp(polyline[segment], polyline[segment + 1], fraction));
    }
    return result;
}

std::vector<GeoPoint> simplified(const std::vector<GeoPoint>& polyline, double epsilon) {
    if (polyline.size() < 3) return polyline;
    // An explicit stack instead of recursion: a long spiral stroke would otherwise nest once
    // per point.
    std::vector<bool> keep(polyline.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> pending{{0, polyline.size() - 1}};
    while (!pending.empty()) {
        auto [first, last] = pending.back();
        pending.pop_back();
        // Below any distance, so even an interior point lying on the chord is picked as a
        // candidate.
        double largest = -1;
        size_t index = first;
        for (size_t i = first + 1; i < last; ++i) {
            double d = perpendicularDistance(polyline[i], polyline[first], polyline[last]);
            if (d > largest) {
                largest = d;
                index = i;
            }
        }
        // `index` stays at `first` when nothing lies between the ends. For (0, 0), (5, 3), (10, 0)
        // the middle is 3 away: kept with epsilon 2, dropped with 3 or more.
        if (index == first || !(largest > epsilon)) continue;
        keep[index] = true;
        // Both halves include the kept point as an end. Their order is irrelevant, since `keep`
        // marks positions and the output is copied in input order.
        pending.emplace_back(first, index);
        pending.emplace_back(index, last);
    }
    std::vector<GeoPoint> out;
    for (size_t i = 0; i < polyline.size(); ++i)
        if (keep[i]) out.push_back(polyline[i]);
    return out;
}

std::vector<GeoPoint> coarseDedup(const std::vector<GeoPoint>& polyline, double tolerance) {
    if (polyline.empty()) return {};
    std::vector<GeoPoint> out{polyline.front()};
    for (size_t i = 1; i < polyline.size(); ++i)
        if (distance(polyline[i], out.back()) > tolerance) out.push_back(polyline[i]);
    // The end may lie closer than `tolerance` to its predecessor: x values 0, 1, 3, 4 with
    // tolerance 2 give 0, 3, 4. It is not repeated when it practically coincides with the last
    // kept point.
    if (distance(polyline.back(), out.back()) > kDirectionEpsilon) out.push_back(polyline.back());
    return out;
}

std::optional<PointAlong> pointAlong(const std::vector<GeoPoint>& polyline, double t) {
    if (polyline.empty()) return std::nullopt;
    if (polyline.size() == 1) return PointAlong{polyline.front(), {}};
    double total = arcLength(polyline);
    if (!(total > kDirectionEpsilon)) return PointAlong{polyline.front(), {}};

    double target = std::clamp(t, 0.0, 1.0) * total;
    double covered = 0;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        GeoPoint a = polyline[i], b = polyline[i + 1];
        double length = distance(a, b);
        bool last = i + 2 == polyline.size();
        // A target exactly on a corner belongs to the segment before it: halfway along (0, 0), (5,
        // 0), (5, 5) is (5, 0) with direction (1, 0).
        if (covered + length >= target || last) {
            double fraction = length <= kSegmentEpsilon ? 0.0 : (target - covered) / length;
            GeoVector direction{};
            if (length > kDirectionEpsilon) direction = {(b.x - a.x) / length, (b.y - a.y) / length};
            return PointAlong{lerp(a, b, fraction), direction};
        }
        covered += length;
    }
    return PointAlong{polyline.back(), {}}; // not reached: the last segment always answers
}

GeoVector unit(GeoPoint from, GeoPoint to) {
    double length = distance(from, to);
    // The negated test also catches NaN, so callers must expect a zero vector as well as one of
    // length 1.
    if (!(length > kDirectionEpsilon)) return {};
    return {(to.x - from.x) / length, (to.y - from.y) / length};
}

double distance(GeoPoint point, const std::vector<GeoPoint>& polyline) {
    if (polyline.empty()) return std::numeric_limits<double>::infinity();
    // A single point forms no segment, and the loop below would leave the result at infinity.
    if (polyline.size() == 1) return distance(point, polyline.front());
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
        best = std::min(best, perpendicularDistance(point, polyline[i], polyline[i + 1]));
    return best;
}

GeoVector perpendicular(GeoVector v) {
    return {-v.dy, v.dx};
}

std::vector<BezierSpan> catmullRomSpans(const std::vector<GeoPoint>& p) {
    std::vector<BezierSpan> spans;
    if (p.size() < 2) return spans;
    spans.reserve(p.size() - 1);
    const size_t n = p.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        // An end point has no outer neighbour and stands in for it, so two points alone give a
        // straight span.
        GeoPoint before = p[k == 0 ? 0 : k - 1];
        GeoPoint after = p[std::min(k + 2, n - 1)];
        // The tangent at a point is half the difference of its neighbours, and a Bezier control
        // lies a third of it away, hence the 6. For (0, 0), (6, 0), (12, 6) the controls around
        // the middle are (4, -1) and (8, 1), opposite each other, so the spans join smoothly.
        GeoPoint c1{p[k].x + (p[k + 1].x - before.x) / 6, p[k].y + (p[k + 1].y - before.y) / 6};
        GeoPoint c2{p[k + 1].x - (after.x - p[k].x) / 6, p[k + 1].y - (after.y - p[k].y) / 6};
        spans.push_back({p[k], c1, c2, p[k + 1]});
    }
    return spans;
}

} // namespace vantorel::PathGeometry
