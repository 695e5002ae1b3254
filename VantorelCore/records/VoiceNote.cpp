#include "records/VoiceNote.h"

#include "records/JsonNumbers.h"
#include "support/JsonReading.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {
constexpr const char* kEmptyTiming = R"({"holds":[]})";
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
    decoded.holds = j.at("holds").get<std::vector<VoiceNoteHold>>();
    decoded.fromMs = json::optionalWholeNumber(j, "fromMs");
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
            return {json::optionalWholeNumber(parsed, "fromMs"), parsed.at("holds").get<std::vector<VoiceNoteHold>>()};
    } catch (const nlohmann::json::exception&) {
        // fall through to the older form
    }
    try {
        if (parsed.is_array()) return {std::nullopt, parsed.get<std::vector<VoiceNoteHold>>()};
    } catch (const nlohmann::json::exception&) {
    }
    return {};
}

} // namespace vantorel
