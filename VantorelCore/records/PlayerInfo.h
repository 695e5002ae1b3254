#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "records/Roster.h"

namespace vantorel {

// A player of the roster in the teams database.
struct PlayerInfo {
    std::string id;
    std::string teamId;
    std::string name;
    std::optional<int64_t> jerseyNumber;
    std::optional<Position> position;
    std::optional<PositionGroup> positionGroup;
    std::optional<int64_t> heightCm;
    std::optional<int64_t> weightKg;
    std::optional<std::string> dateOfBirth; // "yyyy-MM-dd" as the roster screens write it
    std::optional<std::string> nationality;
    std::optional<std::string> dominantFoot;
    std::optional<std::string> photoPath;
    std::optional<std::string> colorIndicator;
    std::optional<std::string> notes;
    bool onActiveList = false;

    static constexpr const char* kMissing = "\u2014";

    std::string jerseyText() const;       // "#23" or "—"
    std::string jerseyLabel() const;      // "Jordan Lee · #23" or the name alone
    std::string positionCodeText() const; // the position's code or "—"
    std::string positionGroupText() const; // the group's stored name (not translated) or "—"
    std::string heightWeightText() const; // "185 cm / 82 kg", either alone, or empty
};

// The first jersey number from `start` up that nobody holds.
int64_t firstFreeNumber(int64_t start, const std::set<int64_t>& taken);

} // namespace vantorel
