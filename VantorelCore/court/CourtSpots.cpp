#include "court/CourtSpots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel::CourtSpots {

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
    const double x3 = spec.cornerThreeFromSideline ? W / 2 - *spec.cornerThreeFromSideline
                                                   : std::sqrt(std::max(r * r - (5 - c) * (5 - c), 0.0));
    const double corner = std::min(W / 2 - 1.5, x3 + 1);
    const double wing = std::min(W / 2 - 3, std::sqrt(std::max((r + 1) * (r + 1) - (f - c) * (f - c), 0.0)));
    const double angle = 25.0 * std::numbers::pi / 180.0;
    const double slotX = (r + 1) * std::sin(angle);
    const double slotY = (r + 1) * std::cos(angle) + c;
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

bool isInbound(CourtSpot spot) {
    return spot == CourtSpot::leftBaselineInbound || spot == CourtSpot::rightBaselineInbound ||
           spot == CourtSpot::leftSidelineInbound || spot == CourtSpot::rightSidelineInbound;
}

} // namespace vantorel::CourtSpots
