#pragma once

#include "records/MediaTime.h"

#include <cstdint>

namespace vantorel {

// The frame clock of the movie frame writer: a fixed rate, and the presentation time of the next
// frame, which after n frames is also the length written. The writer presents each frame at
// nextFrameTime() and only then counts it.
struct MovieFrameClock {
    static constexpr int32_t frameRate = 30;

    int64_t written = 0; // frames appended so far

    MediaTime nextFrameTime() const { return {written, frameRate}; }
    void frameAppended() { ++written; }
};

} // namespace vantorel
