/*
 * Small lookups over the teams database, plus a helper that turns blank text into nullopt, so that
 * callers have one test for missing input.
 */
#include "teams/RosterName.h"

#include "teams/RosterText.h"

namespace vantorel {

std::vector<RosterName> RosterName::allPlayers(GlobalTeamsManager& teams) {
    std::vector<RosterName> names;
    for (const auto& player : teams.players(teams.getTeams())) names.push_back({player.id, player.name, player.jerseyNumber});
    return names;
}

std::optional<std::string> nonEmptyTrimmed(const std::string& text) {
    std::string trimmed = RosterText::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// The first sport type with the exact name wins; nullopt means the database has none.
std::optional<std::string> basketballSportTypeId(GlobalTeamsManager& teams) {
    for (const auto& sport : teams.getSportTypes())
        if (sport.name == "Basketball") return sport.id;
    return std::nullopt;
}

} // namespace vantorel
