/*
 * Places named spots on a court, finds the spot nearest to a point, and sorts points into shot
 * zones. Spot positions are computed from the spec's dimensions, so they follow the rule set or a
 * customised court. Names, ranges and iteration rely on the numeric order of the spot and zone
 * enumerations. Zones combine the spec's three-point test and rim distance with an angular sector
 * around the rim, and the titles of spots and zones are looked up by their text names.
 */
#include "court/CourtSpots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "court/CourtLayout.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

// Indexed by the enumerator's value, so the order here must match CourtSpot; the parser casts the
// index back.
constexpr std::array<std::string_view, CourtSpots::count> kSpotNames = {
    "rim", "leftBlock", "rightBlock", "leftShortCorner", "rightShortCorner", "leftMidPost", "rightMidPost",
    "highPost", "leftElbow", "rightElbow", "leftCorner", "rightCorner", "leftWing", "rightWing", "leftSlot",
    "rightSlot", "top", "leftBaselineInbound", "rightBaselineInbound", "leftSidelineInbound",
    "rightSidelineInbound"};

// Same rule as for the spot names: the position in the table is the value of the ShotZone.
constexpr std::array<std::string_view, 13> kZoneNames = {
    "rimArea", "paint", "rightBaselineMid", "leftBaselineMid", "rightWingMid", "leftWingMid", "topMid",
    "rightCornerThree", "leftCornerThree", "rightWingThree", "leftWingThree", "topThree", "backcourt"};

// Sine and cosine of 25 degrees, the slots' angle away from the long axis.
constexpr double kSin25 = 0.42261826174069944;
constexpr double kCos25 = 0.9063077870366499;

} // namespace

std::string toString(CourtSpot spot) { return std::string(kSpotNames[static_cast<size_t>(spot)]); }

std::optional<CourtSpot> courtSpotFromString(std::string_view text) {
    for (size_t i = 0; i < kSpotNames.size(); ++i)
        if (kSpotNames[i] == text) return static_cast<CourtSpot>(i);
    return std::nullopt;
}

std::string toString(ShotZone zone) { return std::string(kZoneNames[static_cast<size_t>(zone)]); }

std::optional<ShotZone> shotZoneFromString(std::string_view text) {
    for (size_t i = 0; i < kZoneNames.size(); ++i)
        if (kZoneNames[i] == text) return static_cast<ShotZone>(i);
    return std::nullopt;
}

std::string localizedTitle(CourtSpot spot, std::string_view locale) {
    const std::string key = "spot." + toString(spot); // the catalogue holds one key per value
    return Localized::string(key, locale);
}

std::string localizedTitle(ShotZone zone, std::string_view locale) {
    const std::string key = "zone." + toString(zone); // the catalogue holds one key per value
    return Localized::string(key, locale);
}

bool isThree(ShotZone zone) {
    // A range test that relies on the three-point zones being adjacent; backcourt lies after them
    // and is not included.
    return zone >= ShotZone::rightCornerThree && zone <= ShotZone::topThree;
}

namespace CourtSpots {

std::array<CourtSpot, count> all() {
    std::array<CourtSpot, count> spots{};
    for (size_t i = 0; i < count; ++i) spots[i] = static_cast<CourtSpot>(i);
    return spots;
}

std::map<CourtSpot, CourtPoint> positions(const CourtSpec& spec) {
    const double c = spec.hoopFromBaseline;
    const double r = spec.threePointRadius;
    const double h = spec.laneWidth / 2;
    const double f = spec.freeThrowLineFromBaseline;
    const double k = spec.blockFromBaseline;
    const double W = spec.width;
    // Width of the three-point line at the corner spots. Without a straight corner line it is the
    // arc's x at y = 5, the same y the corner spots use.
    const double x3 = spec.cornerThreeFromSideline ? W / 2 - *spec.cornerThreeFromSideline
                                                   : std::sqrt(std::max(r * r - (5 - c) * (5 - c), 0.0));
    // One foot behind the line, but at least 1.5 ft inside the sideline: for NBA, the smaller of
    // 23.5 and 22 + 1, so 23.
    const double corner = std::min(W / 2 - 1.5, x3 + 1);
    // Level with the free-throw line on a circle one foot outside the arc, and at least 3 ft
    // inside the sideline. For NBA, the root of 24.75² - 13.75² is about 20.58, below the cap of
    // 22.
    const double wing = std::min(W / 2 - 3, std::sqrt(std::max((r + 1) * (r + 1) - (f - c) * (f - c), 0.0)));
    // Slots lie on that same wider circle, for NBA near x = 10.46 and y = 27.68.
    const double slotX = (r + 1) * kSin25;
    const double slotY = c + (r + 1) * kCos25;
    using S = CourtSpot;
    return {
        {S::rim, {0, c}},
        {S::leftBlock, {-h, k}},
        {S::rightBlock, {h, k}},
        {S::leftShortCorner, {-(h + 2.5), 2.5}},
        {S::rightShortCorner, {h + 2.5, 2.5}},
        {S::leftMidPost, {-(h + 1.5), k + 5}},
        {S::rightMidPost, {h + 1.5, k + 5}},
        {S::highPost, {0, f}},
        {S::leftElbow, {-h, f}},
        {S::rightElbow, {h, f}},
        {S::leftCorner, {-corner, 5}},
        {S::rightCorner, {corner, 5}},
        {S::leftWing, {-wing, f}},
        {S::rightWing, {wing, f}},
        {S::leftSlot, {-slotX, slotY}},
        {S::rightSlot, {slotX, slotY}},
        {S::top, {0, c + r + 1.5}},
        {S::leftBaselineInbound, {-(h + 2), -3}},
        {S::rightBaselineInbound, {h + 2, -3}},
        {S::leftSidelineInbound, {-(W / 2 + 3), f}},
        {S::rightSidelineInbound, {W / 2 + 3, f}},
    };
}

CourtPoint position(CourtSpot spot, const CourtSpec& spec) {
    // Builds the whole map for one lookup; code that needs several spots does less work by calling
    // positions() once.
    const auto all = positions(spec);
    const auto it = all.find(spot);
    return it == all.end() ? spec.rimCentre() : it->second;
}

bool isInbound(CourtSpot spot) {
    return spot == CourtSpot::leftBaselineInbound || spot == CourtSpot::rightBaselineInbound ||
           spot == CourtSpot::leftSidelineInbound || spot == CourtSpot::rightSidelineInbound;
}

// Depends on the corners, wings, slots and top being consecutive in CourtSpot.
bool isPerimeter(CourtSpot spot) { return spot >= CourtSpot::leftCorner && spot <= CourtSpot::top; }

namespace {

struct Best {
    std::optional<CourtSpot> spot;
    CourtPoint position;
    double distance = std::numeric_limits<double>::infinity();
};

Best nearestOf(CourtPoint point, const CourtSpec& spec, const std::function<bool(CourtSpot)>& accepts) {
    // If no spot is accepted, the result keeps no spot, the rim centre and an infinite distance.
    Best best{std::nullopt, spec.rimCentre()};
    const auto all = positions(spec);
    for (const CourtSpot spot : CourtSpots::all()) {
        if (!accepts(spot)) continue;
        // at() throws for a missing entry, so a new spot also needs a position in positions().
        const CourtPoint at = all.at(spot);
        const double d = std::hypot(at.x - point.x, at.y - point.y);
        // The strict comparison lets the earlier spot win a tie, so a point equally far from both
        // wings gets the left one.
        if (d < best.distance) best = {spot, at, d};
    }
    return best;
}

} // namespace

// The spot itself is not returned; a caller can tell that nothing was accepted by the infinite
// distance.
Nearest nearest(CourtPoint point, const CourtSpec& spec, const std::function<bool(CourtSpot)>& accepts) {
    const Best best = nearestOf(point, spec, accepts);
    return {best.position, best.distance};
}

std::optional<std::pair<CourtSpot, CourtPoint>> nearestSpot(CourtPoint point, const CourtSpec& spec, double within) {
    const bool outside = CourtLayout::isOutOfBounds(spec, point, false);
    // Out-of-bounds points match inbound spots and in-bounds points match the others, so a player
    // near the sideline is not given a spot across it.
    const Best best = nearestOf(point, spec, [outside](CourtSpot s) { return isInbound(s) == outside; });
    // The limit is inclusive, and the negated test also rejects a NaN distance or limit.
    if (!best.spot || !(best.distance <= within)) return std::nullopt;
    return std::pair{*best.spot, best.position};
}

std::optional<std::string> nearestSpotTitle(CourtPoint point, const CourtSpec& spec, double within,
                                            std::string_view locale) {
    const auto found = nearestSpot(point, spec, within);
    if (!found) return std::nullopt;
    return localizedTitle(found->first, locale);
}

} // namespace CourtSpots

namespace CourtZones {

int sector(CourtPoint p, const CourtSpec& spec) {
    // Points level with or behind the rim are treated as level, which puts them in the outermost
    // sector on their side.
    const double dy = std::max(p.y - spec.hoopFromBaseline, 0.0);
    // atan2(0, 0) is 0 and would place the rim in the rightmost sector; this puts it in the middle
    // one.
    if (p.x == 0 && dy == 0) return 2;
    const double a = std::atan2(dy, p.x) * 180 / std::numbers::pi;
    // Angles run from 0 on the right to 180 on the left, and the bounds mirror each other: 70 and
    // 110 both belong to the middle, 25 and 155 to the wings. A point 10 ft right of and 10 ft
    // beyond the rim is at 45 degrees, sector 1.
    if (a < 25) return 0;
    if (a < 70) return 1;
    if (a <= 110) return 2;
    if (a <= 155) return 3;
    return 4;
}

ShotZone zone(CourtPoint p, const CourtSpec& spec) {
    using Z = ShotZone;
    // Both tables are indexed by sector, so they run from right to left.
    static constexpr Z threes[] = {Z::rightCornerThree, Z::rightWingThree, Z::topThree, Z::leftWingThree,
                                   Z::leftCornerThree};
    static constexpr Z mids[] = {Z::rightBaselineMid, Z::rightWingMid, Z::topMid, Z::leftWingMid, Z::leftBaselineMid};
    // The order of the tests matters: half court comes first because a distant point would also
    // pass the three-point test, and the rim area comes before the paint that surrounds it.
    if (p.y > spec.length / 2) return Z::backcourt;
    if (spec.isThree(p)) return threes[sector(p, spec)];
    if (spec.distanceFromRim(p) <= rimAreaRadius) return Z::rimArea;
    if (p.y >= 0 && p.y <= spec.freeThrowLineFromBaseline && std::abs(p.x) <= spec.laneWidth / 2) return Z::paint;
    return mids[sector(p, spec)];
}

// Uses the line itself and not the zone, so a backcourt shot from (0, 60) on an NBA court is worth
// 3.
int points(CourtPoint p, const CourtSpec& spec) { return spec.isThree(p) ? 3 : 2; }

std::string describe(CourtPoint p, const CourtSpec& spec, std::string_view locale) {
    return Localized::formatted("zone.describe", locale,
                                {localizedTitle(zone(p, spec), locale),
                                 Localized::decimal(spec.distanceFromRim(p), locale, 0, 1)});
}

} // namespace CourtZones
} // namespace vantorel
