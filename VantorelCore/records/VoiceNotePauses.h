#pragma once

#include "records/VoiceNote.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel {

// The holds of the picture collected while a voice note is recorded.
struct VoiceNotePauses {
    std::vector<VoiceNoteHold> holds;
    std::optional<int64_t> openAtMs; // clip time where the open hold began
    double openSince = 0;            // recording time (seconds) where it began

    bool isOpen() const { return openAtMs.has_value(); }
    // Starts a hold; a hold already open keeps its start.
    void open(int64_t atMs, double since);
    // Ends the open hold; one that lasted no whole millisecond is dropped.
    void close(double now);

    bool operator==(const VoiceNotePauses&) const = default;
};

// The recorder's meter, and whether the take heard anything at all.
struct VoiceNoteLevels {
    static constexpr float soundThresholdDb = -100.0f;
    static constexpr float floorDb = -50.0f;

    double now = 0;          // 0 … 1
    bool heardSound = false; // never goes back to false

    void hear(float peakDb, float averageDb);

    bool operator==(const VoiceNoteLevels&) const = default;
};

} // namespace vantorel
