/*
 * Works out which held drawings stop playback, and for how long. A drawing is first reduced to a
 * Candidate with its hold length and moving flag; stop() then tests one clock step against a list
 * of these, and schedule() repeats that test over a whole span, taking out the drawings it has
 * already grouped. Nothing is kept between calls.
 */
#include "engines/annotation/AnnotationHoldCue.h"

#include <algorithm>

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"

namespace vantorel {

// With start 1000 and duration 33.3, `from` is 999, so 999 to 1032 lie on the frame and 1033, 34
// ms on, does not.
bool liesOnFrame(int64_t t, const MeasuredFrame& frame) {
    const double from = static_cast<double>(frame.startMs) - 1;
    const double at = static_cast<double>(t);
    return from <= at && at - from < frame.durationMs;
}

MeasuredFrame measuredFrame(int64_t startMs, std::optional<double> durationMs) {
    return {startMs, durationMs.value_or(PlayerCutoutSource::kDefaultFrameDurationMs)};
}

namespace AnnotationHoldCue {

namespace {

const PlayerMoveAnnotation* moveOnItsCutoutFrame(const Annotation& drawing) {
    if (drawing.kind() != AnnotationKind::playerMove) return nullptr;
    const auto& move = static_cast<const PlayerMoveAnnotation&>(drawing);
    return move.startsOnCutoutFrame() ? &move : nullptr;
}

} // namespace

// A negative stored hold counts as 0 beside a move's run, but is returned as it is for other
// drawings, so callers test for > 0.
int64_t holdDuration(const Annotation& drawing) {
    if (const auto* move = moveOnItsCutoutFrame(drawing)) return move->effectiveRunMs() + std::max<int64_t>(drawing.holdMs, 0);
    return drawing.holdMs;
}

bool hasKeyframes(const Annotation& drawing) { return !drawing.keyframes.empty(); }

bool isMoving(const Annotation& drawing, bool animatingKeyframes) { return hasKeyframes(drawing) && animatingKeyframes; }

bool holds(const Annotation& drawing, bool animatingKeyframes) {
    return holdDuration(drawing) > 0 && !isMoving(drawing, animatingKeyframes);
}

bool pauseIsIgnored(const Annotation& drawing, bool animatingKeyframes) {
    if (drawing.holdMs < 1) return false;
    return !holds(drawing, animatingKeyframes);
}

Candidate::Candidate(const Annotation& drawing, bool animatingKeyframes)
    : id(drawing.id()), startTimeMs(drawing.startTimeMs), holdMs(holdDuration(drawing)),
      isMoving(AnnotationHoldCue::isMoving(drawing, animatingKeyframes)) {
    // Set only for a move that has its cut-out; stop() uses it to keep the move from joining a
    // stop on another frame.
    if (const auto* move = moveOnItsCutoutFrame(drawing); move && move->cutout)
        ownFrame = measuredFrame(move->cutout->frameMs, move->cutout->frameDurationMs);
}

std::optional<Stop> stop(int64_t from, int64_t to, bool isPlaying, const std::vector<Candidate>& candidates) {
    if (!isPlaying || to < from || to - from > kLongestPlaybackStepMs) return std::nullopt;
    const Candidate* earliest = nullptr;
    for (const auto& c : candidates) {
        if (c.holdMs <= 0 || c.isMoving) continue;
        // The step is half open: a start exactly on `to` is left for the step that begins there.
        if (c.startTimeMs < from || c.startTimeMs >= to) continue;
        if (!earliest || c.startTimeMs < earliest->startTimeMs) earliest = &c;
    }
    if (!earliest) return std::nullopt;
    const int64_t f = earliest->startTimeMs;
    Stop result{{}, f, 0};
    for (const auto& c : candidates) {
        if (c.holdMs <= 0 || c.isMoving) continue;
        // Joining ignores `to`: with starts 1000, 1400 and 1800 and a step from 990 to 1010, the
        // stop at 1000 takes 1400 too, but not 1800, which is past 1750.
        if (c.startTimeMs < f || c.startTimeMs > f + kGroupWindowMs) continue;
        if (&c != earliest && c.ownFrame && !liesOnFrame(f, *c.ownFrame)) continue;
        result.ids.insert(c.id);
        result.totalMs = std::max(result.totalMs, c.holdMs);
    }
    return result;
}

std::vector<Stop> schedule(const std::vector<Candidate>& candidates, int64_t fromMs, int64_t toMs) {
    std::vector<Stop> stops;
    std::vector<Candidate> left = candidates;
    int64_t from = fromMs;
    while (from < toMs) {
        // The next frame a holding drawing starts on; the stop search on that frame alone groups it.
        std::optional<int64_t> next;
        for (const auto& c : left)
            if (c.holdMs > 0 && !c.isMoving && c.startTimeMs >= from && c.startTimeMs < toMs &&
                (!next || c.startTimeMs < *next))
                next = c.startTimeMs;
        if (!next) break;
        auto found = stop(*next, *next + 1, true, left);
        if (!found) break;
        // The earliest drawing is in its own stop, so each round removes at least one and the loop
        // ends.
        std::erase_if(left, [&](const Candidate& c) { return found->ids.contains(c.id); });
        // Not moved past the stop, so a move refused for its own frame still gets a stop, even at
        // the same ms.
        from = found->atMs;
        stops.push_back(std::move(*found));
    }
    return stops;
}

} // namespace AnnotationHoldCue

} // namespace vantorel
