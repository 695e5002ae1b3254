#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "teams/GlobalTeamsManager.h"

namespace vantorel {

// Every current player of every team by id, name and number, for pickers and the assistant.
struct RosterName {
    std::string id;
    std::string name;
    std::optional<int64_t> number;
    bool operator==(const RosterName&) const = default;

    static std::vector<RosterName> allPlayers(GlobalTeamsManager& teams);
};

// A typed text trimmed of white space and line breaks, or none when nothing is left.
std::optional<std::string> nonEmptyTrimmed(const std::string& text);
// The sport every team made from the interface belongs to: exactly "Basketball".
std::optional<std::string> basketballSportTypeId(GlobalTeamsManager& teams);

} // namespace vantorel
