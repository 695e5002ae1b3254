#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "records/VoiceNote.h"

namespace vantorel {

// How a clip plays under its voice note: the pieces it plays and the pauses the voice holds it
// for, in clip milliseconds, and where the voice starts against the picture.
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

    std::vector<Segment> segments;
    int64_t clipMs = 0;
    int64_t voiceSkipMs = 0;  // voice skipped at its start (the clip starts after the note did)
    int64_t voiceDelayMs = 0; // picture shown before the voice starts (the clip starts before it)

    ClipPresentation() = default;
    // `offsetMs`: the clip's start minus the time the note was recorded from (0 when unknown).
    ClipPresentation(int64_t clipMs, const std::vector<VoiceNoteHold>& holds, int64_t voiceDurationMs, int64_t offsetMs);

    // Output length: every play and every hold.
    int64_t totalMs() const;

    bool operator==(const ClipPresentation&) const = default;
};

} // namespace vantorel
