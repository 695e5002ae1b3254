/*
 * Gives games and their enumerations their text forms: raw values for storage, localized titles
 * for display, and JSON. One table per enumeration drives both toString and the parsing functions,
 * and the JSON functions build on the same tables, so the directions can't drift apart. A Game's
 * JSON functions write and read its fields under matching keys, and its display texts combine the
 * stored fields with localized formats and the locale-aware dates.
 */
#include "records/Game.h"

#include <nlohmann/json.hpp>

#include "records/DateText.h"
#include "records/EnumText.h"
#include "records/Localized.h"
#include "records/LocalizedPair.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// These texts end up in JSON, so changing one makes values written earlier unreadable. A new
// enumerator needs a row in its table: without one, toRaw returns an empty string, which fromJson
// then rejects as unknown.
constexpr std::pair<GameVideoMode, std::string_view> kVideoModeNames[] = {
    {GameVideoMode::angles, "angles"sv}, {GameVideoMode::sequential, "sequential"sv}};

// The match is exact, so "Regular Season" parses but "regular season" and "regular_season" give
// none.
constexpr std::pair<GameType, std::string_view> kGameTypeNames[] = {
    {GameType::regular, "Regular Season"sv}, {GameType::preseason, "Preseason"sv},
    {GameType::playoff, "Playoff"sv},        {GameType::tournament, "Tournament"sv},
    {GameType::scrimmage, "Scrimmage"sv},    {GameType::practice, "Practice"sv},
    {GameType::friendly, "Friendly"sv}};

constexpr std::pair<ProjectGameMode, std::string_view> kProjectGameModeNames[] = {
    {ProjectGameMode::singleGame, "single"sv}, {ProjectGameMode::multipleGames, "multiple"sv}};

constexpr std::pair<MultiGameOrganization, std::string_view> kOrganizationNames[] = {
    {MultiGameOrganization::sequential, "sequential"sv}, {MultiGameOrganization::separate, "separate"sv}};

} // namespace

// The template argument has to be spelled out here and in the functions below, because the
// compiler can't deduce a span's element type from a plain array.
std::string toString(GameVideoMode mode) { return enumtext::toRaw<GameVideoMode>(kVideoModeNames, mode); }
std::optional<GameVideoMode> gameVideoModeFromString(std::string_view raw) {
    return enumtext::fromRaw<GameVideoMode>(kVideoModeNames, raw);
}
std::string toString(GameType type) { return enumtext::toRaw<GameType>(kGameTypeNames, type); }
std::optional<GameType> gameTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<GameType>(kGameTypeNames, raw);
}
std::string toString(ProjectGameMode mode) {
    return enumtext::toRaw<ProjectGameMode>(kProjectGameModeNames, mode);
}
std::optional<ProjectGameMode> projectGameModeFromString(std::string_view raw) {
    return enumtext::fromRaw<ProjectGameMode>(kProjectGameModeNames, raw);
}
std::string toString(MultiGameOrganization organization) {
    return enumtext::toRaw<MultiGameOrganization>(kOrganizationNames, organization);
}
std::optional<MultiGameOrganization> multiGameOrganizationFromString(std::string_view raw) {
    return enumtext::fromRaw<MultiGameOrganization>(kOrganizationNames, raw);
}

// The localized texts below all work this way: both keys are passed with a flag that is true for
// the first enumerator. Anything else counts as the second, so a third enumerator would silently
// share its text.
std::string localizedTitle(GameVideoMode mode, std::string_view locale) {
    return localizedPair("videoMode.angles", "videoMode.sequential", mode == GameVideoMode::angles, locale);
}
std::string localizedTitle(GameVideoMode mode) {
    return localizedPair("videoMode.angles", "videoMode.sequential", mode == GameVideoMode::angles);
}
std::string localizedExplanation(GameVideoMode mode, std::string_view locale) {
    return localizedPair("videoMode.angles.explained", "videoMode.sequential.explained",
                         mode == GameVideoMode::angles, locale);
}
std::string localizedExplanation(GameVideoMode mode) {
    return localizedPair("videoMode.angles.explained", "videoMode.sequential.explained",
                         mode == GameVideoMode::angles);
}
std::string localizedTitle(ProjectGameMode mode, std::string_view locale) {
    return localizedPair("game.mode.single", "game.mode.multiple", mode == ProjectGameMode::singleGame, locale);
}
std::string localizedTitle(ProjectGameMode mode) {
    return localizedPair("game.mode.single", "game.mode.multiple", mode == ProjectGameMode::singleGame);
}
std::string localizedExplanation(ProjectGameMode mode, std::string_view locale) {
    return localizedPair("game.mode.single.description", "game.mode.multiple.description",
                         mode == ProjectGameMode::singleGame, locale);
}
std::string localizedExplanation(ProjectGameMode mode) {
    return localizedPair("game.mode.single.description", "game.mode.multiple.description",
                         mode == ProjectGameMode::singleGame);
}
std::string localizedTitle(MultiGameOrganization organization, std::string_view locale) {
    return localizedPair("game.organization.sequential", "game.organization.separate",
                         organization == MultiGameOrganization::sequential, locale);
}
std::string localizedTitle(MultiGameOrganization organization) {
    return localizedPair("game.organization.sequential", "game.organization.separate",
                         organization == MultiGameOrganization::sequential);
}
std::string localizedExplanation(MultiGameOrganization organization, std::string_view locale) {
    return localizedPair("game.organization.sequential.description", "game.organization.separate.description",
                         organization == MultiGameOrganization::sequential, locale);
}
std::string localizedExplanation(MultiGameOrganization organization) {
    return localizedPair("game.organization.sequential.description", "game.organization.separate.description",
                         organization == MultiGameOrganization::sequential);
}

void to_json(nlohmann::json& j, GameVideoMode mode) { j = toString(mode); }
// Throws a type error when the JSON isn't a string and another error when the text is unknown. The
// assignment comes after the lookup, so `mode` keeps its old value in both cases. The other
// enumerations read the same way.
void from_json(const nlohmann::json& j, GameVideoMode& mode) {
    mode = enumtext::fromJson<GameVideoMode>(kVideoModeNames, j);
}
void to_json(nlohmann::json& j, GameType type) { j = toString(type); }
void from_json(const nlohmann::json& j, GameType& type) { type = enumtext::fromJson<GameType>(kGameTypeNames, j); }
void to_json(nlohmann::json& j, ProjectGameMode mode) { j = toString(mode); }
void from_json(const nlohmann::json& j, ProjectGameMode& mode) {
    mode = enumtext::fromJson<ProjectGameMode>(kProjectGameModeNames, j);
}
void to_json(nlohmann::json& j, MultiGameOrganization organization) { j = toString(organization); }
void from_json(const nlohmann::json& j, MultiGameOrganization& organization) {
    organization = enumtext::fromJson<MultiGameOrganization>(kOrganizationNames, j);
}

// Tries the name, then the opponent with the date, then the date alone. An empty name or opponent
// counts as absent, so a cleared text field doesn't leave a blank title.
std::string Game::displayName(std::string_view locale) const {
    if (name && !name->empty()) return *name;
    const std::string date = mediumDateText(gameDate, locale);
    if (opponentTeamId && !opponentTeamId->empty()) {
        const auto format = Localized::string(isHomeGame ? "game.vsOpponent" : "game.atOpponent", locale);
        // The arguments are positional, opponent first and date second, and both the home and the
        // away format receive them in that order. The format for an unnamed game gets the date as
        // its single argument.
        return Localized::format(format, {*opponentTeamId, date});
    }
    return Localized::format(Localized::string("game.unnamed", locale), {date});
}

std::string Game::displayName() const { return displayName(Localized::currentLocale()); }

// The skeleton names the wanted fields, month and day, and not their order; the locale decides
// that. The year is left out, so games a year apart can show the same text.
std::string Game::shortDate(std::string_view locale) const { return skeletonDateText(gameDate, "Md", locale); }

std::string Game::shortDate() const { return shortDate(Localized::currentLocale()); }

// Optional fields go through `put` and the rest are assigned directly. A new field has to be added
// here and in from_json under the same key, or it is lost on a round trip.
void to_json(nlohmann::json& j, const Game& g) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = g.id;
    j["projectId"] = g.projectId;
    put(j, "name", g.name);
    j["displayOrder"] = g.displayOrder;
    put(j, "opponentTeamId", g.opponentTeamId);
    j["gameDate"] = g.gameDate;
    put(j, "gameTime", g.gameTime);
    put(j, "location", g.location);
    j["isHomeGame"] = g.isHomeGame;
    put(j, "finalScoreUs", g.finalScoreUs);
    put(j, "finalScoreOpponent", g.finalScoreOpponent);
    j["overtimePeriods"] = g.overtimePeriods;
    put(j, "gameType", g.gameType);
    put(j, "gameNotes", g.gameNotes);
    put(j, "weatherConditions", g.weatherConditions);
    put(j, "attendance", g.attendance);
    // Written as text through the enumeration's own to_json above; without that overload the JSON
    // library would store the enumerator's number.
    j["videoMode"] = g.videoMode;
    j["createdAt"] = g.createdAt;
    j["modifiedAt"] = g.modifiedAt;
}

// Reads into a local and moves it out at the end, so when a field throws, the caller's game is
// untouched rather than half filled.
void from_json(const nlohmann::json& j, Game& out) {
    using recordjson::optional;
    using recordjson::required;
    Game g;
    g.id = required<std::string>(j, "id");
    g.projectId = required<std::string>(j, "projectId");
    g.name = optional<std::string>(j, "name");
    g.displayOrder = required<int64_t>(j, "displayOrder");
    g.opponentTeamId = optional<std::string>(j, "opponentTeamId");
    g.gameDate = required<Date>(j, "gameDate");
    g.gameTime = optional<std::string>(j, "gameTime");
    g.location = optional<std::string>(j, "location");
    g.isHomeGame = required<bool>(j, "isHomeGame");
    g.finalScoreUs = optional<int64_t>(j, "finalScoreUs");
    g.finalScoreOpponent = optional<int64_t>(j, "finalScoreOpponent");
    g.overtimePeriods = required<int64_t>(j, "overtimePeriods");
    // Read as plain text and not checked against the GameType table, so a value such as
    // "regular_season" is kept even though gameTypeFromString gives none for it.
    g.gameType = optional<std::string>(j, "gameType");
    g.gameNotes = optional<std::string>(j, "gameNotes");
    g.weatherConditions = optional<std::string>(j, "weatherConditions");
    g.attendance = optional<int64_t>(j, "attendance");
    g.videoMode = required<GameVideoMode>(j, "videoMode");
    g.createdAt = required<Date>(j, "createdAt");
    g.modifiedAt = required<Date>(j, "modifiedAt");
    out = std::move(g);
}

} // namespace vantorel
