#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The few fields of a game's video row that playback needs. Stands in for the database's video
// record until that lands; the manager only ever receives these through a GameVideoSource.
struct FootageVideo {
    std::string videoId;
    std::string filePath; // as stored: relative to the project bundle, or absolute
    std::string cameraAngle;
    int64_t durationMs = 0; // zero or below when no length was recorded
    double frameRate = 0;
    int width = 0;
    int height = 0;
    std::optional<int64_t> sequenceOrder; // only on the parts of a game recorded in several files
};

// A game's video rows in sequence order, then import order; empty when there are none or the
// read fails.
using GameVideoSource = std::function<std::vector<FootageVideo>(const std::string& gameId)>;

} // namespace vantorel
