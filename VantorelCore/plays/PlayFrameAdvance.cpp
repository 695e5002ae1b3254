/*
 * Computes the state a frame leaves behind: where its tokens stop, who holds the ball and where
 * the ball lies. A token's end comes from its last moving action, through PlayTokenMove::endPoint,
 * and the ball's fate comes from PlayTiming::ballWalk. nextFrame joins both results into the start
 * of a new frame.
 */
#include "plays/PlayFrameAdvance.h"

#include <algorithm>
#include <set>

#include "plays/PlayTiming.h"
#include "support/Uuid.h"

namespace vantorel::PlayFrameAdvance {

namespace {
constexpr double kStandOffShare = 0.45;
}

// A pass with a target sends the ball and leaves its actor in place, while one without a target
// counts as a movement. Screens and handoffs move their actor too.
bool moves(const PlayAction& action) {
    switch (action.kind) {
    case PlayActionKind::pass: return !action.targetId;
    case PlayActionKind::shot: return false;
    default: return true;
    }
}

// A line of length 4 stops 1.8 short, at 2.2; one of length 10 reaches the limit and stops 3
// short. The length is taken from the given points, but the cut is made along the rendered curve.
CourtPoint standOffEnd(const std::vector<CourtPoint>& points, bool curved) {
    if (points.size() < 2) return points.empty() ? CourtPoint{} : points.back();
    const double L = PlayPathMath::length(points);
    const double s = L > 0 ? std::min(kStandOffShare * L / standOffLimit, 1.0) * standOffLimit : 0;
    const RenderedRoute route = PlayPathMath::route(PlayPathMath::render(points, curved, PlayPathMath::kRouteSpacing));
    const auto sub = PlayPathMath::subroute(route, 0, route.totalLength() - s);
    return sub.empty() ? points.back() : sub.back();
}

// Scans backwards, so the latest move wins. The pointer refers into frame.actions and is valid
// only while that vector lives unchanged.
const PlayAction* lastMove(const std::string& tokenId, const PlayFrame& frame) {
    for (auto it = frame.actions.rbegin(); it != frame.actions.rend(); ++it)
        if (it->actorId && *it->actorId == tokenId && moves(*it)) return &*it;
    return nullptr;
}

std::optional<CourtPoint> endSpot(const std::string& tokenId, const PlayFrame& frame) {
    if (const PlayAction* move = lastMove(tokenId, frame)) return PlayTokenMove::endPoint(*move);
    return frame.spot(tokenId);
}

// An actor missing from spots gains an entry if it has a move. The seen set avoids repeating the
// lookup for an actor with several actions.
std::map<std::string, CourtPoint> spotsAfter(const PlayFrame& frame) {
    std::map<std::string, CourtPoint> spots = frame.spots;
    std::set<std::string> seen;
    for (const auto& action : frame.actions) {
        if (!action.actorId || !seen.insert(*action.actorId).second) continue;
        if (const PlayAction* move = lastMove(*action.actorId, frame))
            spots[*action.actorId] = PlayTokenMove::endPoint(*move);
    }
    return spots;
}

std::optional<std::string> startCarrier(const PlayFrame& frame) {
    if (frame.ballCarrierId) return frame.ballCarrierId;
    std::vector<const PlayAction*> transfers;
    std::set<std::string> receivers;
    for (const auto& a : frame.actions)
        if ((a.kind == PlayActionKind::pass || a.kind == PlayActionKind::handoff) && a.actorId && a.targetId) {
            transfers.push_back(&a);
            receivers.insert(*a.targetId);
        }
    // The start of a chain gives the ball without receiving it: with A to B and B to C, the answer
    // is A. If the transfers form a loop, the first one's actor is used.
    for (const PlayAction* t : transfers)
        if (!receivers.contains(*t->actorId)) return t->actorId;
    if (!transfers.empty()) return transfers.front()->actorId;
    for (const auto& a : frame.actions)
        if (a.kind == PlayActionKind::shot) return a.actorId;
    return std::nullopt;
}

std::optional<std::string> endHolder(const PlayFrame& frame) { return PlayTiming::ballWalk(frame).holder; }

std::optional<CourtPoint> endBallPosition(const PlayFrame& frame, const PlayDocument& document) {
    const PlayTiming::BallWalk walk = PlayTiming::ballWalk(frame);
    if (walk.holder) return endSpot(*walk.holder, frame);
    if (walk.shot) return document.spec().rim();
    return frame.ballSpot;
}

// At most one half of the pair is set, so the next frame has either a carrier or a loose ball. A
// holder takes precedence over a shot.
std::pair<std::optional<std::string>, std::optional<CourtPoint>> nextBall(const PlayFrame& frame,
                                                                          const PlayDocument& document) {
    const PlayTiming::BallWalk walk = PlayTiming::ballWalk(frame);
    if (walk.holder) return {walk.holder, std::nullopt};
    if (walk.shot) return {std::nullopt, document.spec().rim()};
    return {std::nullopt, frame.ballSpot};
}

PlayFrame nextFrame(const PlayFrame& frame, const PlayDocument& document) {
    PlayFrame next;
    next.id = newUuidString();
    next.spots = spotsAfter(frame);
    std::tie(next.ballCarrierId, next.ballSpot) = nextBall(frame, document);
    return next;
}

} // namespace vantorel::PlayFrameAdvance
