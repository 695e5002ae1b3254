#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "records/VoiceNote.h"

namespace vantorel {

// How a clip's picture plays under its voice note: stretches of the clip and frames held while the
// voice runs on, with the offsets that place the recording on that programme. Clip time counts
// from the clip's current start; presentation time from the moment the picture starts, holds
// included; voice time is the position in the recording. All in milliseconds.
struct ClipPresentation {
    struct Play {
        int64_t fromMs = 0;
        int64_t toMs = 0;
        bool operator==(const Play&) const = default;
    };
    struct Hold {
        int64_t atMs = 0;
        int64_t durMs = 0;
        bool operator==(const Hold&) const = default;
    };
    using Segment = std::variant<Play, Hold>;

    // A clip time this far past a hold's frame still counts as standing on it.
    static constexpr int64_t holdSnapMs = 50;

    std::vector<Segment> segments;
    int64_t clipMs = 0;
    int64_t voiceSkipMs = 0;  // voice time heard at presentation time 0
    int64_t voiceDelayMs = 0; // presentation time at which voice time 0 is heard

    ClipPresentation() = default;
    // `fromMs` is the clip's current start in recorded clip time (current start minus the note's
    // `fromMs`, 0 when the note has none). Holds come in any order; stored notes may carry any
    // numbers, so every sum saturates instead of wrapping.
    ClipPresentation(int64_t clipMs, const std::vector<VoiceNoteHold>& holds, int64_t voiceDurationMs,
                     int64_t fromMs);

    static int64_t durationOf(const Segment& segment);
    int64_t durationMs() const;
    int64_t voiceMs(int64_t presentationMs) const;
    // The clip time moved back onto a hold it has passed by at most `holdSnapMs`.
    int64_t snappedToHold(int64_t clipTimeMs) const;
    // When the picture first shows the clip time; a hold at that very time is not yet counted.
    int64_t presentationMs(int64_t clipTimeMs) const;
    // For every hold at or after the clip time: its frame and the presentation time it ends.
    std::vector<std::pair<int64_t, int64_t>> holdsAhead(int64_t clipTimeMs) const;

    bool operator==(const ClipPresentation&) const = default;
};

} // namespace vantorel
