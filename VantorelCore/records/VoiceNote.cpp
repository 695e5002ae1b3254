#include "records/VoiceNote.h"

#include "records/JsonNumbers.h"
#include "support/JsonReading.h"

#include <tuple>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {
constexpr const char* kEmptyTiming = R"({"holds":[]})";

// Timings come from other machines and packages. A recording lasts two minutes at most, so its
// holds together last no longer than it; clip times stay within a year of footage. Past these
// generous bounds a value is dropped, so no sum built from them comes near the 64-bit limits.
constexpr int64_t kVoiceNoteHoldsBoundMs = 60LL * 60 * 1000;
constexpr int64_t kVoiceNoteTimeBoundMs = 366LL * 24 * 60 * 60 * 1000;

bool withinVoiceNoteTime(int64_t ms) { return ms >= -kVoiceNoteTimeBoundMs && ms <= kVoiceNoteTimeBoundMs; }

} // namespace

std::pair<std::optional<int64_t>, std::vector<VoiceNoteHold>> VoiceNote::bounded(std::optional<int64_t> fromMs,
                                                                               std::vector<VoiceNoteHold> holds) {
    if (fromMs && !withinVoiceNoteTime(*fromMs)) fromMs.reset();
    int64_t total = 0;
    std::erase_if(holds, [&](const VoiceNoteHold& hold) {
        if (!withinVoiceNoteTime(hold.atMs) || hold.durMs < 0 || hold.durMs > kVoiceNoteHoldsBoundMs - total) return true;
        total += hold.durMs;
        return false;
    });
    return {fromMs, std::move(holds)};
}

void to_json(nlohmann::json& j, const VoiceNoteHold& hold) { j = {{"atMs", hold.atMs}, {"durMs", hold.durMs}}; }

void from_json(const nlohmann::json& j, VoiceNoteHold& hold) {
    hold.atMs = json::requiredWholeNumber(j, "atMs");
    hold.durMs = json::requiredWholeNumber(j, "durMs");
}

void to_json(nlohmann::json& j, const VoiceNote& note) {
    j = {{"path", note.path}, {"holds", note.holds}};
    if (note.fromMs) j["fromMs"] = *note.fromMs;
}

void from_json(const nlohmann::json& j, VoiceNote& note) {
    VoiceNote decoded;
    decoded.path = j.at("path").get<std::string>();
    std::tie(decoded.fromMs, decoded.holds) =
        VoiceNote::bounded(json::optionalWholeNumber(j, "fromMs"), j.at("holds").get<std::vector<VoiceNoteHold>>());
    note = std::move(decoded);
}

std::string VoiceNote::timingJSON(const std::vector<VoiceNoteHold>& holds, std::optional<int64_t> fromMs) {
    try {
        // nlohmann keeps object keys sorted, which is the stored form.
        nlohmann::json timing = {{"holds", holds}};
        if (fromMs) timing["fromMs"] = *fromMs;
        return timing.dump();
    } catch (const nlohmann::json::exception&) {
        return kEmptyTiming;
    }
}

std::pair<std::optional<int64_t>, std::vector<VoiceNoteHold>>
VoiceNote::timing(const std::optional<std::string>& text) {
    if (!text) return {};
    const auto read = parseJson(*text);
    if (!read) return {};
    const nlohmann::json& parsed = *read;
    try {
        if (parsed.is_object())
            return bounded(json::optionalWholeNumber(parsed, "fromMs"),
                                 parsed.at("holds").get<std::vector<VoiceNoteHold>>());
    } catch (const nlohmann::json::exception&) {
        // fall through to the older form
    }
    try {
        if (parsed.is_array()) return bounded(std::nullopt, parsed.get<std::vector<VoiceNoteHold>>());
    } catch (const nlohmann::json::exception&) {
    }
    return {};
}

} // namespace vantorel
