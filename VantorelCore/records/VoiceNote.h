#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A stop of the picture while the voice note plays on.
struct VoiceNoteHold {
    int64_t atMs = 0;  // after the recorded clip start (`VoiceNote::fromMs`)
    int64_t durMs = 0; // in milliseconds of the recording
    bool operator==(const VoiceNoteHold&) const = default;
};

// A voice note recorded over a clip: the recording, its holds and the clip start they count from.
struct VoiceNote {
    std::string path; // relative to the project bundle
    std::vector<VoiceNoteHold> holds;
    std::optional<int64_t> fromMs; // absent: counts from the clip's present start

    bool operator==(const VoiceNote&) const = default;

    // The timing text stored beside the path: compact JSON, keys sorted,
    // {"fromMs":1500,"holds":[{"atMs":2000,"durMs":750}]}.
    static std::string timingJSON(const std::vector<VoiceNoteHold>& holds, std::optional<int64_t> fromMs);
    // Reads the object form, else the older bare array of holds; anything else is an empty
    // timing. Never fails.
    static std::pair<std::optional<int64_t>, std::vector<VoiceNoteHold>>
    timing(const std::optional<std::string>& json);
    // A timing read from outside within the bounds of a recording: a `fromMs` more than a year
    // from the clip is dropped, and so is each hold placed that far or lasting past an hour in
    // all. Every reader of a stored timing passes it through here.
    static std::pair<std::optional<int64_t>, std::vector<VoiceNoteHold>> bounded(std::optional<int64_t> fromMs,
                                                                                 std::vector<VoiceNoteHold> holds);
};

void to_json(nlohmann::json& j, const VoiceNoteHold& hold);
void from_json(const nlohmann::json& j, VoiceNoteHold& hold);
void to_json(nlohmann::json& j, const VoiceNote& note);
void from_json(const nlohmann::json& j, VoiceNote& note);

} // namespace vantorel
