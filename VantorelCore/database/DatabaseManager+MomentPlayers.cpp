/*
 * Keeps the links between moments and players in moment_players and answers questions about them
 * from both sides. Calls that take no handle enter the database queue, fetch the connection there
 * and bind their arguments to prepared SQL. Without a connection, writers return an error and
 * readers an empty or false result. Replacing a moment's links runs in a transaction. Two readers
 * finish after leaving the queue block: one resolves player ids against the teams roster, the
 * other adds layers to the moments found.
 */
#include <sqlite3.h>

#include <cassert>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/InListChunks.h"
#include "database/MomentPlayerLinks.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteRow.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// OR IGNORE skips a row that would break a uniqueness constraint and still ends in SQLITE_DONE,
// while the plain insert in kLinkMomentPlayersSql reports such a row as an error.
constexpr std::string_view kLinkOnceSql =
    "INSERT OR IGNORE INTO moment_players (moment_id, player_id, created_at)\nVALUES (?, ?, ?)";
constexpr std::string_view kClearSql = "DELETE FROM moment_players WHERE moment_id = ?";
constexpr std::string_view kLinkMomentPlayersSql = "INSERT INTO moment_players (moment_id, player_id, created_at)\nVALUES (?, ?, ?)";
constexpr std::string_view kUnlinkMomentPlayersSql = "DELETE FROM moment_players WHERE moment_id = ? AND player_id = ?";
// Stops at the open bracket; countMomentPlayers adds the placeholders and closes it.
constexpr std::string_view kAnyOfHead = "SELECT COUNT(*) FROM moment_players WHERE moment_id = ? AND player_id IN (";
constexpr std::string_view kPlayerMomentIdsSql = "SELECT moment_id FROM moment_players WHERE player_id = ?";
// getActivePlayers reads these columns by position, from 0 for player_id to 10 for notes, so a
// change of order here must be made there too.
constexpr std::string_view kRosterSql =
    "SELECT p.player_id, p.team_id, p.first_name, p.last_name, p.jersey_number, p.position, p.height_inches, "
    "p.weight_lbs, p.class_year, p.birth_date, p.notes, p.is_active FROM players p INNER JOIN teams t ON "
    "p.team_id = t.team_id WHERE t.project_id = ? AND p.is_active = 1 ORDER BY p.jersey_number";
constexpr std::string_view kClipRangeSql = "SELECT start_time_ms, end_time_ms FROM clips WHERE clip_id = ?";
// Both times must be equal: for a clip from 1000 to 5000 ms, a moment with exactly those ends
// matches, while one from 1000 to 5001 does not.
constexpr std::string_view kRangeUnlinkSql =
    "DELETE FROM moment_players WHERE player_id = ? AND moment_id IN ( SELECT tag_id FROM tags WHERE game_id = ? "
    "AND start_timestamp_ms = ? AND end_timestamp_ms = ? )";

// The column list comes from SQLiteRow, which also reads the rows, so the two must agree on the
// order. The "t" passed in must match the alias of tags in the query.
std::string playerMomentsSql() {
    return "SELECT " + SQLiteRow::momentColumnList("t") +
           " FROM tags t INNER JOIN moment_players mp ON t.tag_id = mp.moment_id WHERE mp.player_id = ? AND "
           "t.game_id = ? ORDER BY t.start_timestamp_ms ASC";
}

std::unexpected<DatabaseError> noDatabase() { return std::unexpected(DatabaseError::noDatabase()); }

} // namespace

// May be left unset; getPlayersForMoment then works with an empty roster.
std::function<std::vector<PlayerInfo>()> DatabaseManager::teamPlayers;

// Collects the linked ids on the queue, then lets resolvePlayers match them with the roster.
std::vector<Player> DatabaseManager::getPlayersForMoment(const std::string& momentId) {
    const auto ids = queue().sync([&] {
        sqlite3* db = connection();
        return db ? MomentPlayerLinks::linkedPlayerIds(db, momentId) : std::vector<std::string>{};
    });
    // Read after leaving the database queue: the teams database has a queue of its own.
    const auto roster = teamPlayers ? teamPlayers() : std::vector<PlayerInfo>{};
    return MomentPlayerLinks::resolvePlayers(ids, roster);
}

// For code that is already on the database queue and holds the handle. It opens no transaction
// itself, so a caller can make the link part of its own.
std::expected<void, DatabaseError> DatabaseManager::addPlayerToMoment(sqlite3* db, const std::string& momentId,
                                                                      const std::string& playerId) {
    assert(queue().isCurrent());
    if (db == nullptr) return noDatabase();
    Statement st(db, kLinkOnceSql);
    if (!st.ok()) {
        SQLiteDiagnostics::report("prepare moment_players insert", std::nullopt, db);
        return prepareFailure(db);
    }
    st.bindText(1, momentId);
    st.bindText(2, playerId);
    st.bindInt64(3, nowStoredMilliseconds());
    if (st.step() != SQLITE_DONE) {
        SQLiteDiagnostics::report("add player " + playerId + " to moment " + momentId, std::nullopt, db);
        return std::unexpected(DatabaseError{DatabaseError::Kind::insertFailed, {}});
    }
    CoreDiagnostics::database(DiagnosticSeverity::success, "Added player " + playerId + " to moment " + momentId);
    return {};
}

std::expected<void, DatabaseError> DatabaseManager::addPlayerToMoment(const std::string& momentId,
                                                                      const std::string& playerId) {
    return queue().sync([&] { return addPlayerToMoment(connection(), momentId, playerId); });
}

// Replaces the moment's whole set of links with the given players, so an empty list just removes
// them. The delete and the inserts share one transaction, and an error from any step is handed
// back to inTransaction.
std::expected<void, DatabaseError> DatabaseManager::attachPlayersToMoment(const std::string& momentId,
                                                                          const std::vector<std::string>& playerIds) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return noDatabase();
        const int64_t stamp = nowStoredMilliseconds();
        return inTransaction(db, "attach players to moment", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            Statement clear(db, kClearSql);
            if (!clear.ok()) return prepareFailure(db);
            clear.bindText(1, momentId);
            if (clear.step() != SQLITE_DONE)
                return executionFailure(db);
            Statement link(db, kLinkMomentPlayersSql);
            if (!link.ok()) return prepareFailure(db);
            for (const auto& playerId : playerIds) {
                link.reset();
                link.clearBindings();
                link.bindText(1, momentId);
                link.bindText(2, playerId);
                link.bindInt64(3, stamp);
                if (link.step() != SQLITE_DONE) {
                    CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to attach player " + playerId +
                                                                             " to moment: " + Connection::errorMessage(db));
                    return std::unexpected(DatabaseError{DatabaseError::Kind::insertFailed, {}});
                }
            }
            printConsoleLine("✅ Attached " + std::to_string(playerIds.size()) + " player(s) to moment " + momentId);
            return {};
        });
    });
}

// Removing a link that does not exist is still a success; the message then says 0 rows affected.
std::expected<void, DatabaseError> DatabaseManager::removePlayerFromMoment(const std::string& momentId,
                                                                           const std::string& playerId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return noDatabase();
        Statement st(db, kUnlinkMomentPlayersSql);
        if (!st.ok()) {
            SQLiteDiagnostics::report("prepare moment_players delete", std::nullopt, db);
            return prepareFailure(db);
        }
        st.bindText(1, momentId);
        st.bindText(2, playerId);
        if (st.step() != SQLITE_DONE) {
            SQLiteDiagnostics::report("remove player " + playerId + " from moment " + momentId, std::nullopt, db);
            return executionFailure(db);
        }
        CoreDiagnostics::database(DiagnosticSeverity::success, "Removed player " + playerId + " from moment " +
                                                                   momentId + " (" + std::to_string(sqlite3_changes(db)) +
                                                                   " rows affected)");
        return {};
    });
}

// Tells whether at least one of the players is linked to the moment; no total is returned. An
// empty list gives true once there is a connection. A missing connection or a failed prepare gives
// false.
bool DatabaseManager::countMomentPlayers(const std::string& momentId, const std::vector<std::string>& playerIds) {
    return queue().sync([&] {
        sqlite3* db = connection();
        if (db == nullptr) return false;
        if (playerIds.empty()) return true;
        // SQLite limits how many parameters a statement may bind, so a long list is asked in
        // parts, and the first part with a match ends the search.
        for (const auto part : InListChunks::split(playerIds, InListChunks::chunkSize(db, 1))) {
            Statement st(db, std::string(kAnyOfHead) + InListChunks::placeholders(part.size(), ", ") + ")");
            if (!st.ok()) {
                SQLiteDiagnostics::report("count moment players", std::nullopt, db);
                return false;
            }
            st.bindText(1, momentId);
            // Parameter 1 is the moment, so three player ids go to 2, 3 and 4.
            for (size_t i = 0; i < part.size(); ++i) st.bindText(static_cast<int>(i) + 2, part[i]);
            if (st.step() == SQLITE_ROW && st.int64(0) > 0) return true;
        }
        return false;
    });
}

// Finds the player's moments in one game by start time, then adds their layers in a second read
// after the queue block has returned. A moment without an entry in the layer map stays as
// SQLiteRow built it.
std::vector<Moment> DatabaseManager::getMomentsForPlayer(const std::string& playerId, const std::string& gameId) {
    auto moments = queue().sync([&] {
        std::vector<Moment> found;
        sqlite3* db = connection();
        if (db == nullptr) return found;
        Statement st(db, playerMomentsSql());
        if (!st.ok()) {
            CoreDiagnostics::database(DiagnosticSeverity::error,
                                      "DatabaseManager.getMomentsForPlayer: Failed to prepare: " +
                                          Connection::errorMessage(db));
            return found;
        }
        st.bindText(1, playerId);
        st.bindText(2, gameId);
        while (st.step() == SQLITE_ROW) found.push_back(SQLiteRow::moment(st));
        return found;
    });
    // Saves loading the layers of the whole game when there is no moment to put them in.
    if (moments.empty()) return moments;
    auto layers = getLayersForGame(gameId);
    for (auto& moment : moments)
        if (auto found = layers.find(moment.id); found != layers.end()) moment.layers = std::move(found->second);
    return moments;
}

// Covers all games, unlike getMomentsForPlayer. No connection, a failed prepare and a player
// without moments all give an empty set, so the caller cannot tell them apart.
std::set<std::string> DatabaseManager::getMomentIdsForPlayer(const std::string& playerId) {
    return queue().sync([&] {
        std::set<std::string> ids;
        sqlite3* db = connection();
        if (db == nullptr) return ids;
        Statement st(db, kPlayerMomentIdsSql);
        if (!st.ok()) return ids;
        st.bindText(1, playerId);
        while (st.step() == SQLITE_ROW) ids.insert(st.text(0));
        return ids;
    });
}

// Lists a project's active players by jersey number, reaching the project through each player's
// team. A missing connection or a failed prepare gives an empty list and logs nothing here.
std::vector<Player> DatabaseManager::getActivePlayers(const std::string& projectId) {
    return queue().sync([&] {
        std::vector<Player> players;
        sqlite3* db = connection();
        if (db == nullptr) return players;
        Statement st(db, kRosterSql);
        if (!st.ok()) return players;
        st.bindText(1, projectId);
        while (st.step() == SQLITE_ROW) {
            Player player;
            const std::string id = st.text(0);
            // Ids leave here as UUIDs: a stored id in another form is exchanged for a new one,
            // which then differs from the value in the database.
            player.id = isUuidString(id) ? id : newUuidString();
            player.name = st.text(2) + " " + st.text(3);
            player.number = static_cast<int32_t>(st.int64(4));
            player.position = st.text(5);
            player.notes = st.text(10);
            players.push_back(std::move(player));
        }
        return players;
    });
}

// Removes only the links, not the moment or the players. A moment without links is also a success,
// and both failures share the kind deleteFailed.
std::expected<void, DatabaseError> DatabaseManager::deleteMomentPlayers(const std::string& momentId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return noDatabase();
        Statement st(db, kClearSql);
        if (!st.ok()) return std::unexpected(DatabaseError{DatabaseError::Kind::deleteFailed, {}});
        st.bindText(1, momentId);
        if (st.step() != SQLITE_DONE) return std::unexpected(DatabaseError{DatabaseError::Kind::deleteFailed, {}});
        return {};
    });
}

// Works by time rather than by moment id: the clip's start and end are read first, then the player
// is unlinked from the game's moments with exactly that range. No matching moment is a success
// with 0 in the message, but an unknown clip is an error.
std::expected<void, DatabaseError> DatabaseManager::removePlayerFromClipMoments(const std::string& playerId,
                                                                                const std::string& clipId,
                                                                                const std::string& gameId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return noDatabase();
        int64_t startMs = 0;
        int64_t endMs = 0;
        {
            Statement range(db, kClipRangeSql);
            if (!range.ok()) return prepareFailure(db);
            range.bindText(1, clipId);
            if (range.step() != SQLITE_ROW) return std::unexpected(DatabaseError::executionFailed("Clip not found"));
            // The times are copied out because the lookup statement goes out of scope before the
            // delete is prepared.
            startMs = range.int64(0);
            endMs = range.int64(1);
        }
        Statement unlink(db, kRangeUnlinkSql);
        if (!unlink.ok()) return prepareFailure(db);
        unlink.bindText(1, playerId);
        unlink.bindText(2, gameId);
        unlink.bindInt64(3, startMs);
        unlink.bindInt64(4, endMs);
        if (unlink.step() != SQLITE_DONE)
            return executionFailure(db);
        printConsoleLine("🗑️ Removed player " + playerId + " from " + std::to_string(sqlite3_changes(db)) +
                         " moment(s) matching clip " + clipId);
        return {};
    });
}

} // namespace vantorel
