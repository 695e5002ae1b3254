#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "teams/GlobalTeamsManager.h"

namespace vantorel {

// The player form as typed, checked the same way by the add-player sheet and the player editor.
struct PlayerFormText {
    std::string name;
    std::string jerseyNumber;
    std::string heightCm;
    std::string weightKg;
};

struct CheckedPlayerForm {
    std::string name;
    std::optional<int64_t> jerseyNumber;
    std::optional<int64_t> heightCm;
    std::optional<int64_t> weightKg;
};

// Bounds of what a roster screen stores.
inline constexpr int64_t kJerseyMin = 0, kJerseyMax = 99;
inline constexpr int64_t kHeightMinCm = 100, kHeightMaxCm = 250;
inline constexpr int64_t kWeightMinKg = 30, kWeightMaxKg = 200;

// The first refusal's message key, in the order name, number, height, weight. `emptyNameKey`
// differs between the sheet and the editor. A height or weight that is not a whole number is
// refused like one out of range, so that a typed unit never erases the stored value.
std::expected<CheckedPlayerForm, const char*> checkPlayerForm(const PlayerFormText& form, const char* emptyNameKey);

// A decimal whole number with an optional sign, within 64 bits; none otherwise.
std::optional<int64_t> wholeNumber(const std::string& text);

// The message of a failed team creation.
enum class TeamCreationFailure { noName, noBasketball, database };
std::string teamCreationMessage(TeamCreationFailure reason, const std::optional<TeamsError>& error = std::nullopt);

// A trimmed optional text, none when nothing is left.
std::optional<std::string> optionalTrimmed(const std::string& text);

} // namespace vantorel
