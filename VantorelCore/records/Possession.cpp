/*
 * Converts possessions to and from JSON, and their enums to and from stored texts, and derives
 * duration and points. The name tables drive both directions: an enum value is the index of its
 * text, and a text is searched for to get the value back. Writing omits absent optionals, and
 * reading accepts them as missing or null. Reading throws on an unknown enum text and changes the
 * target only once every field has decoded.
 */
#include "records/Possession.h"

#include "records/JsonNumbers.h"

#include <array>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// Entries here and in the tables below must stay in the order of their enum's declaration, because
// the enum value is the index.
constexpr std::array<std::string_view, 2> kTeamTypes = {"Offense", "Defense"};
// Some texts differ from the enumerator: turnover is index 5, "Turnover Gained", and
// offensiveRebound is index 8, "Offensive Rebound (Continuing)". Changing a text makes records
// stored with the old one fail to decode.
constexpr std::array<std::string_view, 13> kTriggers = {
    "Game Start",      "Quarter Start", "Made Basket",     "Defensive Rebound",
    "Steal",           "Turnover Gained", "Jump Ball",     "Field Goal Made",
    "Offensive Rebound (Continuing)", "Turnover Lost", "Foul", "Quarter End", "Game End"};
constexpr std::array<std::string_view, 5> kPossessionOutcomes = {"Score", "Turnover", "Defensive Rebound", "Foul",
                                                        "End of Period"};
// Parallel to kPossessionOutcomes, so score gives "5adc8c". The texts carry no leading '#'.
constexpr std::array<std::string_view, 5> kOutcomeColors = {"5adc8c", "ff5252", "ff9800", "ffd24c", "9a9a9a"};

// Matches exactly, including case: "Steal" gives index 4 of the triggers, while "steal" gives
// nothing.
template <typename Enum, size_t N>
std::optional<Enum> fromRaw(const std::array<std::string_view, N>& names, std::string_view raw) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == raw) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

template <typename Enum, size_t N>
Enum decodeRaw(const std::array<std::string_view, N>& names, const nlohmann::json& value) {
    // A value that is not a string throws type_error here, and an unknown text throws other_error
    // below. Both are json::exception, so one handler catches either.
    const auto parsed = fromRaw<Enum>(names, value.get<std::string>());
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown possession value", &value);
    return *parsed;
}

} // namespace

// The index is not checked here or in the next three functions, so the value must be a declared
// enumerator.
std::string_view toString(Possession::TeamType value) { return kTeamTypes[static_cast<size_t>(value)]; }
std::string_view toString(Possession::PossessionTrigger value) { return kTriggers[static_cast<size_t>(value)]; }
std::string_view toString(Possession::PossessionOutcome value) { return kPossessionOutcomes[static_cast<size_t>(value)]; }
std::string_view colorHex(Possession::PossessionOutcome outcome) { return kOutcomeColors[static_cast<size_t>(outcome)]; }

std::optional<Possession::TeamType> teamTypeFromString(std::string_view raw) {
    return fromRaw<Possession::TeamType>(kTeamTypes, raw);
}
std::optional<Possession::PossessionTrigger> possessionTriggerFromString(std::string_view raw) {
    return fromRaw<Possession::PossessionTrigger>(kTriggers, raw);
}
std::optional<Possession::PossessionOutcome> possessionOutcomeFromString(std::string_view raw) {
    return fromRaw<Possession::PossessionOutcome>(kPossessionOutcomes, raw);
}

std::optional<double> Possession::durationSeconds() const {
    if (!endTimeMs) return std::nullopt;
    // In real numbers, so that extreme times cannot overflow the subtraction.
    return (static_cast<double>(*endTimeMs) - static_cast<double>(startTimeMs)) / 1000.0;
}

std::optional<double> Possession::pointsPerPossession() const {
    // Nothing while active, which keeps an unfinished possession apart from a finished one that
    // scored 0.
    if (!endTimeMs) return std::nullopt;
    return static_cast<double>(pointsScored);
}

void to_json(nlohmann::json& j, const Possession& p) {
    // A list made up of pairs that each begin with a string becomes a JSON object in nlohmann, not
    // an array.
    j = {{"id", p.id},
         {"gameId", p.gameId},
         {"teamType", toString(p.teamType)},
         {"startTimeMs", p.startTimeMs},
         {"quarter", p.quarter},
         {"startTrigger", toString(p.startTrigger)},
         {"pointsScored", p.pointsScored},
         {"tagCount", p.tagCount},
         {"notes", p.notes},
         {"createdAt", p.createdAt}};
    // Absent optionals get no key at all instead of a null.
    if (p.endTimeMs) j["endTimeMs"] = *p.endTimeMs;
    if (p.endTrigger) j["endTrigger"] = toString(*p.endTrigger);
    if (p.outcome) j["outcome"] = toString(*p.outcome);
}

void from_json(const nlohmann::json& j, Possession& p) {
    // Decoding goes into a local, so an exception from any field leaves p as it was.
    Possession decoded;
    decoded.id = json::requiredWholeNumber(j, "id");
    decoded.gameId = json::requiredWholeNumber(j, "gameId");
    decoded.teamType = decodeRaw<Possession::TeamType>(kTeamTypes, j.at("teamType"));
    decoded.startTimeMs = json::requiredWholeNumber(j, "startTimeMs");
    decoded.endTimeMs = json::optionalWholeNumber(j, "endTimeMs");
    decoded.quarter = json::requiredWholeInt(j, "quarter");
    decoded.startTrigger = decodeRaw<Possession::PossessionTrigger>(kTriggers, j.at("startTrigger"));
    // Missing and null both leave the field empty, but a present text that is unknown still
    // throws.
    if (const auto it = j.find("endTrigger"); it != j.end() && !it->is_null())
        decoded.endTrigger = decodeRaw<Possession::PossessionTrigger>(kTriggers, *it);
    if (const auto it = j.find("outcome"); it != j.end() && !it->is_null())
        decoded.outcome = decodeRaw<Possession::PossessionOutcome>(kPossessionOutcomes, *it);
    decoded.pointsScored = json::requiredWholeInt(j, "pointsScored");
    decoded.tagCount = json::requiredWholeInt(j, "tagCount");
    decoded.notes = j.at("notes").get<std::string>();
    decoded.createdAt = j.at("createdAt").get<Date>();
    p = std::move(decoded);
}

} // namespace vantorel
