#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/PlayerInfo.h"
#include "records/Roster.h"
#include "support/SerialQueue.h"

struct sqlite3;

namespace vantorel {

// A failed write of the teams database: SQLite's message (or "Database not available", "No such
// record"), or a jersey number that another player of the team already holds.
struct TeamsError {
    std::string text;                        // English
    std::optional<int64_t> jerseyNumberTaken; // set only for the clash of numbers

    static TeamsError database(std::string text) { return {std::move(text), std::nullopt}; }
    static TeamsError numberTaken(int64_t number) { return {"jersey number taken", number}; }
    bool isJerseyNumberTaken() const { return jerseyNumberTaken.has_value(); }
    // The user's text: the clash through "roster.jerseyNumberTaken", every other error as SQLite
    // (or the manager) worded it.
    std::string message(std::string_view locale) const;
    bool operator==(const TeamsError&) const = default;
};

template <typename T>
using TeamsResult = std::expected<T, TeamsError>;

// What a player row holds besides its id, team, photo and active-list mark.
struct PlayerFields {
    std::string name;
    std::optional<int64_t> jerseyNumber;
    std::optional<std::string> positionId;
    std::optional<int64_t> heightCm;
    std::optional<int64_t> weightKg;
    std::optional<std::string> dateOfBirth;
    std::optional<std::string> nationality;
    std::optional<std::string> dominantFoot;
    std::optional<std::string> colorIndicator;
    std::optional<std::string> notes;
};

// The application-wide teams database "teams.db": sports, position groups, positions, teams and
// players. It opens, migrates, creates and seeds its file on construction; afterwards every
// operation is one synchronous turn of its own queue. Listings give empty lists when the file
// cannot answer; writes give a `TeamsError`.
class GlobalTeamsManager {
public:
    // Where the shared instance keeps its file; the application points it at its container folder
    // before the first use.
    static std::function<std::filesystem::path()> sharedPath;
    static GlobalTeamsManager& shared();

    explicit GlobalTeamsManager(std::filesystem::path dbPath);
    ~GlobalTeamsManager();
    GlobalTeamsManager(const GlobalTeamsManager&) = delete;
    GlobalTeamsManager& operator=(const GlobalTeamsManager&) = delete;

    const std::filesystem::path& dbPath() const { return dbPath_; }
    bool hasActiveListColumn() const;

    std::vector<SportType> getSportTypes();
    std::vector<PositionGroup> getPositionGroups(const std::string& sportTypeId);
    std::vector<Position> getPositions(const std::string& sportTypeId);
    // The positions of one group, by their order.
    std::vector<Position> getPositionsOfGroup(const std::string& positionGroupId);
    // A second group of one name in a sport, or position of one code in a group, is refused.
    TeamsResult<std::string> createPositionGroup(const std::string& sportTypeId, const std::string& name,
                                                 const std::string& color, int64_t displayOrder);
    TeamsResult<std::string> createPosition(const std::string& positionGroupId, const std::string& code,
                                            const std::string& name, int64_t displayOrder);

    // A caller that names the id (an analysis import) keeps it; otherwise a new one is made.
    TeamsResult<std::string> createTeam(const std::string& name, const std::optional<std::string>& shortName,
                                        const std::optional<std::string>& organization,
                                        const std::string& sportTypeId, const std::string& primaryColor,
                                        const std::optional<std::string>& id = std::nullopt);
    std::vector<Team> getTeams(); // by name, cached until a team changes
    TeamsResult<void> renameTeam(const std::string& teamId, const std::string& name,
                                 const std::optional<std::string>& shortName);
    TeamsResult<void> deleteTeam(const std::string& teamId); // with its players and their photos

    // A team's current players: numbered ones by number, then those without.
    std::vector<PlayerInfo> getPlayers(const std::string& teamId);
    std::vector<PlayerInfo> players(const std::vector<Team>& teams);
    // Current players of every team who have notes, by name.
    std::vector<PlayerInfo> getPlayersWithNotes();
    std::vector<std::string> playerIds(const std::string& teamId); // retired players too
    // A retired player who holds the number gives it up in the same transaction; he stays.
    TeamsResult<std::string> addPlayer(const std::string& teamId, const PlayerFields& fields,
                                       const std::optional<std::string>& id = std::nullopt);
    TeamsResult<void> updatePlayer(const std::string& playerId, const PlayerFields& fields);
    TeamsResult<void> deletePlayer(const std::string& playerId);
    TeamsResult<void> setOnActiveList(bool onList, const std::vector<std::string>& playerIds);

    std::filesystem::path photoFolder() const;
    std::optional<std::filesystem::path> photoURL(const PlayerInfo& player) const;
    TeamsResult<void> savePlayerPhoto(const std::string& playerId, const std::string& bytes);
    TeamsResult<void> removePlayerPhoto(const std::string& playerId);

private:
    void openDatabase();
    void createTables();
    void migrateDatabase();
    void seedDefaultSports();
    void addActiveListColumn();
    void invalidateTeamsCache();
    TeamsResult<void> setPhotoPath(const std::optional<std::string>& fileName, const std::string& playerId);
    void removePhotoFile(const std::string& playerId) const;

    std::filesystem::path dbPath_;
    sqlite3* db_ = nullptr;
    SerialQueue dbQueue_{"com.vantorel.globalteamsmanager.db"};
    std::optional<std::vector<Team>> cachedTeams_;
    bool hasActiveListColumn_ = true;
};

} // namespace vantorel
