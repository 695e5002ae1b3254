/*
 * Turns a CourtSpec into drawable segments and answers where a point lies relative to the shown
 * court. Coordinates are in feet with x = 0 on the court's long axis and y = 0 on the near
 * baseline. The near end is built once, and a full court reuses it by reflecting each segment, so
 * a marking added to the near end appears at both. The full or half court choice has to match
 * between calls for the rectangle, clamping and markings to fit together.
 */
#include "court/CourtLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vantorel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLaneBlockLength = 0.66;

// A role absent from this table would be reported as "boundary" by toString, so a new enumerator
// needs a row here and a larger array size.
constexpr std::array<std::pair<CourtLineRole, std::string_view>, 13> kRoles = {{
    {CourtLineRole::boundary, "boundary"},
    {CourtLineRole::divisionLine, "divisionLine"},
    {CourtLineRole::centreCircle, "centreCircle"},
    {CourtLineRole::lane, "lane"},
    {CourtLineRole::laneBlock, "laneBlock"},
    {CourtLineRole::freeThrowArcUpper, "freeThrowArcUpper"},
    {CourtLineRole::freeThrowArcLower, "freeThrowArcLower"},
    {CourtLineRole::threePointArc, "threePointArc"},
    {CourtLineRole::threePointCorner, "threePointCorner"},
    {CourtLineRole::restrictedArea, "restrictedArea"},
    {CourtLineRole::backboard, "backboard"},
    {CourtLineRole::rim, "rim"},
    {CourtLineRole::sidelineMark, "sidelineMark"},
}};

// The same marking at the far end: y becomes length − y, an arc a…b becomes −b…−a.
CourtSegment mirroredToFarEnd(CourtSegment segment, double length) {
    const auto flip = [length](CourtPoint p) { return CourtPoint{p.x, length - p.y}; };
    CourtShape& s = segment.shape;
    switch (s.kind) {
    case CourtShape::Kind::line:
        s.from = flip(s.from);
        s.to = flip(s.to);
        break;
    case CourtShape::Kind::arc: {
        s.arc.centre = flip(s.arc.centre);
        // Reflecting y turns angle t into −t, which reverses the direction of travel. Swapping the
        // ends as well keeps the start the smaller: 0…π becomes −π…0.
        const double start = s.arc.startRadians;
        s.arc.startRadians = -s.arc.endRadians;
        s.arc.endRadians = -start;
        break;
    }
    case CourtShape::Kind::circle:
    case CourtShape::Kind::rectangle: s.centre = flip(s.centre); break;
    }
    return segment;
}

} // namespace

std::string toString(CourtLineRole role) {
    for (const auto& [value, name] : kRoles)
        if (value == role) return std::string(name);
    return "boundary";
}

CourtPoint CourtArc::point(double radians) const {
    return {centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians)};
}

namespace CourtLayout {

std::pair<double, double> courtSize(const CourtSpec& spec, bool fullCourt) {
    return {spec.width, fullCourt ? spec.length : spec.length / 2};
}

CourtRect courtRect(const CourtSpec& spec, bool fullCourt) {
    const auto [w, l] = courtSize(spec, fullCourt);
    // For a court 50 wide with 47 shown, this gives x = −29, y = −4, width 58 and height 55.
    return {-w / 2 - margin, -margin, w + 2 * margin, l + 2 * margin};
}

CourtPoint clamp(const CourtSpec& spec, CourtPoint point, bool fullCourt) {
    const CourtRect r = courtRect(spec, fullCourt);
    return {std::clamp(point.x, r.x, r.maxX()), std::clamp(point.y, r.y, r.maxY())};
}

// Points exactly on a line are in. On a half court, a point past the division line is not out, as
// that floor still belongs to the court.
bool isOutOfBounds(const CourtSpec& spec, CourtPoint point, bool fullCourt) {
    return std::abs(point.x) > spec.width / 2 || point.y < 0 || (fullCourt && point.y > spec.length);
}

std::vector<CourtSegment> endMarkings(const CourtSpec& spec) {
    using R = CourtLineRole;
    const double w2 = spec.width / 2;
    const double lw = spec.laneWidth;
    const double ft = spec.freeThrowLineFromBaseline;
    const double h = spec.hoopFromBaseline;
    const double r = spec.threePointRadius;
    const double b = spec.blockFromBaseline;
    std::vector<CourtSegment> out;
    out.push_back({R::lane, CourtShape::rectangle({0, ft / 2}, lw, ft)});
    out.push_back({R::laneBlock, CourtShape::line({-lw / 2, b}, {-lw / 2 - kLaneBlockLength, b})});
    out.push_back({R::laneBlock, CourtShape::line({lw / 2, b}, {lw / 2 + kLaneBlockLength, b})});
    // Angles 0 to π cover the half of the circle farther from the baseline, π to 2π the half
    // nearer the basket; separate roles let a drawing style them differently.
    out.push_back({R::freeThrowArcUpper, CourtShape::arcShape({{0, ft}, spec.freeThrowCircleRadius, 0, kPi})});
    out.push_back({R::freeThrowArcLower, CourtShape::arcShape({{0, ft}, spec.freeThrowCircleRadius, kPi, 2 * kPi})});
    if (const auto xc = spec.cornerThreeX(); xc && r > *xc) {
        // The height at which the arc meets the vertical corner line. With r = 5 and xc = 4 the
        // rise above the hoop is 3, so the line ends at h + 3 and the arc starts there at atan2(3,
        // 4). The check r > xc keeps the root real.
        const double yb = h + std::sqrt(r * r - *xc * *xc);
        out.push_back({R::threePointCorner, CourtShape::line({-*xc, 0}, {-*xc, yb})});
        out.push_back({R::threePointCorner, CourtShape::line({*xc, 0}, {*xc, yb})});
        const double a = std::atan2(yb - h, *xc);
        out.push_back({R::threePointArc, CourtShape::arcShape({{0, h}, r, a, kPi - a})});
    } else {
        // Without usable corner lines the arc runs down to the baseline. With r = 5 and h = 3 it
        // meets y = 0 at x = ±4, and the start angle is negative because that point lies below the
        // hoop. The max keeps the root from becoming NaN when r is less than h.
        const double xb = std::sqrt(std::max(r * r - h * h, 0.0));
        const double a = std::atan2(-h, xb);
        out.push_back({R::threePointArc, CourtShape::arcShape({{0, h}, r, a, kPi - a})});
    }
    if (const auto ra = spec.restrictedAreaRadius) {
        out.push_back({R::restrictedArea, CourtShape::arcShape({{0, h}, *ra, 0, kPi})});
        out.push_back({R::restrictedArea, CourtShape::line({-*ra, h}, {-*ra, spec.backboardFromBaseline})});
        out.push_back({R::restrictedArea, CourtShape::line({*ra, h}, {*ra, spec.backboardFromBaseline})});
    }
    if (const auto& mark = spec.sidelineMark) {
        // The sign picks the direction from the sideline: with w2 = 25 and length 3, the left mark
        // runs from −25 to −22 on the floor, otherwise to −28.
        const double s = mark->onTheFloor ? -1 : 1;
        out.push_back({R::sidelineMark, CourtShape::line({-w2, mark->fromBaseline}, {-w2 - s * mark->length, mark->fromBaseline})});
        out.push_back({R::sidelineMark, CourtShape::line({w2, mark->fromBaseline}, {w2 + s * mark->length, mark->fromBaseline})});
    }
    out.push_back({R::backboard, CourtShape::line({-spec.backboardWidth / 2, spec.backboardFromBaseline},
                                                  {spec.backboardWidth / 2, spec.backboardFromBaseline})});
    out.push_back({R::rim, CourtShape::circle({0, h}, spec.hoopRadius)});
    return out;
}

std::vector<CourtSegment> markings(const CourtSpec& spec, bool fullCourt) {
    using R = CourtLineRole;
    const double w2 = spec.width / 2;
    const double l = fullCourt ? spec.length : spec.length / 2;
    const double r = spec.centreCircleRadius;
    std::vector<CourtSegment> out;
    const std::array<std::pair<CourtPoint, CourtPoint>, 4> edges = {{
        {{-w2, 0}, {w2, 0}}, {{w2, 0}, {w2, l}}, {{w2, l}, {-w2, l}}, {{-w2, l}, {-w2, 0}},
    }};
    for (const auto& [from, to] : edges) {
        // Exact comparison works because both ends of that edge were copied from l. On a half
        // court the far edge is the division line; on a full court that line is added separately
        // below.
        const bool division = !fullCourt && from.y == l && to.y == l;
        out.push_back({division ? R::divisionLine : R::boundary, CourtShape::line(from, to)});
    }
    const CourtPoint centre{0, spec.length / 2};
    if (fullCourt) {
        out.push_back({R::divisionLine, CourtShape::line({-w2, spec.length / 2}, {w2, spec.length / 2})});
        out.push_back({R::centreCircle, CourtShape::circle(centre, r)});
    } else if (r > 0.5) {
        // Angles π to 2π keep the half of the circle that lies inside the shown court. A radius of
        // 0.5 or less is drawn as a whole circle, even past the edge.
        out.push_back({R::centreCircle, CourtShape::arcShape({centre, r, kPi, 2 * kPi})});
    } else {
        out.push_back({R::centreCircle, CourtShape::circle(centre, r)});
    }
    const auto end = endMarkings(spec);
    out.insert(out.end(), end.begin(), end.end());
    if (fullCourt)
        for (const auto& segment : end) out.push_back(mirroredToFarEnd(segment, spec.length));
    return out;
}

} // namespace CourtLayout
} // namespace vantorel
