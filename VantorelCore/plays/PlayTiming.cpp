/*
 * Works out when each action of a frame happens and answers where tokens and ball are at a given
 * time. The constructor of PlayStepTimeline does the scheduling: it follows the ball through the
 * frame, derives what each action must wait for, then places the actions one by one. The queries
 * afterwards only read the stored intervals, routes and ball walk, so changing the frame later
 * does not update them. PlayTimeline lays these schedules end to end for a whole play.
 */
#include "plays/PlayTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "plays/PlayFrameAdvance.h"

namespace vantorel {

namespace {

constexpr double kStandOffShare = 0.45;
constexpr double kFinishLead = 0.05;

bool isTransfer(PlayActionKind kind) { return kind == PlayActionKind::pass || kind == PlayActionKind::handoff; }

// What an action waits for before it may start.
struct Needs {
    // Indices into the frame's actions; their latest end is the earliest this action may start.
    std::vector<size_t> prerequisites;
    // Set on the first ball action of a possession that began with the frame.
    bool holdsFromStart = false;
    // The transfer that gave the actor the ball, set only on the first ball action after it, so
    // the catch pause is applied once.
    std::optional<size_t> catchOf;
};

// Collects two kinds of waiting: for the same actor's previous action in the list, and for the
// transfer that brings the actor the ball. The second may point to an action listed later, which
// is why the scheduler cannot simply go down the list.
std::vector<Needs> dependencies(const PlayFrame& frame, const std::vector<size_t>& chain) {
    const auto& actions = frame.actions;
    std::vector<Needs> needs(actions.size());
    std::unordered_map<std::string, size_t> previous;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (!actions[i].actorId) continue;
        const auto it = previous.find(*actions[i].actorId);
        if (it != previous.end()) needs[i].prerequisites.push_back(it->second);
        previous[*actions[i].actorId] = i;
    }

    const auto startHolder = PlayFrameAdvance::startCarrier(frame);
    std::set<std::string> keys;
    for (size_t c = 0; c < actions.size(); ++c) {
        const PlayAction& action = actions[c];
        if (!action.actorId || !PlayActionKinds::usesBall(action.kind)) continue;
        const std::string& actor = *action.actorId;
        // Counts the actor's links in the ball chain that are listed before this action, which
        // tells which of their possessions it belongs to.
        int64_t n = 0;
        std::vector<size_t> receptions;
        for (size_t index : chain) {
            const PlayAction& link = actions[index];
            if (index < c && link.actorId && *link.actorId == actor) ++n;
            if (link.targetId && *link.targetId == actor && PlayActionKinds::passesBall(link.kind))
                receptions.push_back(index);
        }
        // The opening holder's first possession has no reception, hence the shift by one. If A
        // passes, gets the ball back and shoots, the pass has n = 0 and e = -1, while the shot has
        // n = 1 and e = 0, the return pass.
        const int64_t e = startHolder && *startHolder == actor ? n - 1 : n;
        // Actor and possession form the key, so a second ball action in the same possession finds
        // it taken and gets no pause.
        const bool isNew = keys.insert(actor + "#" + std::to_string(e)).second;
        if (e < 0) {
            if (isNew) needs[c].holdsFromStart = true;
        } else if (!receptions.empty()) {
            // Past the last reception, the action still waits for that last one, but the check
            // below leaves catchOf unset.
            const size_t q = receptions[std::min(static_cast<size_t>(e), receptions.size() - 1)];
            needs[c].prerequisites.push_back(q);
            if (static_cast<size_t>(e) < receptions.size() && isNew) needs[c].catchOf = q;
        }
    }
    return needs;
}

} // namespace

namespace PlayTiming {

double speed(PlayActionKind kind) {
    switch (kind) {
    case PlayActionKind::cut: return cutSpeed;
    case PlayActionKind::pass: return passSpeed;
    case PlayActionKind::dribble: return dribbleSpeed;
    case PlayActionKind::screen: return screenSpeed;
    case PlayActionKind::handoff: return handoffSpeed;
    case PlayActionKind::shot: return shotSpeed;
    }
    return cutSpeed;
}

// Passes, shots and untargeted actions cover the full route; others stop short of the token they
// aim at. The share is taken of the length through the path's points, not of the rendered curve: a
// 4 ft path loses at most 1.8 ft. A null route counts as zero feet.
double travel(const PlayAction& action, const RenderedRoute* route) {
    const double total = route ? route->totalLength() : 0;
    if (action.kind == PlayActionKind::pass || action.kind == PlayActionKind::shot || !action.targetId) return total;
    const double pathLength = action.path.length();
    if (pathLength > 0 && action.path.points.size() >= 2)
        return std::max(total - std::min(kStandOffShare * pathLength, PlayFrameAdvance::standOffLimit), 0.0);
    return std::max(total, 0.0);
}

// Follows the ball from the opening holder, taking the holder's first unused transfer or shot each
// time. The result is in ball order, not list order: if B's pass to C is listed before A's pass to
// B and A starts, the chain is 1, 0. Without an opening holder it is empty.
std::vector<size_t> ballChain(const PlayFrame& frame) {
    std::vector<size_t> chain;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < frame.actions.size(); ++i) {
        const auto kind = frame.actions[i].kind;
        if (isTransfer(kind) || kind == PlayActionKind::shot) candidates.push_back(i);
    }
    auto holder = PlayFrameAdvance::startCarrier(frame);
    if (!holder) return chain;
    while (true) {
        const auto it = std::find_if(candidates.begin(), candidates.end(), [&](size_t i) {
            return frame.actions[i].actorId && *frame.actions[i].actorId == *holder;
        });
        if (it == candidates.end()) break;
        const size_t index = *it;
        // Each action is used once, which also guarantees that the loop ends even when players
        // pass back and forth.
        candidates.erase(it);
        chain.push_back(index);
        const PlayAction& action = frame.actions[index];
        if (action.kind == PlayActionKind::shot) break;
        // A transfer with no target leaves the ball with its actor, whose next candidate can then
        // follow.
        if (action.targetId) holder = action.targetId;
    }
    return chain;
}

double eased(const PlayInterval& interval, double t) {
    const double span = interval.end - interval.start;
    // Written as a negation so that a NaN span also counts as finished and never reaches the
    // division.
    if (!(span > 0)) return 1;
    const double u = std::clamp((t - interval.start) / span, 0.0, 1.0);
    // A quarter of the way through the time gives (3 - 0.5) · 0.0625, about 0.16 of the distance.
    return (3 - 2 * u) * u * u;
}

// This and the three functions below each build the entire schedule to return one part, so keep a
// PlayStepTimeline when several answers are needed.
std::unordered_map<std::string, PlayInterval> intervals(const PlayFrame& frame) {
    return PlayStepTimeline(frame).intervals;
}

double duration(const PlayFrame& frame) { return PlayStepTimeline(frame).duration; }

BallWalk ballWalk(const PlayFrame& frame) { return PlayStepTimeline(frame).walk; }

std::pair<double, double> clampedTiming(const std::string& actionId, double start, double duration,
                                        const PlayFrame& frame) {
    return PlayStepTimeline(frame).clampedTiming(actionId, start, duration);
}

} // namespace PlayTiming

// Each round places exactly one action, so as many rounds as actions place them all. The maps are
// keyed by id and keep the last entry written for a repeated id, while the local vectors keep one
// per action.
PlayStepTimeline::PlayStepTimeline(PlayFrame source) : frame(std::move(source)) {
    const auto& actions = frame.actions;
    const size_t count = actions.size();
    std::vector<RenderedRoute> ownRoutes;
    ownRoutes.reserve(count);
    for (const auto& action : actions) {
        ownRoutes.push_back(action.path.route());
        routes[action.id] = ownRoutes.back();
    }
    const std::vector<size_t> chain = PlayTiming::ballChain(frame);
    const std::vector<Needs> needs = dependencies(frame, chain);

    // Scheduling works on indices, so that two actions sharing an id are still both timed.
    std::vector<std::optional<PlayInterval>> scheduled(count);
    std::vector<bool> done(count, false);
    for (size_t round = 0; round < count; ++round) {
        std::optional<size_t> firstReady, firstRemaining, pick;
        for (size_t i = 0; i < count && !pick; ++i) {
            if (done[i]) continue;
            if (!firstRemaining) firstRemaining = i;
            const bool ready = std::all_of(needs[i].prerequisites.begin(), needs[i].prerequisites.end(),
                                           [&](size_t p) { return done[p]; });
            if (!ready) continue;
            if (!firstReady) firstReady = i;
            // An untimed action waits its turn in the list; one with explicit timing may be placed
            // as soon as its prerequisites are done.
            const bool inOrder = std::all_of(done.begin(), done.begin() + static_cast<std::ptrdiff_t>(i),
                                             [](bool d) { return d; });
            if (actions[i].timing || inOrder) pick = i;
        }
        // Nothing is picked when an early action waits for a later untimed one, such as a shot
        // listed before the pass that feeds it; the first ready action then goes ahead. If
        // prerequisites form a circle, none is ready and the first remaining one is forced.
        const size_t i = pick ? *pick : firstReady ? *firstReady : *firstRemaining;
        const PlayAction& action = actions[i];

        double prerequisitesEnd = 0;
        for (size_t p : needs[i].prerequisites)
            if (scheduled[p]) prerequisitesEnd = std::max(prerequisitesEnd, scheduled[p]->end);
        double start;
        if (action.timing) {
            // Explicit timing skips the list order and the catch pause, but not the prerequisites.
            start = std::max(prerequisitesEnd, action.timing->startSeconds);
        } else {
            // Only actions listed before this one count; a later one that was placed early delays
            // it only as a prerequisite.
            double afterEarlier = 0;
            for (size_t k = 0; k < i; ++k)
                if (scheduled[k]) afterEarlier = std::max(afterEarlier, scheduled[k]->end);
            double ballPause = 0;
            // A catch ending at 1.0 s lets the next ball action start at 1.3 s at the soonest.
            if (needs[i].catchOf && scheduled[*needs[i].catchOf])
                ballPause = scheduled[*needs[i].catchOf]->end + PlayTiming::catchPause;
            else if (needs[i].holdsFromStart)
                ballPause = PlayTiming::catchPause;
            start = std::max(prerequisitesEnd, std::max(afterEarlier, ballPause));
        }
        // An untargeted cut over 28 ft takes 28 / 14 = 2 s; over 4 ft it would take 0.29 s and is
        // raised to 0.4 below.
        double length = action.timing ? action.timing->durationSeconds
                                      : PlayTiming::travel(action, &ownRoutes[i]) / PlayTiming::speed(action.kind);
        if (!(length >= PlayTiming::minimumDuration)) length = PlayTiming::minimumDuration; // also NaN
        scheduled[i] = PlayInterval{start, start + length};
        done[i] = true;
        intervals[action.id] = *scheduled[i];
        // Holds the prerequisites' end alone, without list order or pause, as the lower limit
        // clampedTiming applies to a requested start.
        earliest[action.id] = prerequisitesEnd;
        duration = std::max(duration, start + length);
    }

    for (size_t index : chain)
        if (scheduled[index]) walk.flights.emplace_back(actions[index], *scheduled[index]);
    if (chain.empty()) {
        walk.holder = PlayFrameAdvance::startCarrier(frame);
    } else if (actions[chain.back()].kind == PlayActionKind::shot) {
        walk.shot = true;
    } else {
        const PlayAction& last = actions[chain.back()];
        // With no target on the last transfer, its actor still has the ball.
        walk.holder = last.targetId ? last.targetId : last.actorId;
    }
}

// Null for an unknown id; otherwise the pointer belongs to the map and lives no longer than the
// timeline.
const PlayInterval* PlayStepTimeline::interval(const std::string& actionId) const {
    const auto it = intervals.find(actionId);
    return it == intervals.end() ? nullptr : &it->second;
}

const RenderedRoute* PlayStepTimeline::route(const std::string& actionId) const {
    const auto it = routes.find(actionId);
    return it == routes.end() ? nullptr : &it->second;
}

// Replays the token's moving actions in list order, carrying the end of each finished one forward.
// The first that has not started yet ends the search, so between two moves the token rests where
// the former left it.
std::optional<CourtPoint> PlayStepTimeline::position(const std::string& tokenId, double t) const {
    std::optional<CourtPoint> pos = frame.spot(tokenId);
    for (const auto& action : frame.actions) {
        if (!action.actorId || *action.actorId != tokenId || !PlayFrameAdvance::moves(action)) continue;
        const PlayInterval* span = interval(action.id);
        const RenderedRoute* r = route(action.id);
        if (!span || span->start > t || !r) return pos;
        const double progress = PlayTiming::eased(*span, t);
        if (span->end - span->start > 0 && progress < 1)
            return PlayPathMath::point(*r, progress * PlayTiming::travel(action, r));
        // A finished move takes its resting place from PlayTokenMove rather than from the route.
        pos = PlayTokenMove::endPoint(action);
    }
    return pos;
}

std::map<std::string, CourtPoint> PlayStepTimeline::positions(double t) const {
    std::map<std::string, CourtPoint> out = frame.spots;
    std::set<std::string> actors;
    for (const auto& action : frame.actions)
        if (action.actorId) actors.insert(*action.actorId);
    for (const auto& actor : actors) {
        if (auto p = position(actor, t)) out[actor] = *p;
        else out.erase(actor);
    }
    return out;
}

// Gives nothing before the action starts. Distance is eased along the travel, so a targeted cut
// ends at its stand-off and not at the full route length.
std::optional<std::pair<double, bool>> PlayStepTimeline::progress(const std::string& actionId, double t) const {
    const PlayInterval* span = interval(actionId);
    const RenderedRoute* r = route(actionId);
    if (!span || span->start > t || !r) return std::nullopt;
    const auto action = std::find_if(frame.actions.begin(), frame.actions.end(),
                                     [&](const PlayAction& a) { return a.id == actionId; });
    if (action == frame.actions.end()) return std::nullopt;
    const double e = span->end - span->start > 0 ? PlayTiming::eased(*span, t) : 1;
    const double distance = PlayTiming::travel(*action, r);
    return std::pair{e >= 1 ? distance : e * distance, e >= 1};
}

// In flight there is a point but no holder; when held, the holder's position at that time is the
// ball's point, so it moves with the token.
std::pair<std::optional<std::string>, std::optional<CourtPoint>> PlayStepTimeline::ball(double t,
                                                                                        CourtPoint rim) const {
    std::optional<std::string> holder = PlayFrameAdvance::startCarrier(frame);
    std::optional<CourtPoint> point = holder ? std::nullopt : frame.ballSpot;
    for (const auto& [action, span] : walk.flights) {
        // Flights are in ball order, so the first one still to come leaves the holder set by those
        // before it.
        if (span.start > t) break;
        const RenderedRoute* r = route(action.id);
        // The ball covers the whole route, even for a handoff, whose actor stops short.
        if (t < span.end && r) return {std::nullopt, PlayPathMath::point(*r, PlayTiming::eased(span, t) * r->totalLength())};
        if (action.kind == PlayActionKind::shot) {
            holder.reset();
            point = rim;
        } else if (action.targetId) {
            holder = action.targetId;
        }
    }
    if (holder) point = position(*holder, t);
    return {holder, point};
}

// Takes the latest end rather than the last listed action. An end at 2.0 s gives 1.95; a token
// with no actions gives -0.05 and so counts as finished from time zero.
std::pair<double, bool> PlayStepTimeline::finishTime(const std::string& tokenId, double t) const {
    std::optional<double> latest;
    for (const auto& action : frame.actions)
        if (action.actorId && *action.actorId == tokenId)
            if (const PlayInterval* span = interval(action.id)) latest = std::max(latest.value_or(span->end), span->end);
    const double finish = latest.value_or(0) - kFinishLead;
    return {finish, finish <= t};
}

// Fits a requested start and duration between the action's prerequisites and the same actor's next
// action. An unknown id has a lower limit of 0.
std::pair<double, double> PlayStepTimeline::clampedTiming(const std::string& actionId, double s, double d) const {
    const auto earliestIt = earliest.find(actionId);
    const double e = earliestIt == earliest.end() ? 0 : earliestIt->second;
    double start = std::max(s, e);
    double length = std::max(d, PlayTiming::minimumDuration);
    if (std::isnan(d)) length = PlayTiming::minimumDuration;

    const auto& actions = frame.actions;
    const auto it = std::find_if(actions.begin(), actions.end(), [&](const PlayAction& a) { return a.id == actionId; });
    if (it != actions.end() && it->actorId) {
        const auto next = std::find_if(it + 1, actions.end(), [&](const PlayAction& a) {
            return a.actorId && *a.actorId == *it->actorId;
        });
        // Only an explicitly timed successor sets an upper limit.
        if (next != actions.end() && next->timing)
            if (const PlayInterval* span = interval(next->id)) {
                const double N = span->start;
                // With e = 1, N = 3, s = 2.8 and d = 1, the cap is 2.6, giving a start of 2.6 and
                // a length of 0.4. The max keeps the cap from falling below e, as std::clamp
                // requires; when the gap is under 0.4 s, the minimum length wins and runs past N.
                const double cap = std::max(e, N - PlayTiming::minimumDuration);
                start = std::clamp(s, e, cap);
                length = std::max(std::min(std::max(d, PlayTiming::minimumDuration), N - start),
                                  PlayTiming::minimumDuration);
            }
    }
    // Turns an infinite start into the largest finite value.
    start = std::min(start, std::numeric_limits<double>::max());
    return {start, length};
}

PlayTimeline::PlayTimeline(const PlayDocument& document) {
    steps.reserve(document.frames.size());
    for (const auto& frame : document.frames) {
        // Recorded before the frame's own duration is added, so each start is the sum of the
        // earlier frames.
        starts.push_back(duration);
        steps.emplace_back(frame);
        duration += steps.back().duration;
    }
}

// A boundary belongs to the later step: with durations 2 and 3, time 2 gives step 1 at 0. Times
// past the end stay in the last step, so 7 gives step 1 at 5, and negative times stay negative in
// step 0.
std::pair<size_t, double> PlayTimeline::locate(double t) const {
    if (steps.empty()) return {0, 0};
    size_t index = 0;
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] <= t) index = i;
    if (t < starts.front()) return {0, t - starts.front()};
    return {index, t - starts[index]};
}

} // namespace vantorel
