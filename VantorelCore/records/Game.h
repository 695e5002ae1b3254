#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// How one game's videos are arranged.
enum class GameVideoMode {
    angles,     // camera angles of the same game, played side by side
    sequential, // consecutive parts joined into one merged timeline
};

inline constexpr GameVideoMode kAllGameVideoModes[] = {GameVideoMode::angles, GameVideoMode::sequential};

std::string toString(GameVideoMode mode);
std::optional<GameVideoMode> gameVideoModeFromString(std::string_view raw);
std::string localizedTitle(GameVideoMode mode, std::string_view locale);
std::string localizedTitle(GameVideoMode mode);
std::string localizedExplanation(GameVideoMode mode, std::string_view locale);
std::string localizedExplanation(GameVideoMode mode);

// The mode a game's video rows show: sequential as soon as one row has a sequence order.
// Works on any row type with an optional `sequenceOrder`, such as the database's video rows.
template <typename Rows>
GameVideoMode inferredGameVideoMode(const Rows& rows) {
    for (const auto& row : rows) {
        if (row.sequenceOrder.has_value()) return GameVideoMode::sequential;
    }
    return GameVideoMode::angles;
}

// The kind of fixture; the raw values are display texts, matched exactly.
enum class GameType { regular, preseason, playoff, tournament, scrimmage, practice, friendly };

inline constexpr GameType kAllGameTypes[] = {GameType::regular,    GameType::preseason, GameType::playoff,
                                             GameType::tournament, GameType::scrimmage, GameType::practice,
                                             GameType::friendly};

std::string toString(GameType type);
std::optional<GameType> gameTypeFromString(std::string_view raw);
inline std::string displayName(GameType type) { return toString(type); }

// One game or several in an analysis.
enum class ProjectGameMode { singleGame, multipleGames };

std::string toString(ProjectGameMode mode);
std::optional<ProjectGameMode> projectGameModeFromString(std::string_view raw);
std::string localizedTitle(ProjectGameMode mode, std::string_view locale);
std::string localizedTitle(ProjectGameMode mode);
std::string localizedExplanation(ProjectGameMode mode, std::string_view locale);
std::string localizedExplanation(ProjectGameMode mode);

// How the games of a multi-game analysis are laid out.
enum class MultiGameOrganization { sequential, separate };

std::string toString(MultiGameOrganization organization);
std::optional<MultiGameOrganization> multiGameOrganizationFromString(std::string_view raw);
std::string localizedTitle(MultiGameOrganization organization, std::string_view locale);
std::string localizedTitle(MultiGameOrganization organization);
std::string localizedExplanation(MultiGameOrganization organization, std::string_view locale);
std::string localizedExplanation(MultiGameOrganization organization);

void to_json(nlohmann::json& j, GameVideoMode mode);
void from_json(const nlohmann::json& j, GameVideoMode& mode);
void to_json(nlohmann::json& j, GameType type);
void from_json(const nlohmann::json& j, GameType& type);
void to_json(nlohmann::json& j, ProjectGameMode mode);
void from_json(const nlohmann::json& j, ProjectGameMode& mode);
void to_json(nlohmann::json& j, MultiGameOrganization organization);
void from_json(const nlohmann::json& j, MultiGameOrganization& organization);

// A game of an analysis; every video, moment, clip and note belongs to one.
struct Game {
    std::string id;
    std::string projectId;
    std::optional<std::string> name; // absent or empty: no name of its own
    int64_t displayOrder = 0;
    std::optional<std::string> opponentTeamId; // shown unchanged in the display name
    Date gameDate;
    std::optional<std::string> gameTime;
    std::optional<std::string> location;
    bool isHomeGame = false;
    std::optional<int64_t> finalScoreUs;
    std::optional<int64_t> finalScoreOpponent;
    int64_t overtimePeriods = 0;
    std::optional<std::string> gameType; // free text ("regular_season"), not a GameType raw value
    std::optional<std::string> gameNotes;
    std::optional<std::string> weatherConditions;
    std::optional<int64_t> attendance;
    GameVideoMode videoMode = GameVideoMode::angles;
    Date createdAt;
    Date modifiedAt;

    // The name shown everywhere: the own name, else the opponent and medium date, else the date.
    std::string displayName(std::string_view locale) const;
    std::string displayName() const;
    // Month and day in the locale's own order.
    std::string shortDate(std::string_view locale) const;
    std::string shortDate() const;

    bool operator==(const Game&) const = default;
};

void to_json(nlohmann::json& j, const Game& game);
void from_json(const nlohmann::json& j, Game& game);

} // namespace vantorel
