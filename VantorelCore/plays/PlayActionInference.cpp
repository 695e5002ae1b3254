/*
 * Interprets drawn strokes on a play frame as actions, and covers erasing and fading of drawn
 * lines. infer settles the actor first, then ball possession, the possible receiver, the kind and
 * finally the path, each step relying on the one before. timedInference wraps it for a stroke with
 * a time span and fits the result into the step's timeline, while retyped reuses the same receiver
 * search for an action that already exists. The eraser works in two steps, collecting ids and then
 * removing them from a copy of the frame.
 */
#include "plays/PlayActionInference.h"

#include <algorithm>
#include <cmath>

#include "geometry/PathGeometry.h"
#include "plays/CurveFit.h"
#include "plays/PlayFrameAdvance.h"
#include "plays/PlayVector.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr double kInferenceTolerance = 0.5;
constexpr double kMinimumStroke = 1.0;
constexpr double kShotRadius = 4.0;

using Positions = std::map<std::string, CourtPoint>;

// The pointer refers into the map, so the map must outlive it and keep that entry.
const CourtPoint* find(const Positions& positions, const std::string& id) {
    const auto it = positions.find(id);
    return it == positions.end() ? nullptr : &it->second;
}

// The nearest token within the radius; an exact tie goes to the ball holder.
std::optional<std::pair<PlayToken, double>> nearest(CourtPoint point, const Positions& positions,
                                                    const PlayDocument& document, double radius,
                                                    const std::optional<std::string>& holder) {
    std::optional<std::pair<PlayToken, double>> best;
    for (const auto& token : document.tokens) {
        const CourtPoint* p = find(positions, token.id);
        if (!p) continue;
        const double d = dist(point, *p);
        // Written as a negation so that a distance that is not a number is rejected as well.
        if (!(d <= radius)) continue;
        if (!best || d < best->second || (d == best->second && holder && token.id == *holder)) best = {token, d};
    }
    return best;
}

// The nearest teammate of the actor within the radius; ties keep the earlier token.
const PlayToken* receiver(CourtPoint point, const Positions& positions, const PlayDocument& document,
                          const PlayToken& actor, double radius) {
    // Points into document.tokens, so the result is valid only as long as the document is left
    // alone.
    const PlayToken* best = nullptr;
    double bestDistance = 0;
    for (const auto& token : document.tokens) {
        if (token.id == actor.id || token.side != actor.side) continue;
        const CourtPoint* p = find(positions, token.id);
        if (!p) continue;
        const double d = dist(point, *p);
        if (!(d <= radius)) continue;
        if (!best || d < bestDistance) {
            best = &token;
            bestDistance = d;
        }
    }
    return best;
}

bool targetsReceiver(PlayActionKind kind) {
    return kind == PlayActionKind::pass || kind == PlayActionKind::screen || kind == PlayActionKind::handoff;
}

} // namespace

namespace PlayActionInference {

std::optional<std::pair<PlayToken, double>> nearestToken(CourtPoint point, const PlayFrame& frame,
                                                         const PlayDocument& document,
                                                         std::optional<PlayActionKind> kind) {
    return nearest(point, PlayFrameAdvance::spotsAfter(frame), document, kind ? actorRadiusWithKind : actorRadius,
                   PlayTiming::ballWalk(frame).holder);
}

std::optional<Inference> infer(const std::vector<CourtPoint>& stroke, const PlayFrame& frame,
                               const PlayDocument& document, std::optional<PlayActionKind> requested,
                               const std::optional<std::string>& actorId, std::optional<double> startTime,
                               std::optional<double> endTime, StrokeEnd end) {
    const std::vector<CourtPoint> q = PlayPathMath::simplify(stroke, kInferenceTolerance);
    // Strokes whose ends are at most 1 apart are no action, which also rules out a closed loop
    // however long it is.
    if (q.size() < 2 || dist(q.front(), q.back()) <= kMinimumStroke) return std::nullopt;

    const PlayStepTimeline timeline(frame);
    // With a start time the tokens stand where they are at that moment; without one, the stroke
    // continues from where the frame leaves them.
    const Positions P = startTime ? timeline.positions(*startTime) : PlayFrameAdvance::spotsAfter(frame);

    std::optional<PlayToken> actor;
    if (actorId)
        if (const PlayToken* t = document.token(*actorId)) actor = *t;
    // An actorId that the document does not know falls back to the token nearest to the stroke's
    // start.
    if (!actor) {
        const auto found = nearest(q.front(), P, document, requested ? actorRadiusWithKind : actorRadius,
                                   timeline.walk.holder);
        if (!found) return std::nullopt;
        actor = found->first;
    }
    const CourtPoint* A = find(P, actor->id);
    if (!A) return std::nullopt;

    // Receivers are sought where they will be when the stroke ends, so a pass can lead a moving
    // teammate.
    const Positions Q = startTime && endTime ? timeline.positions(*endTime) : P;
    const double radius = end == StrokeEnd::line ? targetRadius : markerTargetRadius;
    const CourtPoint E = q.back();
    const PlayToken* candidate = receiver(E, Q, document, *actor, radius);
    const CourtPoint* candidatePosition = candidate ? find(Q, candidate->id) : nullptr;

    const CourtPoint rim = document.spec().rim();
    const bool hasBall = startTime ? timeline.ball(*startTime, rim).first == actor->id
                                   : timeline.walk.holder == actor->id;
    PlayActionKind kind;
    if (hasBall) {
        // The rim is tested first: a ball holder's stroke ending within 4 of it is a shot even
        // when a teammate stands there.
        if (dist(E, rim) <= kShotRadius) kind = PlayActionKind::shot;
        else if (!candidatePosition) kind = PlayActionKind::dribble;
        else kind = dist(*candidatePosition, *A) <= handoffDistance ? PlayActionKind::handoff : PlayActionKind::pass;
    } else {
        kind = candidate ? PlayActionKind::screen : PlayActionKind::cut;
    }
    // The requested kind wins unless it needs a ball the actor does not have; then the inferred
    // screen or cut stays.
    if (requested && !(PlayActionKinds::usesBall(*requested) && !hasBall)) kind = *requested;

    std::optional<std::string> target;
    CourtPoint endPoint = E;
    if (targetsReceiver(kind)) {
        // Without a receiver the action keeps its kind, has no target and ends where the stroke
        // did.
        if (candidate && candidatePosition) {
            target = candidate->id;
            endPoint = *candidatePosition;
        }
    } else if (kind == PlayActionKind::shot) {
        endPoint = rim;
    }
    // The path starts at the actor's position and not at the stroke's first point; only the bow is
    // taken from the drawing.
    return Inference{kind, actor->id, target, CurveFit::bowedPath(q, document.courtRect(), *A, endPoint)};
}

PlayAction retyped(const PlayAction& action, PlayActionKind kind, StrokeEnd end, const PlayFrame& frame,
                   const PlayDocument& document) {
    // A marker goes on even when the kind is unchanged, so its target is searched for again.
    if (end == StrokeEnd::line && kind == action.kind) return action;
    PlayAction out = action;
    out.kind = kind;
    // Between two kinds that both aim at a teammate, a line keeps its target and its path.
    if (end == StrokeEnd::line && action.targetId && targetsReceiver(action.kind) && targetsReceiver(kind)) return out;
    out.targetId.reset();
    // With no points or no known actor there is nothing to refit: the new kind is returned with
    // the target cleared and the path as it was.
    if (action.path.points.empty() || !action.actorId) return out;
    const PlayToken* actor = document.token(*action.actorId);
    if (!actor) return out;

    Positions positions;
    if (end == StrokeEnd::marker) {
        positions = PlayFrameAdvance::spotsAfter(frame);
    } else {
        PlayFrame before = frame;
        const auto first = std::find_if(frame.actions.begin(), frame.actions.end(),
                                        [&](const PlayAction& a) { return a.id == action.id; });
        // Only the actions listed before this one count, so tokens stand where they were when it
        // began. If its id is not in the frame, all actions are applied.
        before.actions.assign(frame.actions.begin(), first);
        positions = PlayFrameAdvance::spotsAfter(before);
    }
    CourtPoint endPoint = action.path.points.back();
    if (targetsReceiver(kind)) {
        const double radius = end == StrokeEnd::line ? targetRadius : markerTargetRadius;
        if (const PlayToken* r = receiver(endPoint, positions, document, *actor, radius)) {
            out.targetId = r->id;
            // The dereference holds because receiver skips tokens that have no entry in this same
            // map.
            endPoint = *find(positions, r->id);
        }
    } else if (kind == PlayActionKind::shot) {
        endPoint = document.spec().rim();
    }
    out.path = CurveFit::refit(action.path.points, action.path.curved, document.courtRect(), action.path.points.front(),
                               endPoint);
    return out;
}

} // namespace PlayActionInference

namespace PlayTiming {

std::optional<TimedInference> timedInference(const std::vector<CourtPoint>& stroke, const std::string& tokenId,
                                             const PlayFrame& frame, const PlayDocument& document, double from,
                                             double to) {
    // Negative starts become 0, and below the end is raised to at least the start, so the duration
    // end - t is never negative.
    const double t = std::max(from, 0.0);
    if (!PlayStepTimeline(frame).finishTime(tokenId, t).second) return std::nullopt;
    const double end = std::max(t, to);
    const auto inference = PlayActionInference::infer(stroke, frame, document, std::nullopt, tokenId, t, end,
                                                      PlayActionInference::StrokeEnd::marker);
    if (!inference) return std::nullopt;
    // The action goes into a copy of the frame under a fresh id so the timeline can look it up and
    // limit its timing. The id and the copy are dropped; only the inference, start and duration
    // are returned.
    PlayFrame withAction = frame;
    PlayAction action{newUuidString(), inference->kind, inference->actorId, inference->targetId, inference->path,
                      std::nullopt, std::nullopt, std::nullopt};
    withAction.actions.push_back(action);
    const auto [start, duration] = PlayStepTimeline(std::move(withAction)).clampedTiming(action.id, t, end - t);
    return TimedInference{*inference, start, duration};
}

} // namespace PlayTiming

PlayStroke PlayStroke::cleaned(const std::vector<CourtPoint>& points, const std::optional<std::string>& colorHex,
                               const PlayDocument& document) {
    // The last field records which way was taken: true for a cleaned line, false for a stroke that
    // cleanLine turned down and that is merely simplified.
    if (auto clean = CurveFit::cleanLine(points, document.courtRect()))
        return {newUuidString(), std::move(*clean), colorHex, defaultWidthFeet, true};
    return {newUuidString(), PlayPathMath::simplify(points, simplifyTolerance), colorHex, defaultWidthFeet, false};
}

// ---- Eraser ----

namespace PlayErase {

// Both ends are included, and equal ends give the same point twice. For a distance of 1 and a step
// of 0.3, ceil(3.33) = 4 gives five points 0.25 apart. The step must be above zero.
std::vector<CourtPoint> samples(CourtPoint a, CourtPoint b, double step) {
    const int k = std::max(1, static_cast<int>(std::ceil(dist(a, b) / step)));
    std::vector<CourtPoint> out;
    out.reserve(static_cast<size_t>(k) + 1);
    for (int j = 0; j <= k; ++j) out.push_back(a + (static_cast<double>(j) / k) * (b - a));
    return out;
}

PlayErasure erasure(const PlayFrame& frame, CourtPoint a, CourtPoint b, double rho) {
    // Half the eraser's radius between samples keeps a fast drag from jumping over a line; the
    // floor of 0.1 keeps the step positive when rho is 0.
    const auto points = samples(a, b, std::max(0.5 * rho, 0.1));
    auto hits = [&](const std::vector<CourtPoint>& line, double reach) {
        const auto geo = toGeo(line);
        return std::any_of(points.begin(), points.end(),
                           [&](CourtPoint p) { return PathGeometry::distance(p, geo) <= reach; });
    };
    PlayErasure out;
    for (const auto& action : frame.actions) {
        std::vector<CourtPoint> line = action.path.points;
        // The displayed shape is tested, since that is what the user sees, and not the stored
        // points.
        if (line.size() >= 2) line = action.path.displayPath().points;
        // For a shot the stored end is added after the displayed path, so the stretch up to it can
        // be hit too.
        if (action.kind == PlayActionKind::shot && !action.path.points.empty()) line.push_back(action.path.points.back());
        if (hits(line, rho)) out.actions.insert(action.id);
    }
    for (const auto& stroke : frame.freehand)
        if (hits(stroke.points, 0.5 * stroke.widthFeet + rho)) out.strokes.insert(stroke.id);
    return out;
}

PlayFrame apply(const PlayErasure& erasure, const PlayFrame& frame) {
    PlayFrame out = frame;
    std::erase_if(out.actions, [&](const PlayAction& a) { return erasure.actions.contains(a.id); });
    std::erase_if(out.freehand, [&](const PlayStroke& s) { return erasure.strokes.contains(s.id); });
    return out;
}

} // namespace PlayErase

// ---- Recent lines ----

namespace PlayRecentLines {

std::set<std::string> recentActionIds(const PlayFrame& frame, int64_t n) {
    const size_t total = frame.actions.size();
    // A negative n takes none and an n above the total takes all, so total - take cannot wrap
    // around.
    const size_t take = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(total)));
    std::set<std::string> out;
    for (size_t i = total - take; i < total; ++i) out.insert(frame.actions[i].id);
    return out;
}

// Actions that have not started are left out of the map, running ones are at 1, and finished ones
// stay at 1 until n later ones have started, then fade. Those that have faded fully are left out
// again.
std::map<std::string, double> opacities(const PlayStepTimeline& timeline, int64_t n, double t, double fadeLength) {
    // Position in the frame's list by id; with a repeated id the first position counts.
    std::map<std::string, size_t> order;
    for (size_t i = 0; i < timeline.frame.actions.size(); ++i) order.emplace(timeline.frame.actions[i].id, i);

    std::map<std::string, double> out;
    for (const auto& [id, span] : timeline.intervals) {
        if (t < span.start) continue;
        if (t < span.end) {
            out[id] = 1;
            continue;
        }
        if (n < 1) continue;
        std::vector<double> laterStarts;
        for (const auto& [otherId, other] : timeline.intervals) {
            if (otherId == id) continue;
            // Later means ending later; for equal ends, the place in the frame's list decides.
            if (other.end > span.end || (other.end == span.end && order[otherId] > order[id]))
                laterStarts.push_back(other.start);
        }
        if (static_cast<int64_t>(laterStarts.size()) < n) {
            out[id] = 1;
            continue;
        }
        std::sort(laterStarts.begin(), laterStarts.end());
        // The fade begins at the n-th start among the later actions, but not before this one has
        // ended, as they may overlap. With n = 1, an end at 2, a later start at 3 and a fade of
        // 0.5, the opacity at 3.25 is 1 - 0.25 / 0.5 = 0.5.
        const double m = std::max(span.end, laterStarts[static_cast<size_t>(n - 1)]);
        const double opacity = t < m ? 1 : 1 - (t - m) / std::max(1e-4, fadeLength);
        if (opacity > 0) out[id] = opacity;
    }
    return out;
}

} // namespace PlayRecentLines
} // namespace vantorel
