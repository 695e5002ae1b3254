/*
 * Reads and writes teams, sports and the position tables of the teams database. Database work runs
 * inside `dbQueue_.sync`, and the helpers that take a raw connection expect to be called from
 * there. The team list is held in `cachedTeams_`: `getTeams` fills it, and every method here that
 * writes to the teams table drops it afterwards. List reads return an empty list on failure, while
 * writes return a `TeamsError`. Deleting a team also removes the photo files of its players, which
 * are gathered beforehand.
 */
#include "teams/GlobalTeamsManager.h"

#include <sqlite3.h>

#include <cstdio>

#include "database/Connection.h"
#include "database/Statement.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"
#include "teams/TeamsClock.h"

namespace vantorel {

namespace {

// Given to teams whose stored colour is NULL.
constexpr const char* kTeamDefaultColor = "#2979ff";

TeamsError teamsSqliteError(sqlite3* db) { return TeamsError::database(Connection::errorMessage(db)); }

// Runs a query with exactly one text parameter and maps each row. A closed database, a failed
// prepare and no match all give an empty list, and an error while stepping ends the loop with the
// rows read so far.
template <typename Row>
std::vector<Row> readRows(sqlite3* db, const char* sql, const std::string& id, Row (*map)(const Statement&)) {
    std::vector<Row> rows;
    if (!db) return rows;
    Statement st(db, sql);
    if (!st.ok()) return rows;
    st.bindText(1, id);
    while (st.step() == SQLITE_ROW) rows.push_back(map(st));
    return rows;
}

// Reads by position, so the SELECT in `getPositionGroups` must keep the order id, sport type,
// name, colour, display order.
PositionGroup groupRow(const Statement& st) {
    return {st.text(0), st.text(1), st.text(2), st.text(3), st.int64(4)};
}

// Serves two queries, `getPositions` and `getPositionsOfGroup`; both must select id, group, code,
// name and display order in this sequence.
Position positionRow(const Statement& st) { return {st.text(0), st.text(1), st.text(2), st.text(3), st.int64(4)}; }

// Both inserts of the roster's position tables: new id, parent id, two texts, order and time.
TeamsResult<std::string> insertPositionRow(sqlite3* db, const char* sql, const std::string& id,
                                           const std::string& parentId, const std::string& first,
                                           const std::string& second, int64_t displayOrder) {
    // The SQL must have its six parameters in the order bound below. The two texts are name and
    // colour for a group, but code and name for a position.
    if (!db) return std::unexpected(TeamsError::database("Database not available"));
    Statement st(db, sql);
    if (!st.ok()) return std::unexpected(teamsSqliteError(db));
    st.bindText(1, id);
    st.bindText(2, parentId);
    st.bindText(3, first);
    st.bindText(4, second);
    // The order arrives as 64 bits but is bound as 32: 3000000000 is refused here before the
    // insert runs.
    if (st.bindInt32(5, displayOrder) != SQLITE_OK)
        return std::unexpected(TeamsError::database("Display order out of range"));
    st.bindInt64(6, teamsNowMs());
    if (st.step() != SQLITE_DONE) return std::unexpected(teamsSqliteError(db));
    return id;
}

} // namespace

std::vector<SportType> GlobalTeamsManager::getSportTypes() {
    return dbQueue_.sync([this] {
        std::vector<SportType> sports;
        if (!db_) return sports;
        Statement st(db_, "SELECT sport_type_id, name, created_at FROM sport_types ORDER BY name ASC");
        // The `ok` test keeps a statement that failed to prepare from being stepped; the list is
        // then empty.
        while (st.ok() && st.step() == SQLITE_ROW)
            sports.push_back({st.text(0), st.text(1), Date::fromUnixMilliseconds(st.int64(2))});
        return sports;
    });
}

std::vector<PositionGroup> GlobalTeamsManager::getPositionGroups(const std::string& sportTypeId) {
    return dbQueue_.sync([&] {
        return readRows<PositionGroup>(db_,
                                       "SELECT position_group_id, sport_type_id, name, color, display_order FROM "
                                       "position_groups WHERE sport_type_id = ? ORDER BY display_order ASC",
                                       sportTypeId, groupRow);
    });
}

// Sorts by the group's order before the position's own: the positions of group 1 all come before
// those of group 2, whatever their own numbers. The join is needed because only the group knows
// its sport.
std::vector<Position> GlobalTeamsManager::getPositions(const std::string& sportTypeId) {
    return dbQueue_.sync([&] {
        return readRows<Position>(db_,
                                  "SELECT p.position_id, p.position_group_id, p.code, p.name, p.display_order FROM "
                                  "positions p JOIN position_groups pg ON p.position_group_id = pg.position_group_id "
                                  "WHERE pg.sport_type_id = ? ORDER BY pg.display_order ASC, p.display_order ASC",
                                  sportTypeId, positionRow);
    });
}

// The group is given, so no join is needed and the position's own order is enough.
std::vector<Position> GlobalTeamsManager::getPositionsOfGroup(const std::string& positionGroupId) {
    return dbQueue_.sync([&] {
        return readRows<Position>(db_,
                                  "SELECT position_id, position_group_id, code, name, display_order FROM positions "
                                  "WHERE position_group_id = ? ORDER BY display_order ASC",
                                  positionGroupId, positionRow);
    });
}

TeamsResult<std::string> GlobalTeamsManager::createPositionGroup(const std::string& sportTypeId,
                                                                 const std::string& name, const std::string& color,
                                                                 int64_t displayOrder) {
    // Made outside the queue, which is then held only for the insert; the helper hands the id back
    // when the row is stored.
    const std::string id = newUuidString();
    return dbQueue_.sync([&] {
        return insertPositionRow(db_,
                                 "INSERT INTO position_groups (position_group_id, sport_type_id, name, color, "
                                 "display_order, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                                 id, sportTypeId, name, color, displayOrder);
    });
}

TeamsResult<std::string> GlobalTeamsManager::createPosition(const std::string& positionGroupId,
                                                            const std::string& code, const std::string& name,
                                                            int64_t displayOrder) {
    const std::string id = newUuidString();
    return dbQueue_.sync([&] {
        return insertPositionRow(db_,
                                 "INSERT INTO positions (position_id, position_group_id, code, name, display_order, "
                                 "created_at) VALUES (?, ?, ?, ?, ?, ?)",
                                 id, positionGroupId, code, name, displayOrder);
    });
}

// Stores a team under the given id, or a new one when none is given, and returns that id.
TeamsResult<std::string> GlobalTeamsManager::createTeam(const std::string& name,
                                                        const std::optional<std::string>& shortName,
                                                        const std::optional<std::string>& organization,
                                                        const std::string& sportTypeId,
                                                        const std::string& primaryColor,
                                                        const std::optional<std::string>& id) {
    const std::string teamId = id.value_or(newUuidString());
    auto created = dbQueue_.sync([&]() -> TeamsResult<std::string> {
        if (!db_) return std::unexpected(TeamsError::database("Database not available"));
        Statement st(db_, "INSERT INTO teams (team_id, name, short_name, organization, sport_type_id, primary_color, "
                          "created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) return std::unexpected(teamsSqliteError(db_));
        // One reading of the clock serves both columns, so a new team has equal creation and
        // modification times.
        const int64_t now = teamsNowMs();
        st.bindText(1, teamId);
        st.bindText(2, name);
        st.bindText(3, shortName);
        st.bindText(4, organization);
        st.bindText(5, sportTypeId);
        st.bindText(6, primaryColor);
        st.bindInt64(7, now);
        st.bindInt64(8, now);
        if (st.step() != SQLITE_DONE) return std::unexpected(teamsSqliteError(db_));
        std::printf("✅ Created team (ID: %s)\n", teamId.c_str());
        return teamId;
    });
    // Without this `getTeams` would go on returning the list that lacks the new team. It also runs
    // after a failure, which costs no more than one fresh read.
    invalidateTeamsCache();
    return created;
}

// Answers from the cache when there is one. The cache is looked up and filled in the same turn on
// the queue, and callers get a copy they may change freely.
std::vector<Team> GlobalTeamsManager::getTeams() {
    return dbQueue_.sync([this] {
        if (cachedTeams_) return *cachedTeams_;
        std::vector<Team> teams;
        // This path and the failed prepare below return without filling the cache, so the next
        // call tries the database again.
        if (!db_) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "getTeams: Database not initialized");
            return teams;
        }
        Statement st(db_, "SELECT team_id, name, short_name, organization, sport_type_id, primary_color FROM teams "
                          "ORDER BY name ASC");
        if (!st.ok()) {
            CoreDiagnostics::database(DiagnosticSeverity::error,
                                      "getTeams: Failed to prepare query - " + Connection::errorMessage(db_));
            return teams;
        }
        while (st.step() == SQLITE_ROW)
            teams.push_back({st.text(0), st.text(1), st.optionalText(2), st.optionalText(3), st.text(4),
                             st.optionalText(5).value_or(kTeamDefaultColor)});
        // An empty list is cached as well: the optional then holds a value, and later calls do not
        // query again until a write drops it.
        cachedTeams_ = teams;
        std::printf("✅ getTeams: Loaded %zu teams from database\n", teams.size());
        return teams;
    });
}

// Replaces both names together, so a caller that changes only the long one must pass the current
// short name too.
TeamsResult<void> GlobalTeamsManager::renameTeam(const std::string& teamId, const std::string& name,
                                                 const std::optional<std::string>& shortName) {
    auto renamed = dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(TeamsError::database("Database not available"));
        Statement st(db_, "UPDATE teams SET name = ?, short_name = ?, modified_at = ? WHERE team_id = ?");
        if (!st.ok()) return std::unexpected(teamsSqliteError(db_));
        st.bindText(1, name);
        st.bindText(2, shortName);
        st.bindInt64(3, teamsNowMs());
        st.bindText(4, teamId);
        if (st.step() != SQLITE_DONE) return std::unexpected(teamsSqliteError(db_));
        // An UPDATE without a matching row still ends as done; the change count tells an unknown
        // team from a renamed one.
        if (sqlite3_changes(db_) == 0) return std::unexpected(TeamsError::database("No such record"));
        return {};
    });
    // The cached list is sorted by name and holds the old one, so both its content and its order
    // may be out of date.
    invalidateTeamsCache();
    return renamed;
}

TeamsResult<void> GlobalTeamsManager::deleteTeam(const std::string& teamId) {
    // Read before the delete, while the player rows can still be found by their team. `playerIds`
    // takes its own turn on the queue, so it is called outside the block below.
    const auto ids = playerIds(teamId);
    auto deleted = dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(TeamsError::database("Database not available"));
        Statement st(db_, "DELETE FROM teams WHERE team_id = ?");
        if (!st.ok()) return std::unexpected(teamsSqliteError(db_));
        st.bindText(1, teamId);
        // A team that does not exist also ends as done, so deleting it again succeeds.
        if (st.step() != SQLITE_DONE) return std::unexpected(teamsSqliteError(db_));
        return {};
    });
    invalidateTeamsCache();
    // The photos go only once the team is gone; after a failed delete the players keep them. The
    // files are removed outside the queue, so other database work does not wait for the disk.
    if (deleted)
        for (const auto& id : ids) removePhotoFile(id);
    return deleted;
}

} // namespace vantorel
