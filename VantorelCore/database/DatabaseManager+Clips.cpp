/*
 * Stores clips, which are titled time ranges of a game, together with their tags and linked
 * players, and reads them back by id, game, project or player. Public entry points enter the
 * database queue themselves, while the helpers that take a sqlite3 handle expect to be on it
 * already. A new clip is inserted inside a savepoint, then linked to the players of the moments it
 * overlaps, then released. Deletion also takes the clip out of playlists in the same transaction.
 * The two per-player queries at the end read finished moments from the tags table instead of the
 * clips table.
 */
#include <fmt/format.h>

#include <cassert>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/OverlapWindow.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// decodeClip reads these by position, so a new column belongs in both, and in the hand-written
// list of getClipsForProject. thumbnail_path is not among them: clips read through this list come
// back without a thumbnail path.
constexpr std::string_view kClipColumns =
    "clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, created_at, modified_at, is_starred";

// Tags are kept as one JSON array in a text column, so "press" and "goal" become ["press","goal"].
// dump() throws on text that is not valid UTF-8; the clip is then stored with an empty array
// instead of failing to save.
std::string encodeTags(const std::vector<std::string>& tags) {
    try {
        return nlohmann::json(tags).dump();
    } catch (const nlohmann::json::exception&) {
        return "[]";
    }
}

// NULL, unparsable text and JSON that is not an array all read as no tags.
std::vector<std::string> decodeTags(const std::optional<std::string>& text) {
    if (!text) return {};
    const auto parsed = parseJson(*text);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> tags;
    for (const auto& item : *parsed) {
        // One item of another type discards the whole list: ["press", 3] gives no tags, not just
        // "press".
        if (!item.is_string()) return {};
        tags.push_back(item.get<std::string>());
    }
    return tags;
}

// The ten read columns from `first` on.
Clip decodeClip(const Statement& st, int first = 0) {
    // With `first` at 0 the columns are 0 to 9. A query that puts two columns of its own in front
    // would pass 2, which moves the id to column 2 and the star to column 11.
    Clip clip;
    clip.id = st.text(first);
    clip.gameId = st.text(first + 1);
    clip.startTimeMs = st.int64(first + 2);
    clip.endTimeMs = st.int64(first + 3);
    clip.title = st.text(first + 4);
    clip.notes = st.text(first + 5);
    clip.tags = decodeTags(st.optionalText(first + 6));
    clip.createdAt = dateFromStoredMilliseconds(st.int64(first + 7));
    // Left empty for a clip that has not been changed since it was created.
    if (const auto modified = st.optionalInt64(first + 8)) clip.modifiedAt = dateFromStoredMilliseconds(*modified);
    clip.isStarred = st.int64(first + 9) != 0;
    return clip;
}

// Checks clip_id, game_id and title at fixed positions, so it suits queries whose clip columns
// start at 0. findClipByRange has a different column list but the same first seven columns, which
// is why it can use this too.
bool hasClipKeys(const Statement& st) { return !st.isNull(0) && !st.isNull(1) && !st.isNull(4); }

// The caller must be on the database queue. A failed prepare, an unknown id and a row without its
// required columns all give nullopt; the failed prepare alone is logged.
std::optional<Clip> readClip(sqlite3* db, const std::string& clipId) {
    Statement st(db, "SELECT " + std::string(kClipColumns) + " FROM clips WHERE clip_id = ? LIMIT 1");
    if (!st.ok()) {
        logStorageError("DatabaseManager.getClip: Failed to prepare: " + Connection::errorMessage(db));
        return std::nullopt;
    }
    st.bindText(1, clipId);
    if (st.step() != SQLITE_ROW || !hasClipKeys(st)) return std::nullopt;
    return decodeClip(st);
}

// The players of the moments under a new clip; a failing link stops the linking, never the clip.
void linkOverlappingPlayers(sqlite3* db, const Clip& clip) {
    for (const auto& playerId :
         DatabaseManager::getPlayerIdsForTimeRange(db, clip.gameId, clip.startTimeMs, clip.endTimeMs)) {
        // Links made before the failing one stay in the savepoint and are kept if it is released.
        if (!DatabaseManager::linkPlayerToClip(db, clip.id, playerId)) break;
    }
}

// A new clip and its player links are committed once, not once per row. A savepoint rather than
// BEGIN, so that a bracket the caller holds open (beginTransaction) still decides the outcome.
class ClipWrite {
public:
    // A failed SAVEPOINT leaves open_ false. The caller must check isOpen() before writing,
    // because the destructor would then undo nothing.
    explicit ClipWrite(sqlite3* db) : db_(db), open_(Connection::execute(db, "SAVEPOINT clip_write").has_value()) {}
    ~ClipWrite() {
        // ROLLBACK TO undoes the changes but leaves the savepoint itself open, so RELEASE has to
        // follow to remove it. A destructor cannot report an error, hence the dropped result.
        if (open_) (void)Connection::execute(db_, "ROLLBACK TO clip_write; RELEASE clip_write");
    }
    // A copy would end the same savepoint a second time.
    ClipWrite(const ClipWrite&) = delete;
    ClipWrite& operator=(const ClipWrite&) = delete;

    bool isOpen() const { return open_; }
    // Fails when the clip did not reach the file, also when an error on the way had SQLite
    // roll the whole transaction back.
    bool commit() {
        // On failure open_ stays true, so the destructor still rolls back. On success the clip is
        // in the file at once if no transaction surrounds the savepoint; otherwise it becomes part
        // of that outer transaction.
        if (!Connection::execute(db_, "RELEASE clip_write")) return false;
        open_ = false;
        return true;
    }

private:
    // Borrowed: the connection must outlive this object, which never closes it.
    sqlite3* db_;
    bool open_;
};

// Clips made from a player's finished moments.
constexpr std::string_view kPlayerMomentsJoin = " FROM tags t INNER JOIN moment_players mp ON t.tag_id = mp.moment_id"
                                                " WHERE mp.player_id = ? AND t.end_timestamp_ms IS NOT NULL";

} // namespace

// Matches game, start and end exactly: with a clip at 10000-15000, a search for 10000-15001 finds
// nothing. duplicateClip can leave several clips with one range, and without an ORDER BY it is
// unspecified which of them is returned. Errors look the same as no match.
std::optional<Clip> DatabaseManager::findClipByRange(sqlite3* db, const std::string& gameId, int64_t startTimeMs,
                                                     int64_t endTimeMs) {
    assert(queue().isCurrent());
    if (db == nullptr) return std::nullopt;
    Statement st(db, "SELECT clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, thumbnail_path, "
                     "created_at, modified_at, is_starred FROM clips "
                     "WHERE game_id = ? AND start_time_ms = ? AND end_time_ms = ? LIMIT 1");
    if (!st.ok()) return std::nullopt;
    st.bindText(1, gameId);
    st.bindInt64(2, startTimeMs);
    st.bindInt64(3, endTimeMs);
    if (st.step() != SQLITE_ROW || !hasClipKeys(st)) return std::nullopt;
    // Decoded by hand because thumbnail_path sits at column 7 and pushes the later columns one
    // place to the right of where decodeClip expects them.
    Clip clip;
    clip.id = st.text(0);
    clip.gameId = st.text(1);
    clip.startTimeMs = st.int64(2);
    clip.endTimeMs = st.int64(3);
    clip.title = st.text(4);
    clip.notes = st.text(5);
    clip.tags = decodeTags(st.optionalText(6));
    clip.thumbnailPath = st.optionalText(7);
    clip.createdAt = dateFromStoredMilliseconds(st.int64(8));
    // SQLite reads NULL as integer 0, so requiring at least 1 treats an absent time as not
    // modified.
    if (const int64_t modified = st.int64(9); modified >= 1) clip.modifiedAt = dateFromStoredMilliseconds(modified);
    clip.isStarred = st.int64(10) != 0;
    return clip;
}

// Returns the existing clip when the game already has one with this exact range; the title, notes
// and tags passed in are then ignored and the stored clip is not changed. Callers must take the id
// from the result rather than assume a new row.
std::expected<Clip, DatabaseError> DatabaseManager::createClip(const std::string& gameId, int64_t startTimeMs,
                                                               int64_t endTimeMs, const std::string& title,
                                                               const std::string& notes,
                                                               const std::vector<std::string>& tags) {
    return queue().sync([&]() -> std::expected<Clip, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        if (auto existing = findClipByRange(db, gameId, startTimeMs, endTimeMs)) {
            printConsoleLine(fmt::format("📎 Found existing clip for time range {}-{}, reusing: {}", startTimeMs,
                                         endTimeMs, existing->id));
            return *existing;
        }
        Clip clip;
        clip.id = newUuidString();
        clip.gameId = gameId;
        clip.startTimeMs = startTimeMs;
        clip.endTimeMs = endTimeMs;
        clip.title = title;
        clip.notes = notes;
        clip.tags = tags;
        const int64_t createdAt = nowStoredMilliseconds();
        clip.createdAt = dateFromStoredMilliseconds(createdAt);
        // Declared before the statement, so on an early return the statement is destroyed first
        // and the savepoint is rolled back after it.
        ClipWrite write(db);
        if (!write.isOpen()) return executionFailure(db);
        Statement st(db, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, "
                         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, clip.id);
        st.bindText(2, gameId);
        st.bindInt64(3, startTimeMs);
        st.bindInt64(4, endTimeMs);
        st.bindText(5, title);
        st.bindText(6, notes);
        st.bindText(7, encodeTags(tags));
        st.bindInt64(8, createdAt);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        // The insert is finished before the link statements run and the savepoint is released.
        st.finalize();
        linkOverlappingPlayers(db, clip);
        // Returning here leaves the savepoint to the destructor, which removes the clip and its
        // links together.
        if (!write.commit()) return executionFailure(db);
        printConsoleLine(fmt::format("📎 Created new clip: {} for time range {}-{}", clip.id, startTimeMs, endTimeMs));
        return clip;
    });
}

// Makes a second clip with the same game and range, so it does not go through createClip, which
// would hand back the source. The source is read in an earlier, separate queue call; the copy is
// made from that snapshot.
std::optional<Clip> DatabaseManager::duplicateClip(const std::string& clipId) {
    const auto source = getClip(clipId);
    if (!source) return std::nullopt;
    return queue().sync([&]() -> std::optional<Clip> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        Clip copy = *source;
        // The copy counts as new: it has its own id and creation time, no modification time and no
        // thumbnail. Title, notes, tags and star are carried over.
        copy.id = newUuidString();
        copy.thumbnailPath.reset();
        copy.modifiedAt.reset();
        const int64_t createdAt = nowStoredMilliseconds();
        copy.createdAt = dateFromStoredMilliseconds(createdAt);
        ClipWrite write(db);
        if (!write.isOpen()) {
            logStorageError("DatabaseManager.duplicateClip: Execution failed: " + Connection::errorMessage(db));
            return std::nullopt;
        }
        Statement st(db, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, "
                         "created_at, is_starred) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) {
            logStorageError("DatabaseManager.duplicateClip: Prepare failed");
            return std::nullopt;
        }
        st.bindText(1, copy.id);
        st.bindText(2, copy.gameId);
        st.bindInt64(3, copy.startTimeMs);
        st.bindInt64(4, copy.endTimeMs);
        st.bindText(5, copy.title);
        st.bindText(6, copy.notes);
        st.bindText(7, encodeTags(copy.tags));
        st.bindInt64(8, createdAt);
        st.bindFlag(9, copy.isStarred);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.duplicateClip: Execution failed: " + Connection::errorMessage(db));
            return std::nullopt;
        }
        st.finalize();
        // Players are worked out again from the moments in the range, not copied from the source's
        // links. A player linked to the source by hand is therefore missing on the copy unless one
        // of those moments has them.
        linkOverlappingPlayers(db, copy);
        if (!write.commit()) {
            logStorageError("DatabaseManager.duplicateClip: Execution failed: " + Connection::errorMessage(db));
            return std::nullopt;
        }
        printConsoleLine("📎 Duplicated clip " + clipId + " → " + copy.id);
        return copy;
    });
}

std::optional<Clip> DatabaseManager::getClip(const std::string& clipId) {
    return queue().sync([&]() -> std::optional<Clip> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getClip: No database connection");
            return std::nullopt;
        }
        return readClip(db, clipId);
    });
}

// An empty list can mean no clips, no connection or a failed prepare; the last two are logged.
std::vector<Clip> DatabaseManager::getClips(const std::string& gameId) {
    return queue().sync([&]() -> std::vector<Clip> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getClips: No database connection");
            return {};
        }
        Statement st(db, "SELECT " + std::string(kClipColumns) +
                             " FROM clips WHERE game_id = ? ORDER BY start_time_ms ASC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getClips: Failed to prepare: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, gameId);
        std::vector<Clip> clips;
        while (st.step() == SQLITE_ROW)
            if (hasClipKeys(st)) clips.push_back(decodeClip(st));
        printConsoleLine(fmt::format("✅ DatabaseManager.getClips: Found {} clips for game {}", clips.size(), gameId));
        return clips;
    });
}

// Clips reach the project through their game, so a clip whose game has no row is left out. A game
// without clips gets no key in the map, so look games up with find() rather than at().
std::map<std::string, std::vector<Clip>> DatabaseManager::getClipsForProject(const std::string& projectId) {
    return queue().sync([&]() -> std::map<std::string, std::vector<Clip>> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT c.clip_id, c.game_id, c.start_time_ms, c.end_time_ms, c.title, c.notes, c.tags, "
                         "c.created_at, c.modified_at, c.is_starred FROM clips c "
                         "INNER JOIN games g ON c.game_id = g.game_id WHERE g.project_id = ? "
                         "ORDER BY c.game_id, c.start_time_ms ASC");
        if (!st.ok()) return {};
        st.bindText(1, projectId);
        std::map<std::string, std::vector<Clip>> clips;
        while (st.step() == SQLITE_ROW) {
            if (!hasClipKeys(st)) continue;
            Clip clip = decodeClip(st);
            // std::move is just a cast here; the key is read before push_back takes the clip's
            // contents.
            clips[clip.gameId].push_back(std::move(clip));
        }
        return clips;
    });
}

// Looks up the project, deletes the row and prunes the playlists, in that order and in one
// transaction. An error from one step is returned out of the transaction callback.
std::expected<void, DatabaseError> DatabaseManager::deleteClip(const std::string& clipId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "delete clip", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            // The analysis is found while the row still exists; the prune must see it gone.
            const auto projectId = queryFirstText(
                c, "SELECT g.project_id FROM clips c JOIN games g ON g.game_id = c.game_id WHERE c.clip_id = ?",
                clipId);
            // Two levels: a failed query is an error and stops the deletion, while a query that
            // found nothing is a success with an empty value inside.
            if (!projectId) {
                logStorageError("DatabaseManager.deleteClip: Failed to find the clip's analysis");
                return std::unexpected(projectId.error());
            }
            // Also runs when no project was found. An unknown clip id then deletes no row and the
            // call succeeds.
            Statement del(c, "DELETE FROM clips WHERE clip_id = ?");
            if (!del.ok()) {
                logStorageError("DatabaseManager.deleteClip: Failed to prepare: " + Connection::errorMessage(c));
                return prepareFailure(c);
            }
            del.bindText(1, clipId);
            if (del.step() != SQLITE_DONE) {
                logStorageError("DatabaseManager.deleteClip: Failed to delete: " + Connection::errorMessage(c));
                return executionFailure(c);
            }
            del.finalize();
            // Without a project there are no playlists to look through, so the prune is skipped.
            if (*projectId) {
                if (auto pruned = pruneMissingClipsFromPlaylists(*projectId, c); !pruned) {
                    logStorageError("DatabaseManager.deleteClip: Failed to take it out of playlists");
                    return std::unexpected(pruned.error());
                }
            }
            return {};
        });
    });
}

namespace {

// The unchecked single-row clip updates: an id without a row changes nothing and succeeds.
// `prepareEvent` empty: the update logs nothing; otherwise both failures are logged.
std::expected<void, DatabaseError> updateClip(sqlite3* db, std::string_view sql,
                                              const std::function<void(Statement&)>& bind,
                                              std::string_view prepareEvent, std::string_view stepFailure) {
    const bool logged = !prepareEvent.empty();
    Statement st(db, sql);
    // A failed prepare returns one general message to the caller; `prepareEvent` goes to the log
    // alone. A failed step uses `stepFailure` for both.
    if (!st.ok()) {
        if (logged) logStorageError(std::string(prepareEvent));
        return std::unexpected(DatabaseError::executionFailed("Failed to prepare statement"));
    }
    // Binding waits until the statement is known to be prepared. The callback must fill each
    // placeholder, since SQLite treats an unbound one as NULL.
    bind(st);
    if (st.step() != SQLITE_DONE) {
        if (logged) logStorageError(std::string(stepFailure));
        return std::unexpected(DatabaseError::executionFailed(std::string(stepFailure)));
    }
    return {};
}

} // namespace

// Starring counts as a modification and renews modified_at. The empty prepare text passed below
// keeps failures out of the log, so the returned error is the sole sign of them.
std::expected<void, DatabaseError> DatabaseManager::setClipStarred(const std::string& clipId, bool isStarred) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return updateClip(
            db, "UPDATE clips SET is_starred = ?, modified_at = ? WHERE clip_id = ?",
            [&](Statement& st) {
                st.bindInt32(1, isStarred ? 1 : 0);
                st.bindInt64(2, nowStoredMilliseconds());
                st.bindText(3, clipId);
            },
            {}, "Failed to toggle clip starred");
    });
}

// Moves both ends of the range. Rows in clip_players stay as they are, so the linked players still
// reflect the earlier range until they are linked or unlinked separately.
std::expected<void, DatabaseError> DatabaseManager::updateClipTimes(const std::string& clipId, int64_t startTimeMs,
                                                                    int64_t endTimeMs) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto updated = updateClip(
            db, "UPDATE clips SET start_time_ms = ?, end_time_ms = ?, modified_at = ? WHERE clip_id = ?",
            [&](Statement& st) {
                st.bindInt64(1, startTimeMs);
                st.bindInt64(2, endTimeMs);
                st.bindInt64(3, nowStoredMilliseconds());
                st.bindText(4, clipId);
            },
            "Failed to prepare update clip times statement", "Failed to update clip times");
        // Printed when the statement succeeds, which includes an id that matched no clip.
        if (updated)
            printConsoleLine(fmt::format("✅ Updated clip times for clip {} - start: {}ms, end: {}ms", clipId,
                                         startTimeMs, endTimeMs));
        return updated;
    });
}

// Takes the new end time, not a length: to make a clip that starts at 10000 last 5000 ms, pass
// 15000. The start is left untouched.
std::expected<void, DatabaseError> DatabaseManager::updateClipDuration(const std::string& clipId, int64_t endTimeMs) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto updated = updateClip(
            db, "UPDATE clips SET end_time_ms = ?, modified_at = ? WHERE clip_id = ?",
            [&](Statement& st) {
                st.bindInt64(1, endTimeMs);
                st.bindInt64(2, nowStoredMilliseconds());
                st.bindText(3, clipId);
            },
            "Failed to prepare update clip duration statement", "Failed to update clip duration");
        if (updated)
            printConsoleLine(
                fmt::format("✅ Updated clip duration for clip {} - new end time: {}ms", clipId, endTimeMs));
        return updated;
    });
}

// Works on the caller's connection and opens no queue block, so it can run inside the savepoint of
// a new clip. Call it from the database queue.
std::expected<void, DatabaseError> DatabaseManager::linkPlayerToClip(sqlite3* db, const std::string& clipId,
                                                                     const std::string& playerId) {
    assert(queue().isCurrent());
    if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
    // OR IGNORE skips a row that would break a uniqueness rule and still ends in SQLITE_DONE, so
    // such a repeated link is reported as success and prints the same line.
    Statement st(db, "INSERT OR IGNORE INTO clip_players (clip_id, player_id, created_at) VALUES (?, ?, ?)");
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, clipId);
    st.bindText(2, playerId);
    st.bindInt64(3, nowStoredMilliseconds());
    if (st.step() != SQLITE_DONE) return executionFailure(db);
    printConsoleLine("✅ Linked player " + playerId + " to clip " + clipId);
    return {};
}

// Links one player after another and returns the first error. There is no transaction around the
// loop, so unless the caller holds one open, links made before the error remain. An empty list
// succeeds.
std::expected<void, DatabaseError> DatabaseManager::linkPlayersToClip(const std::string& clipId,
                                                                      const std::vector<std::string>& playerIds) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        for (const auto& playerId : playerIds)
            if (auto linked = linkPlayerToClip(db, clipId, playerId); !linked) return linked;
        return {};
    });
}

// Removes the link alone; clip and player stay. A pair that was not linked is no error.
std::expected<void, DatabaseError> DatabaseManager::unlinkPlayerFromClip(const std::string& clipId,
                                                                         const std::string& playerId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "DELETE FROM clip_players WHERE clip_id = ? AND player_id = ?");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, clipId);
        st.bindText(2, playerId);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

// The order of the ids is unspecified, as the query does not sort. Failures give an empty list
// without a log entry.
std::vector<std::string> DatabaseManager::getPlayerIdsForClip(const std::string& clipId) {
    return queue().sync([&]() -> std::vector<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT player_id FROM clip_players WHERE clip_id = ?");
        if (!st.ok()) return {};
        st.bindText(1, clipId);
        std::vector<std::string> ids;
        while (st.step() == SQLITE_ROW)
            if (!st.isNull(0)) ids.push_back(st.text(0));
        return ids;
    });
}

// Finds players whose moments overlap the range, both those in moment_players and the one named on
// the moment itself; UNION merges the two and drops repeats. Touching ends do not count: for
// 10000-15000, a moment at 8000-10000 is out and one at 8000-10001 is in. A moment with no end
// time never matches, because comparing NULL is not true.
std::vector<std::string> DatabaseManager::getPlayerIdsForTimeRange(sqlite3* db, const std::string& gameId,
                                                                   int64_t startTimeMs, int64_t endTimeMs) {
    assert(queue().isCurrent());
    if (db == nullptr) {
        logStorageError("DatabaseManager.getPlayerIdsForTimeRange: No database connection");
        return {};
    }
    // The game's longest moment bounds how far back to look. If it lasts 20000 ms and the range
    // starts at 60000, a moment that starts before 40000 is over before the range begins.
    const int64_t earliest =
        OverlapWindow::earliestStart(startTimeMs, OverlapWindow::longestMomentMs(db, gameId));
    // ?4 adds nothing to the answer; it only keeps the scan to the moments that can reach the range.
    Statement st(db, "SELECT DISTINCT player_id FROM ("
                     " SELECT mp.player_id AS player_id FROM moment_players mp"
                     " JOIN tags t ON mp.moment_id = t.tag_id"
                     " WHERE t.game_id = ?1 AND t.start_timestamp_ms < ?2 AND t.end_timestamp_ms > ?3"
                     " AND t.start_timestamp_ms >= ?4"
                     " UNION"
                     " SELECT t.player_id AS player_id FROM tags t"
                     " WHERE t.game_id = ?1 AND t.player_id IS NOT NULL"
                     " AND t.start_timestamp_ms < ?2 AND t.end_timestamp_ms > ?3 AND t.start_timestamp_ms >= ?4"
                     ") ORDER BY player_id");
    if (!st.ok()) {
        logStorageError("DatabaseManager.getPlayerIdsForTimeRange: Failed to prepare statement: " +
                        Connection::errorMessage(db));
        return {};
    }
    st.bindText(1, gameId);
    // The ends are crossed on purpose: ?2 is compared with moment starts and so takes the range's
    // end, while ?3 is compared with moment ends and takes its start. Numbered placeholders serve
    // both halves of the UNION with one bind each.
    st.bindInt64(2, endTimeMs);
    st.bindInt64(3, startTimeMs);
    st.bindInt64(4, earliest);
    std::vector<std::string> ids;
    while (st.step() == SQLITE_ROW)
        if (!st.isNull(0)) ids.push_back(st.text(0));
    return ids;
}

// The results are moments in the form of clips: the id is a tag_id, so passing it to getClip or
// deleteClip would search the clips table for a moment's id. Moments still without an end are
// excluded by the shared join, and a player named only on the moment itself, not in
// moment_players, is not found.
std::vector<Clip> DatabaseManager::getClipsForPlayer(const std::string& playerId) {
    return queue().sync([&]() -> std::vector<Clip> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT DISTINCT t.tag_id, t.game_id, t.tag_category, t.start_timestamp_ms, "
                         "t.end_timestamp_ms, t.notes, t.created_at, t.is_starred" +
                             std::string(kPlayerMomentsJoin) + " ORDER BY t.start_timestamp_ms ASC");
        if (!st.ok()) return {};
        st.bindText(1, playerId);
        std::vector<Clip> clips;
        while (st.step() == SQLITE_ROW) {
            // The id, game and category are needed to fill a clip; a moment without one of them is
            // passed over.
            if (st.isNull(0) || st.isNull(1) || st.isNull(2)) continue;
            Clip clip;
            clip.id = st.text(0);
            clip.gameId = st.text(1);
            clip.title = st.text(2);
            // The category serves as both title and single tag, so the title has to be set first.
            clip.tags = {clip.title};
            clip.startTimeMs = st.int64(3);
            clip.endTimeMs = st.int64(4);
            clip.notes = st.text(5);
            clip.createdAt = dateFromStoredMilliseconds(st.int64(6));
            clip.isStarred = st.int64(7) != 0;
            clips.push_back(std::move(clip));
        }
        printConsoleLine(fmt::format("📊 getClipsForPlayer: Found {} clips for player {}", clips.size(), playerId));
        return clips;
    });
}

// Shares the join with getClipsForPlayer and counts distinct moments, so a moment linked twice
// counts once. The figure can exceed the list's size, since moments the list passes over for a
// missing game or category are counted here.
int64_t DatabaseManager::countClipsForPlayer(const std::string& playerId) {
    return queue().sync([&]() -> int64_t {
        sqlite3* db = connection();
        if (db == nullptr) return 0;
        Statement st(db, "SELECT COUNT(DISTINCT t.tag_id)" + std::string(kPlayerMomentsJoin));
        if (!st.ok()) return 0;
        st.bindText(1, playerId);
        // COUNT gives one row even for an unknown player, with 0 in it; a failure returns 0 as
        // well.
        return st.step() == SQLITE_ROW ? st.int64(0) : 0;
    });
}

} // namespace vantorel
