#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "court/CourtSpec.h"

namespace vantorel {

// What a drawn court segment is, so that a drawing can treat kinds of lines differently.
enum class CourtLineRole {
    boundary, divisionLine, centreCircle, lane, laneBlock, freeThrowArcUpper, freeThrowArcLower,
    threePointArc, threePointCorner, restrictedArea, backboard, rim, sidelineMark
};
std::string toString(CourtLineRole role);

// Counter-clockwise from `startRadians` to `endRadians` (always the larger).
struct CourtArc {
    CourtPoint centre;
    double radius = 0;
    double startRadians = 0;
    double endRadians = 0;
    CourtPoint point(double radians) const;
    bool operator==(const CourtArc&) const = default;
};

// One drawable marking's geometry: a line (from, to), an arc, a circle (centre, radius) or a
// rectangle (centre, width along x, height along y).
struct CourtShape {
    enum class Kind { line, arc, circle, rectangle };
    Kind kind = Kind::line;
    CourtPoint from, to;   // line
    CourtArc arc;          // arc
    CourtPoint centre;     // circle, rectangle
    double radius = 0;     // circle
    double width = 0, height = 0; // rectangle

    static CourtShape line(CourtPoint from, CourtPoint to) { return {Kind::line, from, to, {}, {}, 0, 0, 0}; }
    static CourtShape arcShape(CourtArc arc) { return {Kind::arc, {}, {}, arc, {}, 0, 0, 0}; }
    static CourtShape circle(CourtPoint centre, double radius) { return {Kind::circle, {}, {}, {}, centre, radius, 0, 0}; }
    static CourtShape rectangle(CourtPoint centre, double width, double height) {
        return {Kind::rectangle, {}, {}, {}, centre, 0, width, height};
    }
    bool operator==(const CourtShape&) const = default;
};

struct CourtSegment {
    CourtLineRole role = CourtLineRole::boundary;
    CourtShape shape;
    bool operator==(const CourtSegment&) const = default;
};

// A rectangle in court feet: origin at its smallest x and y.
struct CourtRect {
    double x = 0, y = 0, width = 0, height = 0;
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    CourtPoint mid() const { return {x + width / 2, y + height / 2}; }
    bool operator==(const CourtRect&) const = default;
};

namespace CourtLayout {

inline constexpr double margin = 4; // feet of floor drawn around the court

// Width by shown length (the whole length, or half of it).
std::pair<double, double> courtSize(const CourtSpec& spec, bool fullCourt);
// The court with the margin on every side.
CourtRect courtRect(const CourtSpec& spec, bool fullCourt);
// The point kept within the court plus a 4-foot margin on every side.
CourtPoint clamp(const CourtSpec& spec, CourtPoint point, bool fullCourt);
// Beyond a sideline, behind the baseline, or (full court) beyond the far baseline.
bool isOutOfBounds(const CourtSpec& spec, CourtPoint point, bool fullCourt);

// Every line of the shown court: edges, the division line and centre circle, the near end, and on
// a full court the far end mirrored.
std::vector<CourtSegment> markings(const CourtSpec& spec, bool fullCourt);
// The markings of the basket end at y = 0.
std::vector<CourtSegment> endMarkings(const CourtSpec& spec);

} // namespace CourtLayout
} // namespace vantorel
