/*
 * Moves a token within one play frame and bends the lines attached to it so that they follow.
 * Lines count as attached when anchoring finds one of their ends near the token; action paths and
 * clean lines are then refitted to new ends, while other strokes are dragged point by point. move
 * changes the spot stored in the frame, whereas moveEnd and shiftEnd change the place where the
 * token finishes. The incoming frame is never altered: changes go into a copy, which is returned.
 */
#include <algorithm>

#include "plays/CurveFit.h"
#include "plays/PlayActionInference.h"
#include "plays/PlayFrameAdvance.h"
#include "plays/PlayVector.h"

namespace vantorel::PlayTokenMove {

namespace {

// An action's path bent onto new ends, keeping its shape within the court.
PlayPath reshaped(const PlayPath& path, CourtPoint from, CourtPoint to, const PlayDocument& document) {
    return CurveFit::refit(path.points, path.curved, document.courtRect(), from, to);
}

// The anchored end takes the whole offset and the other end keeps its place. An empty line gives
// default points, because front and back must not be called on an empty vector.
std::pair<CourtPoint, CourtPoint> shiftedEnds(const std::vector<CourtPoint>& points, Anchor anchor, CourtPoint offset) {
    const CourtPoint first = points.empty() ? CourtPoint{} : points.front();
    const CourtPoint last = points.empty() ? CourtPoint{} : points.back();
    return anchor == Anchor::start ? std::pair{first + offset, last} : std::pair{first, last + offset};
}

void carryStroke(PlayStroke& stroke, Anchor anchor, CourtPoint offset, const PlayDocument& document) {
    if (stroke.isCleanLine) {
        const auto [from, to] = shiftedEnds(stroke.points, anchor, offset);
        // Only the points are taken from the refit, so the stroke's other fields keep their
        // values.
        stroke.points = CurveFit::refit(stroke.points, true, document.courtRect(), from, to).points;
    } else {
        stroke.points = dragFreehand(stroke.points, anchor, offset);
    }
}

} // namespace

CourtPoint endPoint(const PlayAction& action) {
    if (action.targetId) return PlayFrameAdvance::standOffEnd(action.path.points, action.path.curved);
    return action.path.points.empty() ? CourtPoint{} : action.path.points.back();
}

// The start is tested first, so a line with both ends within the radius is held by its start.
std::optional<Anchor> anchoring(const std::vector<CourtPoint>& line, CourtPoint reference) {
    if (line.size() < 2) return std::nullopt;
    if (dist(reference, line.front()) <= anchorRadius) return Anchor::start;
    if (dist(reference, line.back()) <= anchorRadius) return Anchor::end;
    return std::nullopt;
}

std::vector<CourtPoint> dragFreehand(const std::vector<CourtPoint>& points, Anchor anchor, CourtPoint offset) {
    const size_t n = points.size();
    if (n == 0) return {};
    if (n == 1) return {points.front() + offset};
    std::vector<CourtPoint> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double share = static_cast<double>(i) / static_cast<double>(n - 1);
        const double f = anchor == Anchor::end ? share : 1 - share;
        out.push_back(points[i] + f * offset);
    }
    return out;
}

PlayFrame move(const std::string& tokenId, CourtPoint to, const PlayFrame& frame, const PlayDocument& document) {
    PlayFrame out = frame;
    const auto old = frame.spot(tokenId);
    // A token with no spot yet is only placed; without an old position there is nothing to measure
    // attachment from.
    if (!old) {
        out.spots[tokenId] = to;
        return out;
    }
    const CourtPoint offset = to - *old;
    if (offset.x == 0 && offset.y == 0) return frame;
    out.spots[tokenId] = to;
    for (auto& action : out.actions)
        if (const auto anchor = anchoring(action.path.points, *old)) {
            const auto [from, end] = shiftedEnds(action.path.points, *anchor, offset);
            action.path = reshaped(action.path, from, end, document);
        }
    for (auto& stroke : out.freehand)
        if (const auto anchor = anchoring(stroke.points, *old)) carryStroke(stroke, *anchor, offset, document);
    return out;
}

Riders riders(const std::string& tokenId, const PlayFrame& frame) {
    Riders out;
    const PlayAction* last = PlayFrameAdvance::lastMove(tokenId, frame);
    // The last move is attached by its end without a distance test, so it follows even if its
    // drawn end lies outside the anchor radius.
    if (last) out.actions[last->id] = Anchor::end;
    const auto end = PlayFrameAdvance::endSpot(tokenId, frame);
    if (!end) return out;
    for (const auto& action : frame.actions) {
        // Without this skip, a last move that loops back to its beginning would be found by its
        // start and overwrite the entry made above.
        if (last && action.id == last->id) continue;
        if (const auto anchor = anchoring(action.path.points, *end)) out.actions[action.id] = *anchor;
    }
    for (const auto& stroke : frame.freehand)
        if (const auto anchor = anchoring(stroke.points, *end)) out.strokes[stroke.id] = *anchor;
    return out;
}

PlayFrame shiftEnd(const std::string& tokenId, CourtPoint offset, const std::optional<Riders>& given,
                   const PlayFrame& frame, const PlayDocument& document) {
    if (offset.x == 0 && offset.y == 0) return frame;
    // Riders passed in are used as they are, with no new distance test; otherwise they are
    // collected from the frame before anything moves.
    const Riders carried = given ? *given : riders(tokenId, frame);
    const PlayAction* lastPtr = PlayFrameAdvance::lastMove(tokenId, frame);
    const std::optional<PlayAction> last = lastPtr ? std::optional<PlayAction>(*lastPtr) : std::nullopt;
    const auto end = PlayFrameAdvance::endSpot(tokenId, frame);

    PlayFrame out = frame;
    // With no move to carry it, the token finishes on its own spot, so that spot shifts. With a
    // last move the spot stays and only the path's end travels.
    if (!last)
        if (auto it = out.spots.find(tokenId); it != out.spots.end()) it->second = it->second + offset;

    for (auto& action : out.actions) {
        const auto rider = carried.actions.find(action.id);
        if (rider == carried.actions.end()) continue;
        CourtPoint w = offset;
        // The last move's path must finish on the shifted end spot even if it was drawn to another
        // point. With the end spot at (10, 5), a path ending at (9, 5) and an offset of (2, 0), w
        // is (3, 0) and the path now ends at (12, 5).
        if (last && action.id == last->id && end && !action.path.points.empty())
            w = (*end + offset) - action.path.points.back();
        const auto [from, to] = shiftedEnds(action.path.points, rider->second, w);
        action.path = reshaped(action.path, from, to, document);
    }
    for (auto& stroke : out.freehand)
        if (const auto rider = carried.strokes.find(stroke.id); rider != carried.strokes.end())
            carryStroke(stroke, rider->second, offset, document);

    // This runs after the loops because retyped is given `out`, which must already hold the
    // shifted paths. The action keeps its kind.
    if (last && last->targetId) {
        const auto it = std::find_if(out.actions.begin(), out.actions.end(),
                                     [&](const PlayAction& a) { return a.id == last->id; });
        if (it != out.actions.end())
            *it = PlayActionInference::retyped(*it, last->kind, PlayActionInference::StrokeEnd::marker, out, document);
    }
    return out;
}

PlayFrame moveEnd(const std::string& tokenId, CourtPoint to, const PlayFrame& frame, const PlayDocument& document) {
    const auto end = PlayFrameAdvance::endSpot(tokenId, frame);
    if (!end) {
        PlayFrame out = frame;
        out.spots[tokenId] = to;
        return out;
    }
    return shiftEnd(tokenId, to - *end, std::nullopt, frame, document);
}

} // namespace vantorel::PlayTokenMove
