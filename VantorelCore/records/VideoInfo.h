#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// One video of a game as the analysis stores it: its file, its angle and what was probed of it.
struct VideoInfo {
    std::string videoId;
    std::string filePath;
    std::string cameraAngle;
    int64_t durationMs = 0;
    double frameRate = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::optional<int64_t> sequenceOrder; // position in a merged timeline; absent for a camera angle
};

} // namespace vantorel
