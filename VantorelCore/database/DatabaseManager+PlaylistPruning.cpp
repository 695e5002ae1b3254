#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

struct PlaylistClips {
    std::string playlistId;
    std::vector<std::string> clipIds;
};

// The playlists whose clip list is a JSON array of strings; others are left alone.
std::expected<std::vector<PlaylistClips>, DatabaseError> readPlaylists(sqlite3* db,
                                                                       const std::optional<std::string>& projectId) {
    Statement st(db, projectId ? "SELECT playlist_id, clip_ids FROM playlists WHERE project_id = ?"
                               : "SELECT playlist_id, clip_ids FROM playlists");
    if (!st.ok()) return std::unexpected(prepareFailedOn(db));
    if (projectId) st.bindText(1, *projectId);
    std::vector<PlaylistClips> playlists;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (st.isNull(0) || st.isNull(1)) continue;
        const auto parsed = nlohmann::json::parse(st.text(1), nullptr, false);
        if (!parsed.is_array()) continue;
        PlaylistClips playlist{st.text(0), {}};
        bool strings = true;
        for (const auto& id : parsed) {
            if (!id.is_string()) {
                strings = false;
                break;
            }
            playlist.clipIds.push_back(id.get<std::string>());
        }
        if (strings) playlists.push_back(std::move(playlist));
    }
    if (rc != SQLITE_DONE) return std::unexpected(executionFailedOn(db));
    return playlists;
}

} // namespace

std::expected<int64_t, DatabaseError> DatabaseManager::pruneMissingClipsFromPlaylists(
    const std::optional<std::string>& projectId, sqlite3* db) {
    auto playlists = readPlaylists(db, projectId);
    if (!playlists) return std::unexpected(playlists.error());
    Statement exists(db, "SELECT 1 FROM clips WHERE clip_id = ?");
    if (!exists.ok()) return std::unexpected(prepareFailedOn(db));
    int64_t removed = 0;
    for (const auto& playlist : *playlists) {
        std::vector<std::string> kept;
        for (const auto& clipId : playlist.clipIds) {
            exists.reset();
            exists.clearBindings();
            exists.bindText(1, clipId);
            const int rc = exists.step();
            if (rc == SQLITE_ROW) kept.push_back(clipId);
            else if (rc != SQLITE_DONE) return std::unexpected(executionFailedOn(db));
        }
        if (kept.size() == playlist.clipIds.size()) continue;
        removed += static_cast<int64_t>(playlist.clipIds.size() - kept.size());
        std::string text = "[]";
        try {
            text = nlohmann::json(kept).dump();
        } catch (const nlohmann::json::exception&) {
        }
        Statement update(db, "UPDATE playlists SET clip_ids = ?, modified_at = ? WHERE playlist_id = ?");
        if (!update.ok()) return std::unexpected(prepareFailedOn(db));
        update.bindText(1, text);
        update.bindInt64(2, nowStoredMilliseconds());
        update.bindText(3, playlist.playlistId);
        if (update.step() != SQLITE_DONE) return std::unexpected(executionFailedOn(db));
    }
    Statement overrides(db, projectId
                                ? "DELETE FROM playlist_clip_overrides WHERE embedded_media_path IS NULL"
                                  " AND playlist_id IN (SELECT playlist_id FROM playlists WHERE project_id = ?)"
                                  " AND NOT EXISTS (SELECT 1 FROM clips c WHERE c.clip_id = playlist_clip_overrides.clip_id)"
                                : "DELETE FROM playlist_clip_overrides WHERE embedded_media_path IS NULL"
                                  " AND NOT EXISTS (SELECT 1 FROM clips c WHERE c.clip_id = playlist_clip_overrides.clip_id)");
    if (!overrides.ok()) return std::unexpected(prepareFailedOn(db));
    if (projectId) overrides.bindText(1, *projectId);
    if (overrides.step() != SQLITE_DONE) return std::unexpected(executionFailedOn(db));
    return removed;
}

} // namespace vantorel
