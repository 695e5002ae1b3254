#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/annotation/VideoFrameTiming.h"

namespace vantorel {

class Annotation;

// Whether whole-ms time `t` lies on `frame`: from 1 ms before its start for its duration.
bool liesOnFrame(int64_t t, const MeasuredFrame& frame);
// A frame of the given start and duration, 1000/30 ms when the duration is unknown.
MeasuredFrame measuredFrame(int64_t startMs, std::optional<double> durationMs);

// One rendered moment inside a stop of the export burn-in.
struct StopPhase {
    std::set<std::string> ids;
    double elapsedMs = 0;
    double progress = 0;
    bool operator==(const StopPhase&) const = default;
};

// The rules of drawing holds: how long a drawing holds, whether its hold applies, and which
// drawings one step of the playback clock crosses and holds together. Stateless; any thread.
namespace AnnotationHoldCue {

static constexpr int64_t kLongestPlaybackStepMs = 1000; // longer steps are seeks, never stops
static constexpr int64_t kGroupWindowMs = 750;          // later starts held with the first

struct Candidate {
    std::string id;
    int64_t startTimeMs = 0;
    int64_t holdMs = 0; // the hold length, not the stored field
    bool isMoving = false;
    std::optional<MeasuredFrame> ownFrame; // a move starting on its cut-out frame: that frame
    Candidate() = default;
    Candidate(const Annotation& drawing, bool animatingKeyframes);
    bool operator==(const Candidate&) const = default;
};

struct Stop {
    std::set<std::string> ids;
    int64_t atMs = 0;
    int64_t totalMs = 0;
    bool operator==(const Stop&) const = default;
};

// The stored hold, or for a move starting on its cut-out frame its run plus its hold.
int64_t holdDuration(const Annotation& drawing);
bool hasKeyframes(const Annotation& drawing);
bool isMoving(const Annotation& drawing, bool animatingKeyframes);
bool holds(const Annotation& drawing, bool animatingKeyframes);
// The user asked for a hold that does not apply (the drawing animates by keyframes).
bool pauseIsIgnored(const Annotation& drawing, bool animatingKeyframes);
std::optional<Stop> stop(int64_t from, int64_t to, bool isPlaying, const std::vector<Candidate>& candidates);
// The stops of playing straight through from `fromMs` to `toMs` (end excluded): each holding
// drawing that starts in that span stops once, with the drawings that join it, in the order of
// their frames. Playback on the screens and the movie export both follow it.
std::vector<Stop> schedule(const std::vector<Candidate>& candidates, int64_t fromMs, int64_t toMs);

} // namespace AnnotationHoldCue

} // namespace vantorel
