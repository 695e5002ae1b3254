/*
 * Derives a moment's length from its two timestamps and converts moments to and from JSON. Both
 * directions spell out the same key names, so a key changed in one must change in the other. The
 * stored durationMs is carried through without being compared with the timestamps.
 */
#include "records/Moment.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

// An end before the start gives a negative length: start 5000 and end 2000 yield -3.0.
std::optional<double> Moment::durationSeconds() const {
    if (!endTimestampMs) return std::nullopt;
    // Subtract in double: an int64 difference of extreme stored values would overflow.
    return (static_cast<double>(*endTimestampMs) - static_cast<double>(startTimestampMs)) / 1000.0;
}

void to_json(nlohmann::json& j, const Moment& m) {
    using recordjson::put;
    // Whatever j held before is dropped, so the result has no leftover keys.
    j = nlohmann::json::object();
    j["id"] = m.id;
    j["gameId"] = m.gameId;
    j["momentCategory"] = m.momentCategory;
    put(j, "color", m.color);
    j["startTimestampMs"] = m.startTimestampMs;
    put(j, "endTimestampMs", m.endTimestampMs);
    put(j, "durationMs", m.durationMs);
    put(j, "notes", m.notes);
    j["createdAt"] = m.createdAt;
    put(j, "modifiedAt", m.modifiedAt);
    j["isStarred"] = m.isStarred;
    put(j, "starColor", m.starColor);
    put(j, "momentButtonId", m.momentButtonId);
    j["layers"] = m.layers;
}

void from_json(const nlohmann::json& j, Moment& out) {
    using recordjson::optional;
    using recordjson::required;
    // Filled as a local and moved out last, so a read that throws midway leaves the caller's
    // moment unchanged.
    Moment m;
    m.id = required<std::string>(j, "id");
    m.gameId = required<std::string>(j, "gameId");
    m.momentCategory = required<std::string>(j, "momentCategory");
    m.color = optional<std::string>(j, "color");
    m.startTimestampMs = required<int64_t>(j, "startTimestampMs");
    m.endTimestampMs = optional<int64_t>(j, "endTimestampMs");
    m.durationMs = optional<int64_t>(j, "durationMs");
    m.notes = optional<std::string>(j, "notes");
    m.createdAt = required<Date>(j, "createdAt");
    m.modifiedAt = optional<Date>(j, "modifiedAt");
    m.isStarred = required<bool>(j, "isStarred");
    m.starColor = optional<std::string>(j, "starColor");
    m.momentButtonId = optional<std::string>(j, "momentButtonId");
    m.layers = required<std::vector<Layer>>(j, "layers");
    out = std::move(m);
}

} // namespace vantorel
