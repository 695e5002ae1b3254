#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "court/CourtSpec.h"

namespace vantorel {

// The named floor spots, in their declared order (nearest-spot searches walk them so). The four
// inbound spots lie out of bounds.
enum class CourtSpot {
    rim, leftBlock, rightBlock, leftShortCorner, rightShortCorner, leftMidPost, rightMidPost, highPost,
    leftElbow, rightElbow, leftCorner, rightCorner, leftWing, rightWing, leftSlot, rightSlot, top,
    leftBaselineInbound, rightBaselineInbound, leftSidelineInbound, rightSidelineInbound
};

// The shot zones, in their declared order.
enum class ShotZone {
    rimArea, paint, rightBaselineMid, leftBaselineMid, rightWingMid, leftWingMid, topMid,
    rightCornerThree, leftCornerThree, rightWingThree, leftWingThree, topThree, backcourt
};

std::string toString(CourtSpot spot);
std::optional<CourtSpot> courtSpotFromString(std::string_view text);
std::string toString(ShotZone zone);
std::optional<ShotZone> shotZoneFromString(std::string_view text);
// "spot.<raw value>" and "zone.<raw value>" in the core's catalogues.
std::string localizedTitle(CourtSpot spot, std::string_view locale);
std::string localizedTitle(ShotZone zone, std::string_view locale);
bool isThree(ShotZone zone);

namespace CourtSpots {

inline constexpr size_t count = 21;
inline constexpr double snapDistance = 2.5; // feet

std::array<CourtSpot, count> all();
// Every spot's point at the drawn end of that court.
std::map<CourtSpot, CourtPoint> positions(const CourtSpec& spec);
CourtPoint position(CourtSpot spot, const CourtSpec& spec);
bool isInbound(CourtSpot spot);
// The seven spots around the arc, from the left corner to the top.
bool isPerimeter(CourtSpot spot);

struct Nearest {
    CourtPoint position;
    double distance = 0;
};
// The nearest spot the predicate accepts (earlier spots win ties); the rim and an infinite
// distance when it accepts none.
Nearest nearest(CourtPoint point, const CourtSpec& spec, const std::function<bool(CourtSpot)>& accepts);
// An out-of-bounds point snaps only to the inbound spots, any other only to the floor spots; none
// beyond `within`.
std::optional<std::pair<CourtSpot, CourtPoint>> nearestSpot(CourtPoint point, const CourtSpec& spec, double within);
// The localised title of the spot `nearestSpot` finds, if any.
std::optional<std::string> nearestSpotTitle(CourtPoint point, const CourtSpec& spec, double within,
                                            std::string_view locale);

} // namespace CourtSpots

namespace CourtZones {

inline constexpr double rimAreaRadius = 4; // feet, whatever the rule set's restricted area

ShotZone zone(CourtPoint point, const CourtSpec& spec);
// 3 beyond the arc (the backcourt included), else 2.
int points(CourtPoint point, const CourtSpec& spec);
// 0 (right) … 4 (left) by the angle around the rim.
int sector(CourtPoint point, const CourtSpec& spec);
// "zone.describe" filled with the zone's title and the distance from the rim in feet.
std::string describe(CourtPoint point, const CourtSpec& spec, std::string_view locale);

} // namespace CourtZones
} // namespace vantorel
