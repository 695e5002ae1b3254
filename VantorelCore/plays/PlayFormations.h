#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "court/CourtSpots.h"
#include "plays/PlayDiagram.h"
#include "plays/PlayDocument.h"

namespace vantorel {

enum class OffenseFormation {
    fiveOut, fourOutOneIn, threeOutTwoIn, horns, oneFourHigh, oneFourLow, oneThreeOne, hiLo, flex, box,
    doubleStack, baselineBox, baselineStack, sidelineBox, sidelineStack
};

enum class DefenseAlignment { man, twoThree, threeTwo, oneThreeOne, twoOneTwo };

namespace OffenseFormations {
std::vector<OffenseFormation> all();
std::string rawValue(OffenseFormation formation);
std::optional<OffenseFormation> fromRawValue(std::string_view text);
// The display name; a fixed text, not translated.
std::string title(OffenseFormation formation);
// Players 1 to 5.
std::array<CourtSpot, 5> spots(OffenseFormation formation);
// Player 1 inbounds the ball from out of bounds.
bool isInbound(OffenseFormation formation);
} // namespace OffenseFormations

namespace DefenseAlignments {
std::vector<DefenseAlignment> all();
std::string rawValue(DefenseAlignment alignment);
std::optional<DefenseAlignment> fromRawValue(std::string_view text);
std::string title(DefenseAlignment alignment, const std::optional<std::string>& locale = std::nullopt);
} // namespace DefenseAlignments

namespace PlayFormations {

// How far a man defender stands from his player toward the basket, and the most he sags
// toward the ball.
inline constexpr double goalSideGap = 3;
inline constexpr double maximumSag = 3;

// Tokens paired to slots 1 to 5 by their numbers; the rest fill the empty slots in order.
std::array<std::optional<PlayToken>, 5> lineup(const std::vector<PlayToken>& tokens);
std::array<CourtPoint, 5> points(OffenseFormation formation, const CourtSpec& spec);
std::vector<CourtPoint> zoneSpots(DefenseAlignment alignment, const CourtSpec& spec);
std::vector<CourtPoint> defenders(DefenseAlignment alignment, const std::vector<CourtPoint>& offense,
                                  const std::optional<CourtPoint>& ball, const CourtSpec& spec);

} // namespace PlayFormations

// Carrying a set-up onto another document or court.
namespace PlaySetUp {

CourtPoint place(CourtPoint point, const PlayDocument& source, const CourtSpec& target,
                 const PlayDocument& targetDocument);
PlayDocument apply(const PlayDocument& setUp, const PlayDocument& target, int64_t frameIndex);
PlayDocument converting(const PlayDocument& document, CourtRules rules, CourtMode mode,
                        const std::optional<std::string>& rosterTeamId,
                        const std::optional<std::string>& defenseRosterTeamId);
bool needsFullCourt(const PlayDocument& document);
PlayCategory suggestedCategory(const PlayDocument& document);

} // namespace PlaySetUp
} // namespace vantorel
