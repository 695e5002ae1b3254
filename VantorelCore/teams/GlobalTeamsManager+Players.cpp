/*
 * Reads and writes the players of the teams database and keeps their photo files in step with the
 * rows. Database work runs inside `dbQueue_.sync`, where each block first checks that `db_` is
 * open; file work happens outside it. Reads share one SELECT builder and one row mapper that must
 * agree on column order, and inserts and updates share one binder for the editable fields. Reads
 * answer trouble with an empty list, while writes return a `TeamsError`. Where a row and a photo
 * both change, the order of the two steps decides what remains after a failure.
 */
#include "teams/GlobalTeamsManager.h"

#include <sqlite3.h>

#include <cstdio>
#include <set>

#include "database/Connection.h"
#include "database/Statement.h"
#include "support/AtomicFile.h"
#include "support/Uuid.h"
#include "teams/TeamsClock.h"

namespace vantorel {

namespace {

constexpr int kUniqueConstraint = 2067; // SQLITE_CONSTRAINT_UNIQUE: on players only (team, number)

TeamsError unavailable() { return TeamsError::database("Database not available"); }
TeamsError playerSqliteError(sqlite3* db) { return TeamsError::database(Connection::errorMessage(db)); }

// A failed player insert or update: the clash of numbers has its own error.
TeamsError playerWriteFailure(sqlite3* db, std::optional<int64_t> jerseyNumber) {
    // Reads the code of the connection's latest failure, so it has to run before any other
    // statement does. Without a number in the request there is nothing to name in the clash, and
    // the general error is used.
    if (jerseyNumber && sqlite3_extended_errcode(db) == kUniqueConstraint) return TeamsError::numberTaken(*jerseyNumber);
    return playerSqliteError(db);
}

// Builds the SELECT that `playerRow` reads by position: a column added, removed or moved here must
// be changed there too. The left joins keep players who have no position. `where` and `order` go
// into the SQL as they are, so values belong in bound parameters.
std::string playerListing(bool withTeam, bool activeColumn, std::string_view where, std::string_view order) {
    std::string sql = "SELECT p.player_id, ";
    if (withTeam) sql += "p.team_id, ";
    sql += "p.name, p.jersey_number, p.height_cm, p.weight_kg, p.date_of_birth, p.nationality, p.dominant_foot, "
           "p.photo_path, p.color_indicator, p.notes, pos.position_id, pos.code, pos.name, pos.display_order, "
           "pg.position_group_id, pg.name AS group_name, pg.color, pg.display_order, ";
    // A database without the column yields the constant 1, so its players all read as being on the
    // active list.
    sql += activeColumn ? "p.on_active_list" : "1";
    sql += " FROM players p LEFT JOIN positions pos ON p.position_id = pos.position_id "
           "LEFT JOIN position_groups pg ON pos.position_group_id = pg.position_group_id ";
    sql += where;
    sql += " ";
    sql += order;
    return sql;
}

// Maps one row of `playerListing`; `withTeam` must be the value the listing was built with, since
// the team column shifts everything behind it. `teamId` is used only when the row carries no team.
PlayerInfo playerRow(const Statement& st, bool withTeam, const std::string& teamId) {
    int c = 0;
    PlayerInfo player;
    player.id = st.text(c++);
    player.teamId = withTeam ? st.text(c++) : teamId;
    player.name = st.text(c++);
    player.jerseyNumber = st.optionalInt64(c++);
    player.heightCm = st.optionalInt64(c++);
    player.weightKg = st.optionalInt64(c++);
    player.dateOfBirth = st.optionalText(c++);
    player.nationality = st.optionalText(c++);
    player.dominantFoot = st.optionalText(c++);
    player.photoPath = st.optionalText(c++);
    player.colorIndicator = st.optionalText(c++);
    player.notes = st.optionalText(c++);
    // Without the team column the position starts at 11, its group at 15 and the active flag
    // stands at 19; with it they are 12, 16 and 20.
    const int positionColumn = c;
    const int groupColumn = c + 4;
    // The id is NULL when the left join found no position. The group id inside the position is
    // taken from the joined group's columns.
    if (!st.isNull(positionColumn))
        player.position = Position{st.text(positionColumn), st.text(groupColumn), st.text(positionColumn + 1),
                                   st.text(positionColumn + 2), st.int64(positionColumn + 3)};
    // The listing does not select the group's sport type, so that field stays empty here, unlike
    // in `getPositionGroups`.
    if (!st.isNull(groupColumn))
        player.positionGroup =
            PositionGroup{st.text(groupColumn), "", st.text(groupColumn + 1), st.text(groupColumn + 2), st.int64(groupColumn + 3)};
    player.onActiveList = st.int64(groupColumn + 4) != 0;
    return player;
}

// Binds name … notes from position `first`; false when a number does not fit 32 bits.
bool bindPlayerFields(Statement& st, int first, const PlayerFields& fields) {
    // Fills ten consecutive parameters, and both statements must list their columns in this order.
    // The insert starts at 3 and ends at 12, the update runs from 1 to 10; their timestamps follow
    // directly behind.
    st.bindText(first, fields.name);
    if (st.bindInt32(first + 1, fields.jerseyNumber) != SQLITE_OK) return false;
    st.bindText(first + 2, fields.positionId);
    if (st.bindInt32(first + 3, fields.heightCm) != SQLITE_OK) return false;
    if (st.bindInt32(first + 4, fields.weightKg) != SQLITE_OK) return false;
    st.bindText(first + 5, fields.dateOfBirth);
    st.bindText(first + 6, fields.nationality);
    st.bindText(first + 7, fields.dominantFoot);
    st.bindText(first + 8, fields.colorIndicator);
    st.bindText(first + 9, fields.notes);
    return true;
}

// Built once on the first call; callers return copies of it.
const TeamsError& numberOutOfRange() {
    static const TeamsError error = TeamsError::database("A number is out of range");
    return error;
}

} // namespace

std::vector<PlayerInfo> GlobalTeamsManager::getPlayers(const std::string& teamId) {
    return dbQueue_.sync([&] {
        std::vector<PlayerInfo> players;
        if (!db_) return players;
        // `jersey_number IS NULL` is 0 for numbered players and 1 for the others, so those without
        // a number come last: 7, 10, none. SQLite would otherwise sort NULL first. Retired players
        // are left out.
        Statement st(db_, playerListing(false, hasActiveListColumn_, "WHERE p.team_id = ? AND p.is_active = 1",
                                        "ORDER BY p.jersey_number IS NULL, p.jersey_number ASC"));
        if (!st.ok()) return players;
        st.bindText(1, teamId);
        while (st.step() == SQLITE_ROW) players.push_back(playerRow(st, false, teamId));
        return players;
    });
}

// Keeps the order of `teams`, and a team listed twice has its players twice. Each team is read in
// its own turn on the queue, so the result is not one snapshot: a write may fall between two
// teams.
std::vector<PlayerInfo> GlobalTeamsManager::players(const std::vector<Team>& teams) {
    std::vector<PlayerInfo> all;
    for (const auto& team : teams) {
        auto players = getPlayers(team.id);
        all.insert(all.end(), std::make_move_iterator(players.begin()), std::make_move_iterator(players.end()));
    }
    return all;
}

std::vector<PlayerInfo> GlobalTeamsManager::getPlayersWithNotes() {
    return dbQueue_.sync([&] {
        std::vector<PlayerInfo> players;
        if (!db_) return players;
        // The rows come from different teams, so the team id is selected along with them, and the
        // empty id handed to `playerRow` is not used.
        Statement st(db_, playerListing(true, hasActiveListColumn_,
                                        "WHERE p.is_active = 1 AND p.notes IS NOT NULL AND LENGTH(p.notes) > 0",
                                        "ORDER BY p.name ASC"));
        while (st.ok() && st.step() == SQLITE_ROW) players.push_back(playerRow(st, true, ""));
        return players;
    });
}

// Includes retired players, unlike `getPlayers`. `deleteTeam` relies on that to find the photos of
// everyone who belonged to the team.
std::vector<std::string> GlobalTeamsManager::playerIds(const std::string& teamId) {
    return dbQueue_.sync([&] {
        std::vector<std::string> ids;
        if (!db_) return ids;
        Statement st(db_, "SELECT player_id FROM players WHERE team_id = ?");
        if (!st.ok()) return ids;
        st.bindText(1, teamId);
        while (st.step() == SQLITE_ROW)
            if (!st.isNull(0)) ids.push_back(st.text(0));
        return ids;
    });
}

TeamsResult<std::string> GlobalTeamsManager::addPlayer(const std::string& teamId, const PlayerFields& fields,
                                                       const std::optional<std::string>& id) {
    // A caller that brings its own id gets the same one back on success.
    const std::string playerId = id.value_or(newUuidString());
    return dbQueue_.sync([&]() -> TeamsResult<std::string> {
        if (!db_) return std::unexpected(unavailable());
        Statement insert(db_, "INSERT INTO players (player_id, team_id, name, jersey_number, position_id, height_cm, "
                              "weight_kg, date_of_birth, nationality, dominant_foot, color_indicator, notes, "
                              "is_active, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
        if (!insert.ok()) return std::unexpected(playerSqliteError(db_));
        insert.bindText(1, playerId);
        insert.bindText(2, teamId);
        // Bound before the savepoint is opened, so a number out of range can return at once with
        // nothing to undo.
        if (!bindPlayerFields(insert, 3, fields)) return std::unexpected(numberOutOfRange());
        const int64_t now = teamsNowMs();
        insert.bindInt64(13, now);
        insert.bindInt64(14, now);
        // A retired player holding the number gives it up rather than his row, so his moment
        // links stay; a failed insert takes that back with it.
        if (Connection::runOnce(db_, "SAVEPOINT add_player") != SQLITE_DONE) return std::unexpected(playerSqliteError(db_));
        // If a retired player holds 9, his number becomes NULL and the new player gets 9. If an
        // active player holds it, this update matches no row and the insert below fails with
        // `numberTaken(9)`.
        if (fields.jerseyNumber) {
            Statement release(db_, "UPDATE players SET jersey_number = NULL WHERE team_id = ? AND jersey_number = ? "
                                   "AND is_active = 0");
            release.bindText(1, teamId);
            release.bindInt64(2, *fields.jerseyNumber);
            if (release.ok()) release.step();
        }
        if (insert.step() != SQLITE_DONE) {
            // Taken before the rollback, because the next statements on the connection replace the
            // error code it reads.
            auto failure = playerWriteFailure(db_, fields.jerseyNumber);
            Connection::runOnce(db_, "ROLLBACK TO add_player");
            // ROLLBACK TO undoes the changes but leaves the savepoint open; only RELEASE ends it.
            Connection::runOnce(db_, "RELEASE add_player");
            return std::unexpected(std::move(failure));
        }
        Connection::runOnce(db_, "RELEASE add_player");
        std::puts("✅ Created a player");
        return playerId;
    });
}

// Writes all ten editable fields, so the caller passes the complete set and not just what changed.
// Team, photo and the active list are left as they are.
TeamsResult<void> GlobalTeamsManager::updatePlayer(const std::string& playerId, const PlayerFields& fields) {
    return dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(unavailable());
        Statement st(db_, "UPDATE players SET name = ?, jersey_number = ?, position_id = ?, height_cm = ?, "
                          "weight_kg = ?, date_of_birth = ?, nationality = ?, dominant_foot = ?, color_indicator = ?, "
                          "notes = ?, modified_at = ? WHERE player_id = ?");
        if (!st.ok()) return std::unexpected(playerSqliteError(db_));
        if (!bindPlayerFields(st, 1, fields)) return std::unexpected(numberOutOfRange());
        st.bindInt64(11, teamsNowMs());
        st.bindText(12, playerId);
        // No number is freed here as in `addPlayer`: one already in use in the team comes back as
        // `numberTaken`.
        if (st.step() != SQLITE_DONE) return std::unexpected(playerWriteFailure(db_, fields.jerseyNumber));
        // SQLite reports an UPDATE that matches no row as done; only the change count reveals an
        // unknown id. A matching row counts even when its values stay the same.
        if (sqlite3_changes(db_) == 0) return std::unexpected(TeamsError::database("No such record"));
        std::puts("✅ Updated a player");
        return {};
    });
}

// An id without a row is a success here, since the outcome asked for already holds.
TeamsResult<void> GlobalTeamsManager::deletePlayer(const std::string& playerId) {
    auto deleted = dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(unavailable());
        Statement st(db_, "DELETE FROM players WHERE player_id = ?");
        if (!st.ok()) return std::unexpected(playerSqliteError(db_));
        st.bindText(1, playerId);
        if (st.step() != SQLITE_DONE) return std::unexpected(playerSqliteError(db_));
        return {};
    });
    // The file goes only after the row is gone, so a failed delete leaves the player with his
    // photo.
    if (deleted) removePhotoFile(playerId);
    return deleted;
}

// All or nothing: the ids are counted first, and a single unknown one refuses the call before any
// row changes. An empty list succeeds without touching the database.
TeamsResult<void> GlobalTeamsManager::setOnActiveList(bool onList, const std::vector<std::string>& ids) {
    // Duplicates must go, because IN counts each row once: "a", "a", "b" gives two placeholders
    // and an expected count of 2, where the raw list would expect 3 and be refused.
    const std::set<std::string> unique(ids.begin(), ids.end());
    if (unique.empty()) return {};
    std::string placeholders;
    for (size_t i = 0; i < unique.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
    return dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(unavailable());
        Statement count(db_, "SELECT COUNT(*) FROM players WHERE player_id IN (" + placeholders + ")");
        if (!count.ok()) return std::unexpected(playerSqliteError(db_));
        int position = 1;
        // A set iterates in a fixed order, and the number of bindings equals the number of
        // placeholders built from it.
        for (const auto& id : unique) count.bindText(position++, id);
        if (count.step() != SQLITE_ROW) return std::unexpected(playerSqliteError(db_));
        if (count.int64(0) != static_cast<int64_t>(unique.size()))
            return std::unexpected(TeamsError::database("No such record"));
        Statement update(db_, "UPDATE players SET on_active_list = ?, modified_at = ? WHERE player_id IN (" +
                                  placeholders + ")");
        if (!update.ok()) return std::unexpected(playerSqliteError(db_));
        update.bindInt64(1, onList ? 1 : 0);
        update.bindInt64(2, teamsNowMs());
        // Parameters 1 and 2 hold the flag and the time, so the ids start at 3.
        position = 3;
        for (const auto& id : unique) update.bindText(position++, id);
        if (update.step() != SQLITE_DONE) return std::unexpected(playerSqliteError(db_));
        if (sqlite3_changes(db_) == 0) return std::unexpected(TeamsError::database("No such record"));
        return {};
    });
}

// Derived from the database's own path, so the photos lie beside whichever database file is in
// use.
std::filesystem::path GlobalTeamsManager::photoFolder() const { return dbPath_.parent_path() / "PlayerPhotos"; }

std::optional<std::filesystem::path> GlobalTeamsManager::photoURL(const PlayerInfo& player) const {
    if (!player.photoPath || player.photoPath->empty()) return std::nullopt;
    // Stored names are file names of the folder; anything that would climb out is not a photo.
    const std::filesystem::path name(*player.photoPath);
    // "a/b.jpg" and "/b.jpg" both have a parent path; "." and ".." have none and need their own
    // test.
    if (name.has_parent_path() || name == ".." || name == ".") return std::nullopt;
    auto path = photoFolder() / name;
    std::error_code ignored;
    // With the error code nothing is thrown, and a path that cannot be examined counts as having
    // no photo.
    if (!std::filesystem::exists(path, ignored)) return std::nullopt;
    return path;
}

// Writes the file first and the row second, so the row never names a new photo before its file is
// there.
TeamsResult<void> GlobalTeamsManager::savePlayerPhoto(const std::string& playerId, const std::string& bytes) {
    const std::string fileName = playerId + ".jpg";
    // An id containing a slash would place the file outside the folder; it is refused before
    // anything is created.
    if (std::filesystem::path(fileName).has_parent_path())
        return std::unexpected(TeamsError::database("No such record"));
    std::error_code error;
    std::filesystem::create_directories(photoFolder(), error);
    if (error) return std::unexpected(TeamsError::database(error.message()));
    if (const auto failed = writeFileReplacing(photoFolder() / fileName, bytes))
        return std::unexpected(TeamsError::database(failed.message()));
    auto stored = setPhotoPath(fileName, playerId);
    // For an id without a player the row update fails, and the file just written is removed again.
    if (!stored) removePhotoFile(playerId);
    return stored;
}

TeamsResult<void> GlobalTeamsManager::removePlayerPhoto(const std::string& playerId) {
    // The reverse of saving: the row lets go of the name first, so if that fails the file is still
    // there for it.
    auto cleared = setPhotoPath(std::nullopt, playerId);
    if (cleared) removePhotoFile(playerId);
    return cleared;
}

// Shared by saving, which passes a file name, and removing, which passes none. An unknown player
// is an error, which is how `savePlayerPhoto` learns that its file belongs to nobody.
TeamsResult<void> GlobalTeamsManager::setPhotoPath(const std::optional<std::string>& fileName,
                                                   const std::string& playerId) {
    return dbQueue_.sync([&]() -> TeamsResult<void> {
        if (!db_) return std::unexpected(unavailable());
        Statement st(db_, "UPDATE players SET photo_path = ?, modified_at = ? WHERE player_id = ?");
        if (!st.ok()) return std::unexpected(playerSqliteError(db_));
        st.bindText(1, fileName);
        st.bindInt64(2, teamsNowMs());
        st.bindText(3, playerId);
        if (st.step() != SQLITE_DONE) return std::unexpected(playerSqliteError(db_));
        if (sqlite3_changes(db_) == 0) return std::unexpected(TeamsError::database("No such record"));
        return {};
    });
}

void GlobalTeamsManager::removePhotoFile(const std::string& playerId) const {
    const std::filesystem::path name(playerId + ".jpg");
    // Applies the same rule as `savePlayerPhoto`: an id that forms a path cannot have a stored
    // photo, so there is nothing to remove.
    if (name.has_parent_path()) return;
    std::error_code ignored;
    // A missing file or a failed removal is ignored; by now the database change has succeeded or
    // is already being reported as an error.
    std::filesystem::remove(photoFolder() / name, ignored);
}

} // namespace vantorel
