#pragma once

#include <array>
#include <map>

#include "court/CourtSpec.h"

namespace vantorel {

// The named floor spots, in their declared order (nearest-spot searches walk them so). The four
// inbound spots lie out of bounds.
enum class CourtSpot {
    rim, leftBlock, rightBlock, leftShortCorner, rightShortCorner, leftMidPost, rightMidPost, highPost,
    leftElbow, rightElbow, leftCorner, rightCorner, leftWing, rightWing, leftSlot, rightSlot, top,
    leftBaselineInbound, rightBaselineInbound, leftSidelineInbound, rightSidelineInbound
};

namespace CourtSpots {

inline constexpr size_t count = 21;
std::array<CourtSpot, count> all();
// Every spot's point at the drawn end of that court.
std::map<CourtSpot, CourtPoint> positions(const CourtSpec& spec);
bool isInbound(CourtSpot spot);

} // namespace CourtSpots
} // namespace vantorel
