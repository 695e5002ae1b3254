#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "plays/PlayDocument.h"

namespace vantorel {

// Where tokens end and who holds the ball, derived from a frame; and the next frame.
namespace PlayFrameAdvance {

// The longest distance by which an actor stops short of a line aimed at another token.
inline constexpr double standOffLimit = 3;

bool moves(const PlayAction& action);
// Where a line aimed at a token leaves its actor: 45% of its length short of the end, at most 3 ft.
CourtPoint standOffEnd(const std::vector<CourtPoint>& points, bool curved);
const PlayAction* lastMove(const std::string& tokenId, const PlayFrame& frame);
std::optional<CourtPoint> endSpot(const std::string& tokenId, const PlayFrame& frame);
std::map<std::string, CourtPoint> spotsAfter(const PlayFrame& frame);
std::optional<std::string> startCarrier(const PlayFrame& frame);

std::optional<std::string> endHolder(const PlayFrame& frame);
std::optional<CourtPoint> endBallPosition(const PlayFrame& frame, const PlayDocument& document);
std::pair<std::optional<std::string>, std::optional<CourtPoint>> nextBall(const PlayFrame& frame,
                                                                          const PlayDocument& document);
// Begins where this frame ends, with nothing drawn yet.
PlayFrame nextFrame(const PlayFrame& frame, const PlayDocument& document);

} // namespace PlayFrameAdvance

// Moving a token, carrying the lines anchored within 2.5 ft of it.
namespace PlayTokenMove {

inline constexpr double anchorRadius = 2.5;

enum class Anchor { start, end };

struct Riders {
    std::map<std::string, Anchor> actions;
    std::map<std::string, Anchor> strokes;
    bool operator==(const Riders&) const = default;
};

// Where the action leaves its actor.
CourtPoint endPoint(const PlayAction& action);
std::optional<Anchor> anchoring(const std::vector<CourtPoint>& line, CourtPoint reference);

PlayFrame move(const std::string& tokenId, CourtPoint to, const PlayFrame& frame, const PlayDocument& document);
Riders riders(const std::string& tokenId, const PlayFrame& frame);
PlayFrame shiftEnd(const std::string& tokenId, CourtPoint offset, const std::optional<Riders>& riders,
                   const PlayFrame& frame, const PlayDocument& document);
PlayFrame moveEnd(const std::string& tokenId, CourtPoint to, const PlayFrame& frame, const PlayDocument& document);
std::vector<CourtPoint> dragFreehand(const std::vector<CourtPoint>& points, Anchor anchor, CourtPoint offset);

} // namespace PlayTokenMove
} // namespace vantorel
