#pragma once

#include "geometry/PathGeometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace vantorel {

// What a hand-drawn stroke was meant as.
struct RecognizedShape {
    enum class Kind { none, line, circle, rectangle, polygon, curve };
    Kind kind = Kind::none;
    GeoPoint start, end;                 // line, curve
    GeoPoint center;                     // circle
    double radius = 0;                   // circle: the stroke's mean radius
    std::vector<GeoPoint> points;        // rectangle: 4 corners from top-left clockwise; polygon: 3 to 6 vertices
    GeoPoint controlPoint1;              // curve: the point farthest from the chord
    std::optional<GeoPoint> controlPoint2;

    static RecognizedShape none() { return {}; }
    bool operator==(const RecognizedShape&) const = default;
};

// Turns a finished pen stroke (drawing coordinates, drawing order) into a clean line, circle,
// rectangle, polygon or single bow, or none when it should stay freehand. Thresholds are in the
// stroke's own units, most of them proportional to its size. Stateless.
namespace ShapeRecognizer {

RecognizedShape recognize(const std::vector<GeoPoint>& points);

double dist(GeoPoint a, GeoPoint b);
// The steps, exposed for tests.
std::pair<std::vector<GeoPoint>, double> trimEnds(const std::vector<GeoPoint>& points);
std::optional<RecognizedShape> detectCircle(const std::vector<GeoPoint>& points);
bool isClosedStroke(const std::vector<GeoPoint>& points, double size);
RecognizedShape detectPolygon(const std::vector<GeoPoint>& points, double size, double trim);
RecognizedShape detectLineOrCurve(const std::vector<GeoPoint>& points);

} // namespace ShapeRecognizer
} // namespace vantorel
