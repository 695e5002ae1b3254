/*
 * Creates, lists, updates, reorders and deletes the playlists of a project, mapping rows to
 * Playlist objects through playlistFromRow. Filters and clip ids are encoded as text on writing
 * and decoded on reading, and unreadable filter or overlay text reads as absent instead of failing
 * the row. The list order comes from sort_order: new playlists take a number below the smallest
 * one, and reorderPlaylists numbers them afresh from 0. The database work runs on the queue;
 * nextPlaylistSortOrder and queryFirstText expect to be there already.
 */
#include <nlohmann/json.hpp>

#include <cassert>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/PlaylistColumns.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "records/OverlayConfig.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

constexpr std::string_view kCreatePlaylistsSql =
    "INSERT INTO playlists ( playlist_id, project_id, name, purpose, description, filter_criteria, clip_ids, "
    "playlist_type, created_at, sort_order ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Gives the number that puts a new playlist first: 0 for a project without playlists (1 - 1), -1
// when the smallest is 0, -4 when it is -3. Negative values are normal, and no other row has to
// move.
constexpr std::string_view kNextSortOrderPlaylistsSql =
    "SELECT COALESCE(MIN(sort_order), 1) - 1 FROM playlists WHERE project_id = ?";
// playlistFromRow reads these columns by index, so the two must stay in step. Playlists with equal
// sort_order are listed newest first.
constexpr std::string_view kListPlaylistsSql =
    "SELECT playlist_id, project_id, name, purpose, description, filter_criteria, clip_ids, created_at, "
    "modified_at, overlay_config, playlist_type, sort_order FROM playlists WHERE project_id = ? "
    "ORDER BY sort_order ASC, created_at DESC";
constexpr std::string_view kUpdatePlaylistsSql =
    "UPDATE playlists SET name = ?, purpose = ?, description = ?, filter_criteria = ?, clip_ids = ?, "
    "playlist_type = ?, modified_at = ? WHERE playlist_id = ?";
constexpr std::string_view kDeletePlaylistsSql = "DELETE FROM playlists WHERE playlist_id = ?";
constexpr std::string_view kReorderPlaylistsSql =
    "UPDATE playlists SET sort_order = ? WHERE playlist_id = ? AND project_id = ?";
constexpr std::string_view kOverlaySql = "UPDATE playlists SET overlay_config = ? WHERE playlist_id = ?";


// The default location is evaluated at the call, so the report points to the failing method.
void reportPlaylistFailure(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::database(DiagnosticSeverity::error, std::move(message), std::nullopt, where);
}

// The filters as compact JSON, or nothing (stored as NULL) without filters or when they do not encode.
std::optional<std::string> encodeFilters(const std::optional<PlaylistFilters>& filters) {
    if (!filters) return std::nullopt;
    // Converting to text can throw, for instance when a string is not valid UTF-8. The exception
    // stops here and the playlist is saved without filters.
    try {
        return nlohmann::json(*filters).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<PlaylistFilters> decodeFilters(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto decoded = decodeJson<PlaylistFilters>(*text);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

// The overlay settings; nothing when absent or unreadable.
std::optional<OverlayConfig> decodeOverlay(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto decoded = decodeJson<OverlayConfig>(*text);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

// Values that are not recognized get a default: an unknown purpose becomes teaching, and a type
// other than "standalone" becomes reference.
Playlist playlistFromRow(const Statement& st) {
    Playlist playlist;
    playlist.id = st.text(0);
    playlist.projectId = st.text(1);
    playlist.name = st.text(2);
    playlist.purpose = playlistPurposeFromString(st.text(3)).value_or(PlaylistPurpose::teaching);
    playlist.description = st.optionalText(4);
    playlist.filterCriteria = decodeFilters(st.optionalText(5));
    playlist.clipIds = PlaylistColumns::clipIdsOrEmpty(st.text(6));
    playlist.createdAt = dateFromStoredMilliseconds(st.int64(7));
    if (const auto modified = st.optionalInt64(8)) playlist.modifiedAt = dateFromStoredMilliseconds(*modified);
    playlist.overlayConfig = decodeOverlay(st.optionalText(9));
    playlist.playlistType = st.text(10) == "standalone" ? PlaylistType::standalone : PlaylistType::reference;
    playlist.sortOrder = st.int64(11);
    return playlist;
}

} // namespace

// Called inside createPlaylist's queue block, so no other queued work can take the same number
// before the insert. A failed query gives 0, and creation goes on with that.
int64_t DatabaseManager::nextPlaylistSortOrder(const std::string& projectId, sqlite3* db) {
    assert(queue().isCurrent());
    Statement st(db, kNextSortOrderPlaylistsSql);
    if (!st.ok()) return 0;
    st.bindText(1, projectId);
    return st.step() == SQLITE_ROW ? st.int64(0) : 0;
}

std::expected<Playlist, DatabaseError>
DatabaseManager::createPlaylist(const std::string& projectId, const std::string& name, PlaylistPurpose purpose,
                                PlaylistType playlistType, const std::optional<std::string>& description,
                                const std::optional<PlaylistFilters>& filterCriteria,
                                const std::vector<std::string>& clipIds) {
    return queue().sync([&]() -> std::expected<Playlist, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string id = newUuidString();
        // Written to the row and also used for the returned createdAt, so both agree to the
        // millisecond.
        const int64_t stamp = nowStoredMilliseconds();
        const int64_t sortOrder = nextPlaylistSortOrder(projectId, db);

        Statement st(db, kCreatePlaylistsSql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.createPlaylist: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, id);
        st.bindText(2, projectId);
        st.bindText(3, name);
        st.bindText(4, toString(purpose));
        st.bindText(5, description);
        st.bindText(6, encodeFilters(filterCriteria));
        st.bindText(7, PlaylistColumns::encodeClipIds(clipIds));
        st.bindText(8, toString(playlistType));
        st.bindInt64(9, stamp);
        st.bindInt64(10, sortOrder);
        if (st.step() != SQLITE_DONE) {
            reportPlaylistFailure("DatabaseManager.createPlaylist: Failed to insert: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        // Put together from the arguments without reading the row back. Filters that could not be
        // encoded are therefore still present in this object, although the column holds NULL.
        Playlist playlist;
        playlist.id = id;
        playlist.projectId = projectId;
        playlist.name = name;
        playlist.purpose = purpose;
        playlist.playlistType = playlistType;
        playlist.description = description;
        playlist.filterCriteria = filterCriteria;
        playlist.clipIds = clipIds;
        playlist.sortOrder = sortOrder;
        playlist.createdAt = dateFromStoredMilliseconds(stamp);
        return playlist;
    });
}

// A missing connection or a failed preparation is reported and gives an empty list, which looks
// the same to the caller as a project without playlists.
std::vector<Playlist> DatabaseManager::getPlaylists(const std::string& projectId) {
    return queue().sync([&] {
        std::vector<Playlist> playlists;
        sqlite3* db = connection();
        if (db == nullptr) {
            reportPlaylistFailure("DatabaseManager.getPlaylists: No database connection");
            return playlists;
        }
        Statement st(db, kListPlaylistsSql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.getPlaylists: Failed to prepare: " + Connection::errorMessage(db));
            return playlists;
        }
        st.bindText(1, projectId);
        while (st.step() == SQLITE_ROW) playlists.push_back(playlistFromRow(st));
        return playlists;
    });
}

// Replaces the listed columns as a whole, so the caller passes a complete playlist and not just
// the changed fields. Project, sort order, creation time and overlay settings are not written,
// even when they differ in the object. An unknown id changes no row and still succeeds.
std::expected<void, DatabaseError> DatabaseManager::updatePlaylist(const Playlist& playlist) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const int64_t stamp = nowStoredMilliseconds();
        Statement st(db, kUpdatePlaylistsSql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.updatePlaylist: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, playlist.name);
        st.bindText(2, toString(playlist.purpose));
        st.bindText(3, playlist.description);
        st.bindText(4, encodeFilters(playlist.filterCriteria));
        st.bindText(5, PlaylistColumns::encodeClipIds(playlist.clipIds));
        st.bindText(6, toString(playlist.playlistType));
        st.bindInt64(7, stamp);
        st.bindText(8, playlist.id);
        if (st.step() != SQLITE_DONE) {
            reportPlaylistFailure("DatabaseManager.updatePlaylist: Failed to update: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        return {};
    });
}

// The sort numbers of the other playlists stay as they are; gaps do not matter, since only their
// relative order is used.
std::expected<void, DatabaseError> DatabaseManager::deletePlaylist(const std::string& playlistId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kDeletePlaylistsSql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.deletePlaylist: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, playlistId);
        if (st.step() != SQLITE_DONE) {
            reportPlaylistFailure("DatabaseManager.deletePlaylist: Failed to delete: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        return {};
    });
}

// The place in orderedIds becomes the sort number: for c, a, b the rows get 0, 1 and 2, and a
// playlist created afterwards gets -1 and comes first. Playlists left out of the list keep their
// old number, which may then equal a new one.
std::expected<void, DatabaseError> DatabaseManager::reorderPlaylists(const std::string& projectId,
                                                                     const std::vector<std::string>& orderedIds) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kReorderPlaylistsSql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.reorderPlaylists: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        return inTransaction(db, "reorder playlists", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            for (size_t i = 0; i < orderedIds.size(); ++i) {
                st.bindInt64(1, static_cast<int64_t>(i));
                st.bindText(2, orderedIds[i]);
                // The project is part of the condition, so an id from another project matches no
                // row. That is no error, and its number is simply left unused.
                st.bindText(3, projectId);
                if (st.step() != SQLITE_DONE) {
                    reportPlaylistFailure("DatabaseManager.reorderPlaylists: Failed to update '" + orderedIds[i] +
                                          "': " + Connection::errorMessage(db));
                    // The failure is built before the reset so that it describes this step. The
                    // statement outlives the transaction body, so it is reset before control goes
                    // back to inTransaction.
                    auto failure = executionFailure(db);
                    st.reset();
                    return failure;
                }
                // Needed before the next round can bind, since the one statement is prepared
                // before the loop and used for each id.
                st.reset();
                st.clearBindings();
            }
            return {};
        });
    });
}

// Stores the text without checking it; decodeOverlay decides on reading whether it is usable.
// modified_at is left alone, unlike in updatePlaylist.
std::expected<void, DatabaseError>
DatabaseManager::updatePlaylistOverlayConfig(const std::string& playlistId, const std::optional<std::string>& configJson) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kOverlaySql);
        if (!st.ok()) {
            reportPlaylistFailure("DatabaseManager.updatePlaylistOverlayConfig: Failed to prepare: " +
                                  Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, configJson);
        st.bindText(2, playlistId);
        if (st.step() != SQLITE_DONE) {
            reportPlaylistFailure("DatabaseManager.updatePlaylistOverlayConfig: Failed to write: " +
                                  Connection::errorMessage(db));
            return executionFailure(db);
        }
        return {};
    });
}

// Runs a query with exactly one parameter and looks only at the first column of the first row. No
// matching row is a success with an empty optional, so callers can tell "not found" from a
// database error.
std::expected<std::optional<std::string>, DatabaseError>
DatabaseManager::queryFirstText(sqlite3* db, std::string_view sql, std::string_view value) {
    assert(queue().isCurrent());
    Statement st(db, sql);
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, value);
    const int rc = st.step();
    if (rc == SQLITE_ROW) return st.optionalText(0);
    if (rc == SQLITE_DONE) return std::optional<std::string>{};
    return executionFailure(db);
}

// Covers the playlists of all projects and returns the number of removed list entries. The
// transaction makes the rewritten lists and the deleted overrides one unit, which the called
// overload does not do by itself.
std::expected<int64_t, DatabaseError> DatabaseManager::pruneMissingClipsFromPlaylists() {
    return transaction("remove missing playlist clips",
                       [](sqlite3* db) { return pruneMissingClipsFromPlaylists(std::nullopt, db); });
}

} // namespace vantorel
