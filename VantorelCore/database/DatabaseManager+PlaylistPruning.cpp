/*
 * Removes the ids of clips that no longer exist from the clip_ids lists of playlists, then deletes
 * the clip overrides left without a clip. It first reads the lists and collects the changed ones,
 * then writes them back, using the connection the caller passes in. It opens no transaction
 * itself, so a caller that wants the steps to succeed or fail together has to provide one.
 */
#include <nlohmann/json.hpp>

#include <cassert>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// The ids of a playlist's `clip_ids` text, or nothing when it is not a JSON array of strings.
std::optional<std::vector<std::string>> clipIds(const std::string& text) {
    // One element that is not a string rejects the whole list, so a rewrite cannot silently drop
    // content it did not understand. An empty array is valid and gives an empty list.
    const auto parsed = parseJson(text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& element : *parsed) {
        if (!element.is_string()) return std::nullopt;
        ids.push_back(element.get<std::string>());
    }
    return ids;
}

} // namespace

std::expected<int64_t, DatabaseError>
DatabaseManager::pruneMissingClipsFromPlaylists(const std::optional<std::string>& projectId, sqlite3* db) {
    // Must already run on the database queue. Without a project id the playlists of all projects
    // are handled.
    assert(queue().isCurrent());
    struct Pruned {
        std::string playlistId;
        std::vector<std::string> kept;
    };
    // Changes are collected first and written after this block, so the playlists table is not
    // updated while a SELECT is still walking through it.
    std::vector<Pruned> changed;
    int64_t removed = 0;
    {
        Statement playlists(db, projectId ? "SELECT playlist_id, clip_ids FROM playlists WHERE project_id = ?"
                                          : "SELECT playlist_id, clip_ids FROM playlists");
        if (!playlists.ok()) return prepareFailure(db);
        if (projectId) playlists.bindText(1, *projectId);
        Statement exists(db, "SELECT 1 FROM clips WHERE clip_id = ?");
        if (!exists.ok()) return prepareFailure(db);
        int rc = 0;
        while ((rc = playlists.step()) == SQLITE_ROW) {
            const auto ids = clipIds(playlists.text(1));
            if (!ids) continue; // unreadable lists are left as they are
            Pruned pruned{playlists.text(0), {}};
            for (const auto& id : *ids) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                exists.reset();
                exists.bindText(1, id);
                const int found = exists.step();
                if (found == SQLITE_ROW) {
                    pruned.kept.push_back(id);
                } else if (found != SQLITE_DONE) {
                    return executionFailure(db);
                }
            }
            // Order and duplicates of the surviving ids are kept, and each lost entry counts. For
            // the list a, b, a, c where only b exists, kept is b and removed grows by 3.
            if (pruned.kept.size() < ids->size()) {
                removed += static_cast<int64_t>(ids->size() - pruned.kept.size());
                changed.push_back(std::move(pruned));
            }
        }
        // Tells the normal end of the rows from a read error, so a partly read table does not lead
        // to any writes.
        if (rc != SQLITE_DONE) return executionFailure(db);
    }

    Statement update(db, "UPDATE playlists SET clip_ids = ?, modified_at = ? WHERE playlist_id = ?");
    if (!update.ok()) return prepareFailure(db);
    const int64_t modifiedAt = nowStoredMilliseconds(); // one change: every playlist it touched gets one time
    for (const auto& pruned : changed) {
        update.reset();
        update.bindText(1, nlohmann::json(pruned.kept).dump());
        update.bindInt64(2, modifiedAt);
        update.bindText(3, pruned.playlistId);
        if (update.step() != SQLITE_DONE) return executionFailure(db);
    }

    // Overrides with an embedded media path stay even when their clip is gone. Rows deleted here
    // are not part of the returned count, which covers list entries only.
    Statement overrides(db, projectId
                                ? "DELETE FROM playlist_clip_overrides WHERE embedded_media_path IS NULL "
                                  "AND NOT EXISTS (SELECT 1 FROM clips WHERE clips.clip_id = playlist_clip_overrides.clip_id) "
                                  "AND playlist_id IN (SELECT playlist_id FROM playlists WHERE project_id = ?)"
                                : "DELETE FROM playlist_clip_overrides WHERE embedded_media_path IS NULL "
                                  "AND NOT EXISTS (SELECT 1 FROM clips WHERE clips.clip_id = playlist_clip_overrides.clip_id)");
    if (!overrides.ok()) return prepareFailure(db);
    if (projectId) overrides.bindText(1, *projectId);
    if (overrides.step() != SQLITE_DONE) return executionFailure(db);
    return removed;
}

} // namespace vantorel
