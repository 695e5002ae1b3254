#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engines/playback/FootageVideo.h"
#include "records/AngleLengths.h"
#include "records/MomentSpan.h"

namespace vantorel {

struct GameFootageCheck {
    // A sequenced game's parts add up; otherwise the longest angle is the footage.
    static int64_t footageLengthMs(const std::vector<FootageVideo>& videos);
    static std::optional<AngleLengthMismatch> angleMismatch(const std::vector<FootageVideo>& videos);
    // Lengths that differ, then moments that start at or after the end of the footage.
    static std::vector<std::string> problems(const std::vector<FootageVideo>& videos,
                                             const std::vector<MomentSpan>& moments, const std::string& locale);
};

// The ordered files of a game's footage: its sequenced parts, or its first video alone.
struct FootageTimeline {
    std::vector<std::filesystem::path> parts;
    bool operator==(const FootageTimeline&) const = default;

    static std::optional<FootageTimeline> make(const std::vector<FootageVideo>& videos,
                                               const std::function<std::filesystem::path(const FootageVideo&)>& url);
};

struct FootageSpanRule {
    // Start to end clamped to a known length (> 0); none when the start is not before it. Never
    // runs backwards.
    static std::optional<std::pair<int64_t, int64_t>> clamped(int64_t start, int64_t end, int64_t length);
};

} // namespace vantorel
