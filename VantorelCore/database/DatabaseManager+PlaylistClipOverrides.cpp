/*
 * Reads and writes the per-playlist changes to a clip, such as its own title, notes, trim, colour
 * and player, with one row for each pair of playlist and clip. Both readers select the same
 * columns and share overrideFromRow, which also resolves the stored voice note path against the
 * database's location. The upsert either creates the row or merges into the existing one, then
 * reads back the id that is really stored. Each method does its work in one turn on the database
 * queue and reports a statement that fails to prepare before returning.
 */
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/BundleMediaPath.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "records/VoiceNote.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Column order is a contract with overrideFromRow, which reads positions 0 to 15. The single-row
// statement below repeats the same list, so a column added to one must be added at the same place
// in the other.
constexpr std::string_view kListPlaylistClipOverridesSql =
    "SELECT id, playlist_id, clip_id, display_order, notes_override, custom_title, embedded_media_path, "
    "created_at, modified_at, trim_start_ms, trim_end_ms, row_color_hex, player_id, from_roster, "
    "voice_note_path, voice_note_holds FROM playlist_clip_overrides WHERE playlist_id = ? "
    "ORDER BY display_order ASC";
constexpr std::string_view kOnePlaylistClipOverrideSql =
    "SELECT id, playlist_id, clip_id, display_order, notes_override, custom_title, embedded_media_path, "
    "created_at, modified_at, trim_start_ms, trim_end_ms, row_color_hex, player_id, from_roster, "
    "voice_note_path, voice_note_holds FROM playlist_clip_overrides WHERE playlist_id = ? AND clip_id = ?";
// On conflict the columns fall into three groups. Plain assignments overwrite, so a NULL clears
// them; COALESCE columns keep the stored value when the new one is NULL; id, created_at and the
// voice note columns are not assigned and survive. For a row with title "A" and media path "p", an
// upsert passing neither leaves the title NULL and the path "p". The conflict target relies on a
// uniqueness constraint over playlist_id and clip_id.
constexpr std::string_view kUpsertSql =
    "INSERT INTO playlist_clip_overrides ( id, playlist_id, clip_id, display_order, notes_override, custom_title, "
    "embedded_media_path, trim_start_ms, trim_end_ms, row_color_hex, player_id, from_roster, created_at, "
    "modified_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(playlist_id, clip_id) DO UPDATE "
    "SET display_order = excluded.display_order, notes_override = excluded.notes_override, "
    "custom_title = excluded.custom_title, embedded_media_path = COALESCE(excluded.embedded_media_path, "
    "embedded_media_path), trim_start_ms = excluded.trim_start_ms, trim_end_ms = excluded.trim_end_ms, "
    "row_color_hex = excluded.row_color_hex, player_id = COALESCE(excluded.player_id, player_id), "
    "from_roster = COALESCE(excluded.from_roster, from_roster), modified_at = excluded.modified_at";
// Looks the row up by its pair, not by the new id, because after an update the generated id exists
// nowhere in the table.
constexpr std::string_view kStoredIdSql =
    "SELECT id FROM playlist_clip_overrides WHERE playlist_id = ? AND clip_id = ?";
constexpr std::string_view kDeletePlaylistClipOverridesSql = "DELETE FROM playlist_clip_overrides WHERE playlist_id = ? AND clip_id = ?";

// The default argument is evaluated where the function is called, so the diagnostic points at the
// failing method. Passing it on explicitly matters, as otherwise the location would be this
// helper.
void reportOverrideFailure(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::database(DiagnosticSeverity::error, std::move(message), std::nullopt, where);
}

// Expects st to be standing on a row of one of the two select statements above. Optional columns
// stay empty when NULL, so a caller can tell "no override" from an override with empty text.
PlaylistClipOverride overrideFromRow(const Statement& st, const std::string& databasePath) {
    PlaylistClipOverride entry;
    entry.id = st.text(0);
    entry.playlistId = st.text(1);
    entry.clipId = st.text(2);
    entry.displayOrder = static_cast<int32_t>(st.int64(3));
    entry.notesOverride = st.optionalText(4);
    entry.customTitle = st.optionalText(5);
    entry.embeddedMediaPath = st.optionalText(6);
    entry.createdAt = dateFromStoredMilliseconds(st.int64(7));
    // modifiedAt is left unset when the column is NULL, instead of turning into the date for zero
    // milliseconds.
    if (const auto modified = st.optionalInt64(8)) entry.modifiedAt = dateFromStoredMilliseconds(*modified);
    entry.trimStartMs = st.optionalInt64(9);
    entry.trimEndMs = st.optionalInt64(10);
    entry.rowColorHex = st.optionalText(11);
    entry.playerId = st.optionalText(12);
    // NULL and 0 both read as false. NULL is what the upsert stores when a row is created without
    // the flag.
    entry.fromRoster = !st.isNull(13) && static_cast<int32_t>(st.int64(13)) != 0;
    if (const auto path = st.optionalText(14)) {
        // A recording whose stored text leaves the media folder is not offered at all.
        if (const auto resolved = BundleMediaPath::resolve(*path, databasePath)) {
            VoiceNote note;
            note.path = *resolved;
            // The start offset and the holds are decoded together from one stored text; a NULL
            // column is handed on as an empty optional, so the note itself is still returned.
            std::tie(note.fromMs, note.holds) = VoiceNote::timing(st.optionalText(15));
            entry.voiceNote = std::move(note);
        }
    }
    return entry;
}

} // namespace

// Returns the playlist's overrides by display order. Clips without an override have no entry here,
// so the result is not a list of the playlist's clips.
std::vector<PlaylistClipOverride> DatabaseManager::getPlaylistClipOverrides(const std::string& playlistId) {
    return queue().sync([&] {
        std::vector<PlaylistClipOverride> entries;
        sqlite3* db = connection();
        if (db == nullptr) return entries;
        Statement st(db, kListPlaylistClipOverridesSql);
        if (!st.ok()) {
            reportOverrideFailure("DatabaseManager.getPlaylistClipOverrides: Failed to prepare: " +
                                  Connection::errorMessage(db));
            return entries;
        }
        st.bindText(1, playlistId);
        // Fetched once before the loop, since every row resolves its voice note against the same
        // database path.
        const std::string path = databasePath();
        while (st.step() == SQLITE_ROW) entries.push_back(overrideFromRow(st, path));
        return entries;
    });
}

// An empty result covers no database, a failed prepare and a pair without an override; only the
// failed prepare is reported.
std::optional<PlaylistClipOverride> DatabaseManager::getPlaylistClipOverride(const std::string& playlistId,
                                                                           const std::string& clipId) {
    return queue().sync([&]() -> std::optional<PlaylistClipOverride> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        Statement st(db, kOnePlaylistClipOverrideSql);
        if (!st.ok()) {
            reportOverrideFailure("DatabaseManager.getPlaylistClipOverride: Failed to prepare: " +
                                  Connection::errorMessage(db));
            return std::nullopt;
        }
        st.bindText(1, playlistId);
        st.bindText(2, clipId);
        if (st.step() != SQLITE_ROW) return std::nullopt;
        return overrideFromRow(st, databasePath());
    });
}

// Creates or updates the override for the pair and returns the id of its row. Leaving out
// embeddedMediaPath or playerId, or passing fromRoster as false, keeps what is stored, so this
// method cannot clear those three. Leaving out notes, title, trim or colour does clear them, so a
// caller changing one of these has to pass the current values of the others.
std::expected<std::string, DatabaseError> DatabaseManager::upsertPlaylistClipOverride(
    const std::string& playlistId, const std::string& clipId, int64_t displayOrder,
    const std::optional<std::string>& notesOverride, const std::optional<std::string>& customTitle,
    const std::optional<std::string>& embeddedMediaPath, std::optional<int64_t> trimStartMs,
    std::optional<int64_t> trimEndMs, const std::optional<std::string>& rowColorHex,
    const std::optional<std::string>& playerId, bool fromRoster) {
    // displayOrder arrives as 64 bits but is bound and read back as 32, so a larger value is
    // refused here before the queue is entered.
    if (!fitsInt32(displayOrder)) return std::unexpected(DatabaseError::executionFailed("display order out of range"));
    // The storable check applies to bundle-relative paths; a path of another kind, or none, goes
    // on to the binding as given.
    if (embeddedMediaPath && BundleMediaPath::isBundleRelative(*embeddedMediaPath) &&
        !BundleMediaPath::isStorable(*embeddedMediaPath))
        return std::unexpected(DatabaseError::executionFailed("media path outside the bundle's media folder"));
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kUpsertSql);
        if (!st.ok()) {
            reportOverrideFailure("DatabaseManager.upsertPlaylistClipOverride: Failed to prepare: " +
                                  Connection::errorMessage(db));
            return prepareFailure(db);
        }
        const int64_t stamp = nowStoredMilliseconds();
        // A fresh id is generated on every call but is used only if the row is new; an update
        // discards it.
        st.bindText(1, newUuidString());
        st.bindText(2, playlistId);
        st.bindText(3, clipId);
        st.bindInt32(4, displayOrder);
        st.bindText(5, notesOverride);
        st.bindText(6, customTitle);
        st.bindText(7, embeddedMediaPath);
        st.bindInt64(8, trimStartMs);
        st.bindInt64(9, trimEndMs);
        st.bindText(10, rowColorHex);
        st.bindText(11, playerId);
        // NULL, never 0, so that an update without the flag keeps a stored 1.
        if (fromRoster) st.bindInt64(12, 1);
        else st.bindNull(12);
        // Both times are bound from one stamp, so a new row has them equal. On an update only
        // modified_at is taken from it, and the original created_at remains.
        st.bindInt64(13, stamp);
        st.bindInt64(14, stamp);
        // The statement returns no rows, so SQLITE_DONE is its only successful outcome. Reaching
        // it also means the write is complete before the id is looked up below.
        if (st.step() != SQLITE_DONE) {
            reportOverrideFailure("DatabaseManager.upsertPlaylistClipOverride: Failed to write: " +
                                  Connection::errorMessage(db));
            return executionFailure(db);
        }
        // An update keeps the row's own id, which is the one callers must hold on to.
        Statement stored(db, kStoredIdSql);
        stored.bindText(1, playlistId);
        stored.bindText(2, clipId);
        if (!stored.ok() || stored.step() != SQLITE_ROW)
            return executionFailure(db);
        // Reading the id in the same queue turn as the write keeps other work on the queue from
        // changing or deleting the row in between.
        return stored.text(0);
    });
}

// Removes the override only; the statement does not touch the clip or the playlist. Deleting a
// pair that has no row also ends in SQLITE_DONE and therefore counts as success.
std::expected<void, DatabaseError> DatabaseManager::deletePlaylistClipOverride(const std::string& playlistId,
                                                                               const std::string& clipId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kDeletePlaylistClipOverridesSql);
        if (!st.ok()) {
            reportOverrideFailure("DatabaseManager.deletePlaylistClipOverride: Failed to prepare: " +
                                  Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, playlistId);
        st.bindText(2, clipId);
        if (st.step() != SQLITE_DONE) {
            reportOverrideFailure("DatabaseManager.deletePlaylistClipOverride: Failed to delete: " +
                                  Connection::errorMessage(db));
            return executionFailure(db);
        }
        return {};
    });
}

} // namespace vantorel
