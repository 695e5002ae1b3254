#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geometry/PathGeometry.h"
#include "plays/PlayPath.h"

namespace vantorel::CurveFit {

struct Cubic {
    CourtPoint p0, p1, p2, p3;
    bool operator==(const Cubic&) const = default;
    CourtPoint at(double t) const;
};

struct SingleFit {
    Cubic cubic;
    double worstError = 0;
    int worstIndex = 0;
};

// A point as a share along the first-to-last chord and a signed offset from it in feet.
struct ChordPair {
    double along = 0;
    double offset = 0;
};

struct ChordCoordinates {
    std::vector<ChordPair> pairs;
    double chordLength = 0;
};

SingleFit fitCubic(const std::vector<CourtPoint>& points);
// Cubics in order along the points, split where one cubic cannot follow them.
std::vector<Cubic> fit(const std::vector<CourtPoint>& points, int limit);
std::vector<CourtPoint> sample(const std::vector<Cubic>& cubics, int count);
std::vector<CourtPoint> smooth(const std::vector<CourtPoint>& points);
// The largest one-way turn in radians and the parameter where half of it is reached.
std::pair<double, double> turning(const Cubic& cubic);
std::vector<double> inflections(const Cubic& cubic);
std::vector<int> chordCrossings(const std::vector<CourtPoint>& points);
int splitIndex(const std::vector<CourtPoint>& points, double parameter);
std::vector<CourtPoint> resampleForFit(const std::vector<CourtPoint>& points);
std::optional<ChordCoordinates> chordCoordinates(const std::vector<CourtPoint>& points);
double largestOffset(const std::vector<ChordPair>& pairs);
std::vector<CourtPoint> rebuild(const std::vector<ChordPair>& pairs, CourtPoint from, CourtPoint to,
                                double offsetScale, double blend);
bool hasCorner(const std::vector<CourtPoint>& points);
// A line from `from` to `to` with the stroke's sideways bow, kept on the court when it can be.
PlayPath bowedPath(const std::vector<CourtPoint>& stroke, const std::optional<GeoRect>& bounds, CourtPoint from,
                   CourtPoint to);
// The path's bow carried onto new ends, scaled with the chord.
PlayPath refit(const std::vector<CourtPoint>& points, bool curved, const std::optional<GeoRect>& bounds,
               CourtPoint from, CourtPoint to);
std::optional<std::vector<CourtPoint>> cleanLine(const std::vector<CourtPoint>& stroke,
                                                 const std::optional<GeoRect>& bounds);

} // namespace vantorel::CurveFit
