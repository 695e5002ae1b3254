/*
 * Reads and changes a game's videos, and renames or deletes games and whole projects. Whether
 * videos form one merged timeline rests on sequence_order: a timeline's videos are numbered 0, 1,
 * 2 and so on, the others hold NULL. getVideosForGame supplies the current order, and the
 * arrangement and renumbering methods feed its ids back into setVideoSequenceOrder or
 * clearVideoSequenceOrder. Deletion is built from row helpers that expect to run on the queue
 * inside a caller's transaction, so deleting a project reuses the steps for deleting one game.
 */
#include <fmt/format.h>

#include <cassert>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorableValue.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

using Binder = std::function<void(Statement&)>;

// One statement, stepped once, without logging its failure.
std::expected<void, DatabaseError> runStatement(sqlite3* db, std::string_view sql, const Binder& bind,
                                                std::string_view failurePrefix = {}) {
    // The binder is called only after a good prepare. An UPDATE or DELETE that matches no row
    // still ends in SQLITE_DONE, so success does not show that a row was changed.
    Statement st(db, sql);
    if (!st.ok()) return prepareFailure(db);
    bind(st);
    if (st.step() != SQLITE_DONE)
        return executionFailure(db, failurePrefix);
    return {};
}

// These texts go into games.video_mode; a mode other than sequential is written as angles.
std::string videoModeText(GameVideoMode mode) { return mode == GameVideoMode::sequential ? "sequential" : "angles"; }

} // namespace

std::expected<std::vector<DatabaseManager::VideoInfo>, DatabaseError>
DatabaseManager::getVideosForGame(const std::string& gameId) {
    return queue().sync([&]() -> std::expected<std::vector<VideoInfo>, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            CoreDiagnostics::database(DiagnosticSeverity::error,
                                      "DatabaseManager.getVideosForGame: No database connection");
            return std::unexpected(DatabaseError::noDatabase());
        }
        // SQLite sorts NULL before numbers, so videos outside the timeline come first, ordered by
        // import date, and sequenced ones follow. Values 1, NULL, 0 come out as NULL, 0, 1. Other
        // methods here build timelines from this order.
        Statement st(db, "SELECT video_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width, "
                         "resolution_height, sequence_order FROM videos WHERE game_id = ? "
                         "ORDER BY sequence_order ASC, import_date ASC");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, gameId);
        std::vector<VideoInfo> videos;
        // Kept after the loop to tell the end of the rows from a failed step; a partial list would
        // make callers renumber only some of the videos.
        int rc = 0;
        while ((rc = st.step()) == SQLITE_ROW) {
            videos.push_back(VideoInfo{st.text(0), st.text(1), st.text(2), st.int64(3), st.real(4), st.int64(5),
                                       st.int64(6), st.optionalInt64(7)});
        }
        if (rc != SQLITE_DONE) return executionFailure(db);
        return videos;
    });
}

std::expected<void, DatabaseError> DatabaseManager::setVideoCameraAngle(const std::string& videoId,
                                                                        const std::string& cameraAngle) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto done = runStatement(db, "UPDATE videos SET camera_angle = ? WHERE video_id = ?", [&](Statement& st) {
            st.bindText(1, cameraAngle);
            st.bindText(2, videoId);
        });
        if (done) printConsoleLine("✅ Updated video " + videoId + "'s angle");
        return done;
    });
}

std::expected<void, DatabaseError> DatabaseManager::moveVideo(const std::string& videoId, const std::string& toGame) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto done = runStatement(db, "UPDATE videos SET game_id = ? WHERE video_id = ?", [&](Statement& st) {
            st.bindText(1, toGame);
            st.bindText(2, videoId);
        });
        if (done) printConsoleLine("✅ Updated video " + videoId + " game to: " + toGame);
        return done;
    });
}

// Gives each video its position in the list as sequence_order. Videos that are not listed keep
// their old value, so callers pass the full timeline.
std::expected<void, DatabaseError> DatabaseManager::setVideoSequenceOrder(const std::vector<std::string>& videoIds) {
    if (videoIds.empty()) return {};
    // The largest position written is size - 1 and goes through a 32-bit bind, so a list may hold
    // up to 2147483648 videos, whose last position is 2147483647.
    if (!fitsInt32(static_cast<int64_t>(videoIds.size()) - 1))
        return std::unexpected(DatabaseError::executionFailed("too many videos for one merged timeline"));
    // One transaction covers the list, since a failure halfway would leave old and new positions
    // mixed.
    return transaction("set video sequence", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        for (size_t i = 0; i < videoIds.size(); ++i) {
            auto done = runStatement(db, "UPDATE videos SET sequence_order = ? WHERE video_id = ?", [&](Statement& st) {
                st.bindInt32(1, static_cast<int64_t>(i));
                st.bindText(2, videoIds[i]);
            });
            if (!done) return done;
        }
        return {};
    });
}

std::expected<void, DatabaseError> DatabaseManager::clearVideoSequenceOrder(const std::vector<std::string>& videoIds) {
    if (videoIds.empty()) return {};
    return transaction("clear video sequence", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        for (const auto& videoId : videoIds) {
            // NULL, not 0, takes a video off the timeline, as 0 is the first position.
            auto done = runStatement(db, "UPDATE videos SET sequence_order = NULL WHERE video_id = ?",
                                     [&](Statement& st) { st.bindText(1, videoId); });
            if (!done) return done;
        }
        return {};
    });
}

std::expected<void, DatabaseError> DatabaseManager::deleteVideo(const std::string& videoId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto done = runStatement(db, "DELETE FROM videos WHERE video_id = ?",
                                 [&](Statement& st) { st.bindText(1, videoId); });
        if (done) printConsoleLine("🗑️ Deleted video: " + videoId);
        return done;
    });
}

// Closes gaps in the numbering; it clears a value only when a single sequenced video is left. If
// 0, 1, 2 loses its middle video, the remaining 0 and 2 are listed in that order and rewritten as
// 0 and 1. Videos with no position are passed over and stay outside the timeline.
std::expected<void, DatabaseError> DatabaseManager::clearSequenceOrder(const std::string& gameId) {
    const auto videos = getVideosForGame(gameId);
    if (!videos) return std::unexpected(videos.error());
    std::vector<std::string> sequenced;
    for (const auto& video : *videos)
        if (video.sequenceOrder) sequenced.push_back(video.videoId);
    if (sequenced.empty()) return {};
    if (sequenced.size() == 1) return clearVideoSequenceOrder(sequenced); // a one-video timeline does not exist
    return setVideoSequenceOrder(sequenced);
}

std::expected<void, DatabaseError> DatabaseManager::deleteVideo(const std::string& videoId, const std::string& gameId) {
    // Deletion comes first so that the listing used for renumbering no longer holds the video. The
    // two steps are separate, so an error from the second leaves the video deleted.
    if (auto deleted = deleteVideo(videoId); !deleted) return deleted;
    return clearSequenceOrder(gameId);
}

// Turns a merged timeline on or off for all of the game's videos. Switching on numbers them in
// getVideosForGame order, so a game with no positions yet is sequenced by import date.
std::expected<void, DatabaseError> DatabaseManager::setVideoArrangement(const std::string& gameId, bool sequential) {
    const auto videos = getVideosForGame(gameId);
    if (!videos) return std::unexpected(videos.error());
    if (videos->empty()) return {};
    std::vector<std::string> ids;
    for (const auto& video : *videos) ids.push_back(video.videoId);
    // Tested before the one-video check, because switching off is allowed for a single video too.
    if (!sequential) return clearVideoSequenceOrder(ids);
    if (ids.size() == 1)
        return std::unexpected(
            DatabaseError::executionFailed("A merged timeline needs at least two videos; this game has 1."));
    return setVideoSequenceOrder(ids);
}

bool DatabaseManager::hasVideoSequence(const std::string& gameId) {
    // Decided from the video rows, not from games.video_mode; a failed read also gives false.
    const auto videos = getVideosForGame(gameId);
    return videos && inferredGameVideoMode(*videos) == GameVideoMode::sequential;
}

std::expected<void, DatabaseError> DatabaseManager::renameGame(const std::string& gameId, const std::string& name) {
    if (!StorableValue::name(name)) return StorableValue::refused("rename game", "a name holding a NUL or too long");
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto done = runStatement(db, "UPDATE games SET name = ?, modified_at = ? WHERE game_id = ?", [&](Statement& st) {
            st.bindText(1, name);
            st.bindInt64(2, nowStoredMilliseconds());
            st.bindText(3, gameId);
        });
        // A game that is not there is left as it is, and the call still succeeds; only the log tells.
        if (done && sqlite3_changes(db) > 0) printConsoleLine("✅ Renamed game " + gameId);
        return done;
    });
}

std::expected<void, DatabaseError> DatabaseManager::setGameVideoMode(const std::string& gameId, GameVideoMode mode) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return runStatement(db, "UPDATE games SET video_mode = ?, modified_at = ? WHERE game_id = ?",
                            [&](Statement& st) {
                                st.bindText(1, videoModeText(mode));
                                st.bindInt64(2, nowStoredMilliseconds());
                                st.bindText(3, gameId);
                            });
    });
}

std::expected<void, DatabaseError> DatabaseManager::deleteGameRows(const std::string& gameId, sqlite3* db) {
    assert(queue().isCurrent());
    // Read before any row goes, because playlists are pruned by project and the game row is the
    // link to it.
    const auto projectId = queryFirstText(db, "SELECT project_id FROM games WHERE game_id = ?", gameId);
    if (!projectId) return std::unexpected(projectId.error());
    // Shared by the three deletes, which each take the game id as their one parameter.
    const Binder bindGame = [&](Statement& st) { st.bindText(1, gameId); };
    // The schema's cascades take the rows hanging on each of these.
    if (auto done = runStatement(db, "DELETE FROM videos WHERE game_id = ?", bindGame, "Failed to delete videos: ");
        !done)
        return done;
    if (auto done = runStatement(db, "DELETE FROM tags WHERE game_id = ?", bindGame, "Failed to delete moments: ");
        !done)
        return done;
    if (auto done = runStatement(db, "DELETE FROM games WHERE game_id = ?", bindGame); !done) return done;
    // Playlists name clips by id only, so the game's clips must be taken out of them by hand.
    if (*projectId) {
        // Runs last, when the game's clips are already gone and can be found missing. The error
        // inside projectId was handled above; what is left is an optional, and when it is empty
        // there is no project to prune.
        if (auto pruned = pruneMissingClipsFromPlaylists(**projectId, db); !pruned)
            return std::unexpected(pruned.error());
    }
    return {};
}

std::expected<void, DatabaseError> DatabaseManager::deleteProjectRows(const std::string& projectId,
                                                                      const std::vector<std::string>& gameIds,
                                                                      sqlite3* db) {
    assert(queue().isCurrent());
    // The first game that fails ends the loop, and its error goes back through the caller's
    // transaction; the project row goes last.
    for (const auto& gameId : gameIds)
        if (auto deleted = deleteGameRows(gameId, db); !deleted) return deleted;
    return runStatement(db, "DELETE FROM projects WHERE project_id = ?",
                        [&](Statement& st) { st.bindText(1, projectId); });
}

std::expected<void, DatabaseError> DatabaseManager::deleteGame(const std::string& gameId) {
    return transaction("delete game", [&](sqlite3* db) { return deleteGameRows(gameId, db); });
}

std::expected<void, DatabaseError> DatabaseManager::deleteProject(const std::string& projectId) {
    // The ids are collected before the transaction starts, and deleteProjectRows removes only the
    // games named in this list.
    const auto games = getGames(projectId);
    if (!games) return std::unexpected(games.error());
    std::vector<std::string> gameIds;
    for (const auto& game : *games) gameIds.push_back(game.id);
    return transaction("delete project", [&](sqlite3* db) { return deleteProjectRows(projectId, gameIds, db); });
}

} // namespace vantorel
