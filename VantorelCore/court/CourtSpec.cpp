/*
 * Holds the standard dimensions of the rule sets and answers geometric questions about a court:
 * where the three-point line runs, and whether a point is beyond it or in the lane. A spec is
 * filled from one table row picked by the rule set's numeric value. Reading JSON starts from that
 * standard spec and then replaces its dimensions with the stored ones, so a stored court may
 * differ from its rule set. The geometry reads the spec's own fields and not the table, and
 * therefore follows such changes.
 */
#include "court/CourtSpec.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// Rows are filled by position, so the order of these fields must match the numbers in kRows.
struct Row {
    double length, width, hoop, backboardFrom, backboardWidth, threePoint;
    std::optional<double> cornerThree;
    double lane, freeThrow, circle, block;
    std::optional<double> restricted;
    std::optional<CourtSpec::SidelineMark> mark;
};

// In the declared order of CourtRules. Backboard width, free-throw circle and centre circle are
// one number in every rule set.
const std::array<Row, 6> kRows = {{
    {91.86, 49.21, 5.17, 3.94, 5.91, 22.15, 2.95, 16.08, 19.03, 5.91, 5.74, 4.1,
     CourtSpec::SidelineMark{27.149, 0.49, false}},
    {94, 50, 5.25, 4, 6, 23.75, 3, 16, 19, 6, 7, 4, CourtSpec::SidelineMark{28, 3, true}},
    {94, 50, 5.25, 4, 6, 22.146, 3.333, 16, 19, 6, 7, 4, CourtSpec::SidelineMark{28, 3, true}},
    {94, 50, 5.25, 4, 6, 22.146, 3.333, 12, 19, 6, 7, 4, std::nullopt},
    {84, 50, 5.25, 4, 6, 19.75, std::nullopt, 12, 19, 6, 7, std::nullopt, std::nullopt},
    {74, 42, 5.25, 4, 6, 17.75, std::nullopt, 12, 19, 6, 7, std::nullopt, std::nullopt},
}};

// Throws on a missing key as well as on a null or non-numeric value; whole numbers such as 94 are
// accepted and widened.
double requiredNumber(const nlohmann::json& j, const char* key) {
    const auto& value = j.at(key);
    if (!value.is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &value);
    return value.get<double>();
}

std::optional<double> optionalNumber(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    // A missing key and an explicit null both mean absent, but a value of the wrong type still
    // throws.
    if (it == j.end() || it->is_null()) return std::nullopt;
    return requiredNumber(j, key);
}

} // namespace

CourtSpec::CourtSpec(CourtRules r) : rules(r) {
    // The enumerator is the row index, so reordering CourtRules without reordering kRows would mix
    // up the courts.
    const Row& row = kRows[static_cast<size_t>(r)];
    length = row.length;
    width = row.width;
    hoopFromBaseline = row.hoop;
    backboardFromBaseline = row.backboardFrom;
    backboardWidth = row.backboardWidth;
    threePointRadius = row.threePoint;
    cornerThreeFromSideline = row.cornerThree;
    laneWidth = row.lane;
    freeThrowLineFromBaseline = row.freeThrow;
    freeThrowCircleRadius = row.circle;
    blockFromBaseline = row.block;
    restrictedAreaRadius = row.restricted;
    // Shares the free-throw circle's column; a rule set with two different radii would need a
    // column of its own.
    centreCircleRadius = row.circle;
    sidelineMark = row.mark;
}

std::optional<double> CourtSpec::cornerThreeX() const {
    if (!cornerThreeFromSideline) return std::nullopt;
    // Measured from the long axis: for NBA, 50 / 2 - 3 gives 22.
    return width / 2 - *cornerThreeFromSideline;
}

CourtPoint CourtSpec::threePointBreak() const {
    const double r = threePointRadius;
    const double h = hoopFromBaseline;
    // The straight line meets the arc where x equals the corner distance. For NBA, the root of
    // 23.75² - 22² is about 8.95, so the break is near (22, 14.2). The radius test keeps the
    // root's argument positive.
    if (const auto xc = cornerThreeX(); xc && r > *xc) return {*xc, h + std::sqrt(r * r - *xc * *xc)};
    // Without a meeting point the arc is followed down to y = 0: a radius of 19.75 with the hoop
    // at 5.25 ends near x = 19.04. The floor of 0 avoids the root of a negative number.
    return {std::sqrt(std::max(r * r - h * h, 0.0)), 0};
}

bool CourtSpec::isThree(CourtPoint p) const {
    const double r = threePointRadius;
    const double h = hoopFromBaseline;
    if (const auto xc = cornerThreeX()) {
        // Up to the height of the break the straight line decides, above it the arc does. An NBA
        // shot from (22, 5) is just 22 ft from the rim, less than the 23.75 radius, and is still a
        // three. If the arc never gets as wide as the corner line, that line counts at or behind
        // the baseline alone.
        const bool corner = r > *xc ? p.y <= h + std::sqrt(r * r - *xc * *xc) : p.y <= 0;
        if (corner) return std::abs(p.x) >= *xc;
    }
    // The comparison includes equality, so a point exactly on the arc counts as beyond it.
    return std::hypot(p.x, h - p.y) >= r;
}

double CourtSpec::distanceFromRim(CourtPoint p) const { return std::hypot(p.x, p.y - hoopFromBaseline); }

bool CourtSpec::isInPaint(CourtPoint p) const {
    return p.y >= 0 && p.y <= freeThrowLineFromBaseline && std::abs(p.x) <= laneWidth / 2;
}

// Reads the table directly, without building a spec.
double hoopFromBaseline(CourtRules rules) { return kRows[static_cast<size_t>(rules)].hoop; }

void to_json(nlohmann::json& j, const CourtSpec::SidelineMark& m) {
    j = {{"fromBaseline", m.fromBaseline}, {"length", m.length}, {"onTheFloor", m.onTheFloor}};
}

void from_json(const nlohmann::json& j, CourtSpec::SidelineMark& m) {
    m.fromBaseline = requiredNumber(j, "fromBaseline");
    m.length = requiredNumber(j, "length");
    const auto& floor = j.at("onTheFloor");
    if (!floor.is_boolean()) throw nlohmann::json::type_error::create(302, "onTheFloor is not a flag", &floor);
    m.onTheFloor = floor.get<bool>();
}

void to_json(nlohmann::json& j, const CourtSpec& s) {
    j = {{"rules", toString(s.rules)},
         {"length", s.length},
         {"width", s.width},
         {"hoopFromBaseline", s.hoopFromBaseline},
         {"hoopRadius", s.hoopRadius},
         {"backboardFromBaseline", s.backboardFromBaseline},
         {"backboardWidth", s.backboardWidth},
         {"threePointRadius", s.threePointRadius},
         {"laneWidth", s.laneWidth},
         {"freeThrowLineFromBaseline", s.freeThrowLineFromBaseline},
         {"freeThrowCircleRadius", s.freeThrowCircleRadius},
         {"blockFromBaseline", s.blockFromBaseline},
         {"centreCircleRadius", s.centreCircleRadius}};
    // Absent values are written as missing keys, never as null; the reader takes both the same
    // way.
    if (s.cornerThreeFromSideline) j["cornerThreeFromSideline"] = *s.cornerThreeFromSideline;
    if (s.restrictedAreaRadius) j["restrictedAreaRadius"] = *s.restrictedAreaRadius;
    if (s.sidelineMark) j["sidelineMark"] = *s.sidelineMark;
}

CourtSpec courtSpecFromJson(const nlohmann::json& j) {
    const auto& rulesText = j.at("rules");
    if (!rulesText.is_string()) throw nlohmann::json::type_error::create(302, "rules is not text", &rulesText);
    const auto rules = courtRulesFromString(rulesText.get<std::string>());
    if (!rules) throw nlohmann::json::type_error::create(302, "unknown rules", &rulesText);
    // Supplies a valid starting object; the assignments below then replace the standard
    // dimensions.
    CourtSpec s(*rules);
    s.length = requiredNumber(j, "length");
    s.width = requiredNumber(j, "width");
    s.hoopFromBaseline = requiredNumber(j, "hoopFromBaseline");
    s.hoopRadius = requiredNumber(j, "hoopRadius");
    s.backboardFromBaseline = requiredNumber(j, "backboardFromBaseline");
    s.backboardWidth = requiredNumber(j, "backboardWidth");
    s.threePointRadius = requiredNumber(j, "threePointRadius");
    // An absent key clears the standard value instead of keeping it: "nba" without this key gives
    // an arc that runs down to the baseline.
    s.cornerThreeFromSideline = optionalNumber(j, "cornerThreeFromSideline");
    s.laneWidth = requiredNumber(j, "laneWidth");
    s.freeThrowLineFromBaseline = requiredNumber(j, "freeThrowLineFromBaseline");
    s.freeThrowCircleRadius = requiredNumber(j, "freeThrowCircleRadius");
    s.blockFromBaseline = requiredNumber(j, "blockFromBaseline");
    s.restrictedAreaRadius = optionalNumber(j, "restrictedAreaRadius");
    s.centreCircleRadius = requiredNumber(j, "centreCircleRadius");
    if (const auto it = j.find("sidelineMark"); it != j.end() && !it->is_null())
        s.sidelineMark = it->get<CourtSpec::SidelineMark>();
    else
        s.sidelineMark.reset();
    return s;
}

} // namespace vantorel
