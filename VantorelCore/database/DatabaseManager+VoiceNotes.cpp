/*
 * Sets or clears the voice note of a clip within a playlist, and finds which media paths the
 * database still refers to. The two meet in voice_note_path: a path written by setVoiceNote counts
 * as used in mediaPathsInUse for as long as a row holds it.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"

namespace vantorel {

// Only updates, so the row for this playlist and clip must exist beforehand. Without a note, path
// and timing are both passed on as empty optionals, so they change together.
std::expected<void, DatabaseError> DatabaseManager::setVoiceNote(const std::string& playlistId,
                                                                 const std::string& clipId,
                                                                 const std::optional<VoiceNote>& note) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        std::optional<std::string> path;
        std::optional<std::string> timing;
        if (note) {
            path = note->path;
            timing = VoiceNote::timingJSON(note->holds, note->fromMs);
        }
        const auto done =
            SQLiteQuery::rows(db,
                              "UPDATE playlist_clip_overrides SET voice_note_path = ?1, "
                              "voice_note_holds = ?2, modified_at = ?3 "
                              "WHERE playlist_id = ?4 AND clip_id = ?5",
                              {path, timing, std::to_string(nowStoredMilliseconds()), playlistId, clipId});
        if (!done) {
            logStorageError("DatabaseManager.setVoiceNote: update failed: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        // An UPDATE that matches no row still succeeds in SQLite, so the change count is what
        // reveals a missing entry. Read it before any other write on this connection.
        if (sqlite3_changes(db) < 1) {
            logStorageError("DatabaseManager.setVoiceNote: the entry has no row");
            return std::unexpected(DatabaseError{DatabaseError::Kind::updateFailed, {}});
        }
        return {};
    });
}

} // namespace vantorel

namespace vantorel {

// Returns the subset of the given paths that is in use, with repeats merged by the set. Doubt
// counts as use: without a database all paths come back, and a path whose query gives no result is
// kept, so a failure is not mistaken for an unused file.
std::set<std::string> DatabaseManager::mediaPathsInUse(const std::vector<std::string>& storedPaths) {
    const std::set<std::string> all(storedPaths.begin(), storedPaths.end());
    return queue().sync([&]() -> std::set<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return all;
        std::set<std::string> used;
        for (const auto& path : all) {
            // ?1 is a single parameter used in five comparisons, so one value is enough. A path
            // that is one video's thumbnail and one voice note gives 1 + 0 + 1 = 2.
            const auto n = SQLiteQuery::integer(
                db,
                "SELECT (SELECT count(*) FROM videos WHERE file_path = ?1 OR thumbnail_path = ?1) + "
                "(SELECT count(*) FROM playlist_custom_items WHERE media_path = ?1 OR media_thumbnail_path = ?1) + "
                "(SELECT count(*) FROM playlist_clip_overrides WHERE voice_note_path = ?1)",
                {path});
            if (!n || *n > 0) used.insert(path);
        }
        return used;
    });
}

} // namespace vantorel
