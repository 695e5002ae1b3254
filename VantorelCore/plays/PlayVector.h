#pragma once

// Vector arithmetic on court points and the conversions to the geometry's plain points, for the
// play model's own sources.

#include <cmath>
#include <vector>

#include "court/CourtPoint.h"

namespace vantorel {

inline CourtPoint operator+(CourtPoint a, CourtPoint b) { return {a.x + b.x, a.y + b.y}; }
inline CourtPoint operator-(CourtPoint a, CourtPoint b) { return {a.x - b.x, a.y - b.y}; }
inline CourtPoint operator*(double k, CourtPoint a) { return {k * a.x, k * a.y}; }
inline double dot(CourtPoint a, CourtPoint b) { return a.x * b.x + a.y * b.y; }
inline double norm(CourtPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double hypotNorm(CourtPoint a) { return std::hypot(a.x, a.y); }
inline double dist(CourtPoint a, CourtPoint b) { return norm(b - a); }

inline std::vector<GeoPoint> toGeo(const std::vector<CourtPoint>& points) {
    return {points.begin(), points.end()};
}

inline std::vector<CourtPoint> fromGeo(const std::vector<GeoPoint>& points) {
    std::vector<CourtPoint> out;
    out.reserve(points.size());
    for (const GeoPoint& p : points) out.push_back(CourtPoint::from(p));
    return out;
}

} // namespace vantorel
