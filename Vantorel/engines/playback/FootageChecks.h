#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engines/playback/FootageVideo.h"

namespace vantorel {

// Camera angles of one game whose lengths differ by more than a tenth of the longest (at least
// two minutes) were probably not filmed together.
struct AngleLengthMismatch {
    int64_t shortestMs = 0;
    int64_t longestMs = 0;
    int64_t allowedMs = 0;
    bool operator==(const AngleLengthMismatch&) const = default;

    std::string lengthsDifferText(const std::string& locale) const;
    std::string advice(const std::string& locale) const;
};

struct AngleLengths {
    static constexpr int64_t kMinimumAllowedMs = 120'000;
    static constexpr double kAllowedFraction = 0.1;

    static int64_t allowedMs(int64_t longestMs);
    static std::optional<AngleLengthMismatch> mismatch(const std::vector<int64_t>& lengthsMs);
};

struct MomentSpan {
    int64_t startMs = 0;
    int64_t endMs = 0;
};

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

struct FootageSpan {
    // Start to end clamped to a known length (> 0); none when the start is not before it. Never
    // runs backwards.
    static std::optional<std::pair<int64_t, int64_t>> clamped(int64_t start, int64_t end, int64_t length);
};

} // namespace vantorel
