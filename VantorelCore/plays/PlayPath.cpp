/*
 * Turns the control points of a path into drawable polylines and measures, cuts and decorates
 * them. The usual chain is render, which samples a curve, then route, which adds running lengths,
 * then subroute, which cuts between two distances. The PlayPath methods are mostly thin layers
 * over the PlayPathMath functions and PathGeometry. For a curved path, length() measures the
 * control points while a route measures the sampled curve, so the two can differ; trimming derives
 * its amounts from the first and cuts along the second.
 */
#include "plays/PlayPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "geometry/PathGeometry.h"
#include "plays/PlayVector.h"

namespace vantorel {

namespace {

// Lower bound for the sampling step, which keeps render from dividing by zero or producing a huge
// number of points for a tiny spacing.
constexpr double kMinimumSpacing = 0.05;
// Lengths up to this count as zero, so that no direction or fraction is computed by dividing by
// them.
constexpr double kLengthEpsilon = 1e-9;
constexpr double kSubrouteEpsilon = 1e-6;
constexpr double kClearanceMax = 1.4;

CourtPoint unitOrZero(CourtPoint v) {
    const double length = hypotNorm(v);
    if (length <= kLengthEpsilon) return {0, 0};
    return {v.x / length, v.y / length};
}

} // namespace

// ---- PlayPath ----

PlayPath PlayPath::straight(CourtPoint from, CourtPoint to) { return {{from, to}, false}; }

PlayPath PlayPath::mirrored() const {
    PlayPath out{points, curved};
    for (auto& p : out.points) p.x = -p.x;
    return out;
}

CourtPoint PlayPath::start() const { return points.empty() ? CourtPoint{} : points.front(); }
CourtPoint PlayPath::end() const { return points.empty() ? CourtPoint{} : points.back(); }
// Measures the straight lines between the stored points, even when curved is true.
double PlayPath::length() const { return PlayPathMath::length(points); }
std::vector<BezierSpan> PlayPath::segments() const { return PlayPathMath::segments(points); }

std::vector<CourtPoint> PlayPath::rendered(double spacing) const {
    return PlayPathMath::render(points, curved, spacing);
}

RenderedRoute PlayPath::route() const { return PlayPathMath::route(rendered(PlayPathMath::kRouteSpacing)); }

std::vector<CourtPoint> PlayPath::simplified(double tolerance) const {
    return PlayPathMath::simplify(points, tolerance);
}

double PlayPath::distance(CourtPoint point) const { return PathGeometry::distance(point, toGeo(points)); }

// The fraction runs along the stored points, not the sampled curve. When PathGeometry finds no
// point, the result is a default PointOnPath.
PointOnPath PlayPath::point(double fraction) const {
    const auto along = PathGeometry::pointAlong(toGeo(points), fraction);
    if (!along) return {};
    return {CourtPoint::from(along->point), {along->direction.dx, along->direction.dy}};
}

CourtPoint PlayPath::endDirection() const {
    if (curved) {
        const auto spans = segments();
        if (!spans.empty()) {
            // A cubic Bezier arrives along the line from its second control point to its end. If
            // the two coincide, the last straight segment decides instead.
            const CourtPoint v = CourtPoint::from(spans.back().end) - CourtPoint::from(spans.back().control2);
            const double length = hypotNorm(v);
            if (length > kLengthEpsilon) {
                const CourtPoint u{v.x / length, v.y / length};
                if (u.x != 0 || u.y != 0) return u;
            }
        }
    }
    return PlayPathMath::straightEndDirection(points);
}

// Gap to leave at one end. Length 4 gives 0.45 * 4 / 2.8 * 1.4 = 0.9, and length 10 gives the full
// 1.4. As 2.8 is twice 1.4, the gaps at both ends together take at most 45% of the length.
double PlayPath::clearance() const {
    const double length = this->length();
    if (!(length > 0) || points.size() < 2) return 0;
    return std::min(0.45 * length / 2.8, 1.0) * kClearanceMax;
}

PlayPath PlayPath::displayPath() const {
    if (points.size() < 2) return *this;
    const double c = clearance();
    const RenderedRoute r = route();
    // The points are already sampled from the curve, so the result is marked as not curved;
    // otherwise it would be splined a second time.
    return {PlayPathMath::subroute(r, c, r.totalLength() - c), false};
}

std::pair<double, double> PlayPath::trimAmounts(double a, double b, double fraction) const {
    const double length = this->length();
    if (!(length > 0) || points.size() < 2) return {0, 0};
    const double k = std::min(1.0, fraction * length / std::max(0.001, a + b));
    return {a * k, b * k};
}

// Applies the same scaling as trimAmounts and cuts the route. With nothing to trim, the path comes
// back as it is, including its curved flag.
PlayPath PlayPath::trimmed(double a, double b, double fraction) const {
    if (!(a > 0 || b > 0) || points.size() < 2) return *this;
    const double length = this->length();
    if (!(length > 0)) a = b = 0;
    const double k = std::min(1.0, fraction * length / std::max(0.001, a + b));
    const RenderedRoute r = route();
    return {PlayPathMath::subroute(r, a * k, r.totalLength() - b * k), false};
}

void to_json(nlohmann::json& j, const PlayPath& path) {
    j = nlohmann::json::object();
    j["points"] = path.points;
    j["curved"] = path.curved;
}

// Both keys are required. The checks that can throw come before the first assignment, so a failed
// read leaves path unchanged.
void from_json(const nlohmann::json& j, PlayPath& path) {
    const auto& curved = j.at("curved");
    if (!curved.is_boolean()) throw nlohmann::json::type_error::create(302, "curved is not a boolean", &curved);
    path.points = j.at("points").get<std::vector<CourtPoint>>();
    path.curved = curved.get<bool>();
}

// ---- PlayPathMath ----

namespace PlayPathMath {

// The four weights sum to 1. At t = 0 the result is p0 and at t = 1 it is p3; at 0.5 the weights
// are 0.125, 0.375, 0.375 and 0.125.
CourtPoint bezier(CourtPoint p0, CourtPoint p1, CourtPoint p2, CourtPoint p3, double t) {
    const double mt = 1 - t;
    const double b0 = mt * mt * mt;
    const double b1 = 3 * mt * mt * t;
    const double b2 = 3 * mt * t * t;
    const double b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

std::vector<BezierSpan> segments(const std::vector<CourtPoint>& points) {
    return PathGeometry::catmullRomSpans(toGeo(points));
}

// A straight path is returned as its own points, whatever the spacing.
std::vector<CourtPoint> render(const std::vector<CourtPoint>& points, bool curved, double spacing) {
    if (!curved || points.size() < 2) return points;
    const double step = std::max(kMinimumSpacing, spacing);
    std::vector<CourtPoint> out{points.front()};
    for (const BezierSpan& s : segments(points)) {
        const CourtPoint a = CourtPoint::from(s.start), c1 = CourtPoint::from(s.control1),
                         c2 = CourtPoint::from(s.control2), e = CourtPoint::from(s.end);
        const double d = dist(a, e);
        // A chord of 3 with a step of 0.5 gives 6 pieces. The samples are even in t, not in
        // distance, so the real gaps vary along a bent span.
        const int n = std::max(2, static_cast<int>(std::ceil(d / step)));
        // Starts at 1 because the point at 0 is already in the list, as the first point or the end
        // of the previous span.
        for (int j = 1; j <= n; ++j) out.push_back(bezier(a, c1, c2, e, static_cast<double>(j) / n));
    }
    return out;
}

double length(const std::vector<CourtPoint>& points) { return PathGeometry::arcLength(toGeo(points)); }

// lengths[i] is the distance travelled from the start to points[i], which makes the list
// non-decreasing, as the binary search in point() needs.
RenderedRoute route(const std::vector<CourtPoint>& points) {
    RenderedRoute r{points, std::vector<double>(points.size(), 0.0)};
    for (size_t i = 1; i < points.size(); ++i)
        r.lengths[i] = r.lengths[i - 1] + PathGeometry::distance(points[i - 1], points[i]);
    return r;
}

// Distances outside the route clamp to its ends. Otherwise the search finds the first vertex at or
// beyond s: with lengths 0, 3, 7 and s = 4 it is index 2, and the result lies a quarter of the way
// from vertex 1 to vertex 2.
CourtPoint point(const RenderedRoute& route, double s) {
    const auto& pts = route.points;
    const auto& lengths = route.lengths;
    if (pts.empty()) return {};
    if (pts.size() == 1 || s <= 0) return pts.front();
    if (lengths.empty() || s >= route.totalLength()) return pts.back();
    size_t lo = 1, hi = pts.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (s > lengths[mid]) lo = mid + 1;
        else hi = mid;
    }
    const size_t i = lo;
    const double span = lengths[i] - lengths[i - 1];
    // Repeated points give a span of zero length, which has no fraction to compute.
    const double f = span <= kLengthEpsilon ? 0 : (s - lengths[i - 1]) / span;
    return pts[i - 1] + f * (pts[i] - pts[i - 1]);
}

std::vector<CourtPoint> subroute(const RenderedRoute& route, double a, double b) {
    if (route.points.size() < 2) return route.points;
    const double total = route.totalLength();
    const double from = std::max(0.0, std::min(a, total));
    // If b lies before a, the piece collapses to the single place a, returned as two equal points.
    const double to = std::max(from, std::min(b, total));
    std::vector<CourtPoint> out{point(route, from)};
    const size_t n = std::min(route.points.size(), route.lengths.size());
    for (size_t i = 0; i < n; ++i)
        if (route.lengths[i] > from + kSubrouteEpsilon && route.lengths[i] < to - kSubrouteEpsilon)
            out.push_back(route.points[i]);
    out.push_back(point(route, to));
    return out;
}

std::vector<CourtPoint> simplify(const std::vector<CourtPoint>& points, double tolerance) {
    if (points.size() < 3) return points;
    return fromGeo(PathGeometry::simplified(toGeo(points), tolerance));
}

// start and end are distances from the beginning of the route, unlike in trimmed, where they are
// amounts to remove. With neither given, the control points come back unsampled.
std::vector<CourtPoint> trim(const std::vector<CourtPoint>& points, bool curved, std::optional<double> start,
                             std::optional<double> end) {
    if (!start && !end) return points;
    const RenderedRoute r = route(render(points, curved, kRouteSpacing));
    return subroute(r, start.value_or(0), end.value_or(r.totalLength()));
}

// Draws a sine wave around the route. Routes of length 1 or less, tiny wavelengths and failed
// resampling fall back to the plain trimmed line.
std::vector<CourtPoint> wavyLine(const std::vector<CourtPoint>& points, bool curved, std::optional<double> start,
                                 std::optional<double> end, double amplitude, double wavelength, double ramp) {
    if (wavelength <= 0.01) return trim(points, curved, start, end);
    const std::vector<CourtPoint> drawn = render(points, curved, kRouteSpacing);
    const double L = length(drawn);
    if (L <= 1) return trim(points, curved, start, end);
    // Asks for about four samples per unit of length, and at least 8: a length of 10 gives 40.
    const int N = std::max(8, static_cast<int>(std::ceil(4 * L)));
    const auto resampled = PathGeometry::resampleUniform(toGeo(drawn), N);
    if (!resampled) return trim(points, curved, start, end);
    const std::vector<CourtPoint> R = fromGeo(*resampled);

    std::vector<CourtPoint> out;
    std::optional<CourtPoint> heldBack;
    bool previousHeld = false;
    double s = 0;
    for (size_t i = 0; i < R.size(); ++i) {
        if (i > 0) s += PathGeometry::distance(R[i - 1], R[i]);
        if (end && i > 0 && s > *end) break;
        // The direction is taken across both neighbours, or one at the ends, then turned by 90
        // degrees to give the normal.
        const CourtPoint d = R[std::min(i + 1, R.size() - 1)] - R[i == 0 ? 0 : i - 1];
        const double dl = hypotNorm(d);
        const CourtPoint n = dl <= kLengthEpsilon ? CourtPoint{0, 0} : CourtPoint{-d.y / dl, d.x / dl};
        // The offset grows from zero at either end to full strength over the ramp: with a ramp of
        // 2, it has a quarter of the amplitude at s = 0.5. Distances are counted on the untrimmed
        // line, so trimming does not shift the wave.
        const double o = amplitude * std::min(1.0, std::min(s, L - s) / std::max(0.01, ramp)) *
                         std::sin(2 * std::numbers::pi * s / wavelength);
        const CourtPoint q = R[i] + o * n;
        if (start && s <= *start) {
            heldBack = q;
            previousHeld = true;
            continue;
        }
        // Adds the last sample at or before start, so the visible line has no gap at its
        // beginning.
        if (previousHeld && heldBack) out.push_back(*heldBack);
        previousHeld = false;
        out.push_back(q);
    }
    if (out.empty() && heldBack) return {*heldBack};
    return out;
}

// u must be a unit vector pointing towards the tip, otherwise the sizes scale with it. Tip {0,
// 10}, u {0, 1}, length 2 and half width 1 give {0, 10}, {-1, 8} and {1, 8}.
std::vector<CourtPoint> arrowhead(CourtPoint tip, CourtPoint u, double length, double halfWidth) {
    const CourtPoint base = tip - length * u;
    const CourtPoint n{-u.y, u.x};
    return {tip, base + halfWidth * n, base - halfWidth * n};
}

std::vector<CourtPoint> bar(CourtPoint center, CourtPoint u, double halfLength) {
    const CourtPoint n{-u.y, u.x};
    return {center + halfLength * n, center - halfLength * n};
}

// The points come in pairs, one pair per tick, with the ticks half the spacing before and after
// the center.
std::vector<CourtPoint> handoffTicks(CourtPoint center, CourtPoint u, double halfLength, double spacing) {
    const CourtPoint t = halfLength * CourtPoint{-u.y, u.x};
    const CourtPoint a = center - (spacing / 2) * u;
    const CourtPoint b = center + (spacing / 2) * u;
    return {a + t, a - t, b + t, b - t};
}

// Proportional between two limits: 2 gives 0.9, 5 gives 1.7 and 10 gives 2.1.
double arrowheadLength(double x) { return std::min(std::max(0.34 * x, 0.9), 2.1); }
double halved(double x) { return 0.5 * x; }

// Fewer than two points give {0, 1}, but two equal points at the end give the zero vector, so
// callers cannot rely on a unit length.
CourtPoint straightEndDirection(const std::vector<CourtPoint>& points) {
    if (points.size() < 2) return {0, 1};
    return unitOrZero(points.back() - points[points.size() - 2]);
}

} // namespace PlayPathMath
} // namespace vantorel
