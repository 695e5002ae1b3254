#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "records/VoiceNote.h"

namespace vantorel {

// A finished voice-note take handed to the screen that stores it: the staged recording, the
// holds of the picture and the clip start it was recorded against (so a later trim is made up for).
struct VoiceNoteTakeResult {
    std::filesystem::path staged;
    std::vector<VoiceNoteHold> holds;
    int64_t fromMs = 0;
    bool operator==(const VoiceNoteTakeResult&) const = default;
};

} // namespace vantorel
