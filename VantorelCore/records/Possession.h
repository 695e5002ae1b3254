/*
 * Declares the possession record, its enums and their text and JSON conversions. Whether a
 * possession is active rests on endTimeMs alone, and the duration and points figures are empty
 * until it is set.
 */
#pragma once

#include "support/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// One team possession of a basketball game. The possessions table names `quarter` "period" and
// keys rows by text ids; the storage maps both onto this record.
struct Possession {
    enum class TeamType { offense, defense };
    // The order of these enumerators, and of those in the other two enums, is tied to the text
    // tables that are indexed by their values. Insert or move one only together with its table
    // entry.
    enum class PossessionTrigger {
        gameStart, quarterStart, madeBasket, defensiveRebound, steal, turnover, jumpBall, fieldGoalMade,
        offensiveRebound, turnoverLost, foul, quarterEnd, gameEnd
    };
    enum class PossessionOutcome { score, turnover, defensiveRebound, foul, endOfPeriod };

    int64_t id = 0;
    int64_t gameId = 0;
    TeamType teamType = TeamType::offense;
    int64_t startTimeMs = 0;
    std::optional<int64_t> endTimeMs; // absent while active
    int quarter = 0;
    PossessionTrigger startTrigger = PossessionTrigger::gameStart;
    // Independent of endTimeMs: nothing here forces the end trigger or the outcome to be set when
    // the possession ends.
    std::optional<PossessionTrigger> endTrigger;
    std::optional<PossessionOutcome> outcome;
    int pointsScored = 0;
    int tagCount = 0;
    std::string notes;
    Date createdAt;

    bool isActive() const { return !endTimeMs.has_value(); }
    std::optional<double> durationSeconds() const;
    std::optional<double> pointsPerPossession() const;

    // Compares every field, including id and createdAt.
    bool operator==(const Possession&) const = default;
};

std::string_view toString(Possession::TeamType value);
std::string_view toString(Possession::PossessionTrigger value);
std::string_view toString(Possession::PossessionOutcome value);
std::optional<Possession::TeamType> teamTypeFromString(std::string_view raw);
std::optional<Possession::PossessionTrigger> possessionTriggerFromString(std::string_view raw);
std::optional<Possession::PossessionOutcome> possessionOutcomeFromString(std::string_view raw);
std::string_view colorHex(Possession::PossessionOutcome outcome);

void to_json(nlohmann::json& j, const Possession& possession);
// Throws on an unknown enum text, and leaves the possession unchanged when it throws.
void from_json(const nlohmann::json& j, Possession& possession);

} // namespace vantorel
