/*
 * Lays a clip out as a sequence of plays and holds under its voice note. The constructor first
 * works out the voice's skip or delay, then shifts the holds into clip time and cuts the clip at
 * them, and last adds a hold for voice that outlasts the picture.
 */
#include "records/ClipPresentation.h"

#include <algorithm>
#include <map>

namespace vantorel {

ClipPresentation::ClipPresentation(int64_t clip, const std::vector<VoiceNoteHold>& holds, int64_t voiceDurationMs,
                                   int64_t offsetMs)
    : clipMs(std::max<int64_t>(clip, 0)) {
    voiceDelayMs = offsetMs < 0 ? -offsetMs : 0;
    voiceSkipMs = 0;
    // The voice ran on during holds, so those before the clip's start are skipped too: offset 2000
    // and a 500 ms hold at 1000 give 2500.
    if (offsetMs > 0) {
        voiceSkipMs = offsetMs;
        for (const auto& hold : holds)
            if (hold.durMs > 0 && hold.atMs < offsetMs) voiceSkipMs += hold.durMs;
    }
    // Holds at or after the clip start, in clip time, merged where they share a time.
    std::map<int64_t, int64_t> merged;
    for (const auto& hold : holds) {
        if (hold.durMs <= 0 || hold.atMs < offsetMs) continue;
        // Holds past the clip's end gather at clipMs.
        merged[std::min(hold.atMs - offsetMs, clipMs)] += hold.durMs;
    }
    int64_t at = 0;
    int64_t holdsMs = 0;
    for (const auto& [time, length] : merged) {
        if (time > at) segments.push_back(Play{at, time});
        segments.push_back(Hold{time, length});
        at = std::max(at, time);
        holdsMs += length;
    }
    if (at < clipMs) segments.push_back(Play{at, clipMs});
    // With a 10000 ms clip, one 500 ms hold in it and 2500 of a 14000 ms voice skipped, 1000 ms
    // are left over. They lengthen a hold already at the clip's end, or add one there.
    const int64_t voiceOutlasts = voiceDelayMs + voiceDurationMs - voiceSkipMs - (clipMs + holdsMs);
    if (voiceOutlasts > 0) {
        if (!segments.empty())
            if (auto* last = std::get_if<Hold>(&segments.back()); last && last->atMs == clipMs) {
                last->durMs += voiceOutlasts;
                return;
            }
        segments.push_back(Hold{clipMs, voiceOutlasts});
    }
}

int64_t ClipPresentation::totalMs() const {
    int64_t total = 0;
    for (const auto& segment : segments) {
        if (const auto* play = std::get_if<Play>(&segment)) total += std::max<int64_t>(play->toMs - play->fromMs, 0);
        else total += std::get<Hold>(segment).durMs;
    }
    return total;
}

} // namespace vantorel
