#pragma once

#include <optional>
#include <vector>

namespace vantorel {

// Plane geometry in the caller's own units (view points, drawing units or feet).
struct GeoPoint {
    double x = 0;
    double y = 0;
    bool operator==(const GeoPoint&) const = default;
};

struct GeoVector {
    double dx = 0;
    double dy = 0;
    bool operator==(const GeoVector&) const = default;
};

struct GeoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const GeoRect&) const = default;
};

// One cubic Bezier curve: leaves `start` towards `control1`, arrives at `end` from `control2`.
struct BezierSpan {
    GeoPoint start;
    GeoPoint control1;
    GeoPoint control2;
    GeoPoint end;
    bool operator==(const BezierSpan&) const = default;
};

struct PointAlong {
    GeoPoint point;
    GeoVector direction;
};

// Stateless polyline maths shared by the shape recognizer, play diagrams, the drawing canvas
// and the player cut-out. Nothing here is closed implicitly or scaled.
namespace PathGeometry {

double distance(GeoPoint a, GeoPoint b);
// Distance to the nearest point of the segment, not of the infinite line.
double perpendicularDistance(GeoPoint point, GeoPoint lineStart, GeoPoint lineEnd);
double arcLength(const std::vector<GeoPoint>& polyline);
// An empty list gives origin (+inf, +inf) with width and height -inf.
GeoRect boundingBox(const std::vector<GeoPoint>& points);
// `count` points evenly spaced by arc length; none below 2 points, a count below 2, or length < 1.
std::optional<std::vector<GeoPoint>> resampleUniform(const std::vector<GeoPoint>& polyline, int count);
// Douglas-Peucker; epsilon is expected to be positive.
std::vector<GeoPoint> simplified(const std::vector<GeoPoint>& polyline, double epsilon);
// Drops points crowding the last kept one, but always keeps the stroke's end.
std::vector<GeoPoint> coarseDedup(const std::vector<GeoPoint>& polyline, double tolerance);
// Point and unit direction at fraction t (clamped to 0...1) of the length; none when empty.
std::optional<PointAlong> pointAlong(const std::vector<GeoPoint>& polyline, double t);
GeoVector unit(GeoPoint from, GeoPoint to);
// +inf for an empty polyline.
double distance(GeoPoint point, const std::vector<GeoPoint>& polyline);
// The vector turned a quarter turn counter-clockwise: (dx, dy) → (-dy, dx).
GeoVector perpendicular(GeoVector v);
// Uniform Catmull-Rom through every point, one span per segment.
std::vector<BezierSpan> catmullRomSpans(const std::vector<GeoPoint>& polyline);

} // namespace PathGeometry
} // namespace vantorel
