#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "court/CourtPoint.h"

namespace vantorel {

// A drawn polyline with the running arc length at each of its points.
struct RenderedRoute {
    std::vector<CourtPoint> points;
    std::vector<double> lengths; // lengths[i]: from the first point to point i

    bool operator==(const RenderedRoute&) const = default;
    double totalLength() const { return lengths.empty() ? 0 : lengths.back(); }
};

// A point on a line and the unit direction of the line there.
struct PointOnPath {
    CourtPoint point;
    CourtPoint direction;
};

// The line of an action: its court points, drawn as a smooth curve through them or straight.
struct PlayPath {
    std::vector<CourtPoint> points;
    bool curved = false;

    bool operator==(const PlayPath&) const = default;

    static PlayPath straight(CourtPoint from, CourtPoint to);
    PlayPath mirrored() const;
    CourtPoint start() const; // (0, 0) when empty
    CourtPoint end() const;
    double length() const; // through the points, curved or not
    std::vector<BezierSpan> segments() const;
    std::vector<CourtPoint> rendered(double spacing) const;
    RenderedRoute route() const; // rendered at 0.25 ft
    std::vector<CourtPoint> simplified(double tolerance) const;
    double distance(CourtPoint point) const;
    PointOnPath point(double fraction) const;
    CourtPoint endDirection() const;
    // How much of each end stays hidden under the tokens: 0.225·length, at most 1.4 ft.
    double clearance() const;
    // The visible part, as a straight path of the rendered points.
    PlayPath displayPath() const;
    std::pair<double, double> trimAmounts(double start, double end, double fraction) const;
    PlayPath trimmed(double start, double end, double fraction) const;
};

void to_json(nlohmann::json& j, const PlayPath& path);
void from_json(const nlohmann::json& j, PlayPath& path);

namespace PlayPathMath {

inline constexpr double kRouteSpacing = 0.25;

std::vector<BezierSpan> segments(const std::vector<CourtPoint>& points);
std::vector<CourtPoint> render(const std::vector<CourtPoint>& points, bool curved, double spacing);
double length(const std::vector<CourtPoint>& points);
RenderedRoute route(const std::vector<CourtPoint>& points);
CourtPoint point(const RenderedRoute& route, double s);
std::vector<CourtPoint> subroute(const RenderedRoute& route, double a, double b);
std::vector<CourtPoint> simplify(const std::vector<CourtPoint>& points, double tolerance);
std::vector<CourtPoint> trim(const std::vector<CourtPoint>& points, bool curved, std::optional<double> start,
                             std::optional<double> end);
std::vector<CourtPoint> wavyLine(const std::vector<CourtPoint>& points, bool curved, std::optional<double> start,
                                 std::optional<double> end, double amplitude, double wavelength, double ramp);
// The tip, then the two base corners.
std::vector<CourtPoint> arrowhead(CourtPoint tip, CourtPoint direction, double length, double halfWidth);
std::vector<CourtPoint> bar(CourtPoint center, CourtPoint direction, double halfLength);
// Two short bars across the direction, `spacing` apart.
std::vector<CourtPoint> handoffTicks(CourtPoint center, CourtPoint direction, double halfLength, double spacing);
double arrowheadLength(double x);
double halved(double x);
CourtPoint straightEndDirection(const std::vector<CourtPoint>& points);
// The cubic at t, weights computed as (1−t)³, 3(1−t)²t, 3(1−t)t², t³.
CourtPoint bezier(CourtPoint p0, CourtPoint p1, CourtPoint p2, CourtPoint p3, double t);

} // namespace PlayPathMath
} // namespace vantorel
