/*
 * Keeps a SQLite index of playlists and their clips through one connection that the methods share.
 * Calls go in order: open, then createTables, then the writes; while no connection is held, each
 * writing method returns without doing anything. Values reach the database through prepared
 * statements. The writing methods return nothing, so a caller can't tell from them whether a row
 * was stored.
 */
#include "engines/playbook/PlaybookDatabase.h"

#include <filesystem>
#include <set>

#include <sqlite3.h>

#include "database/OwnDatabaseFile.h"
#include "database/Statement.h"
#include "log/DiagnosticLog.h"
#include "support/Date.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// IF NOT EXISTS makes this fit to run on each start: it adds the tables and indexes that are
// absent but doesn't alter the columns of a table already there. The defaults fill columns that
// the inserts below leave out, such as notes and is_starred of a clip.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS playlists (
    playlist_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    purpose TEXT DEFAULT 'teaching',
    bundle_dir TEXT NOT NULL,
    display_order INTEGER DEFAULT 0,
    clip_count INTEGER DEFAULT 0,
    notes TEXT DEFAULT '',
    imported_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS clips (
    clip_id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL,
    title TEXT NOT NULL,
    game_name TEXT DEFAULT '',
    start_time_ms INTEGER NOT NULL,
    end_time_ms INTEGER NOT NULL,
    media_filename TEXT,
    tags TEXT DEFAULT '[]',
    notes TEXT DEFAULT '',
    display_order INTEGER DEFAULT 0,
    is_starred INTEGER DEFAULT 0,
    custom_title TEXT,
    FOREIGN KEY (playlist_id) REFERENCES playlists(playlist_id)
);
CREATE TABLE IF NOT EXISTS notes (
    note_id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL,
    clip_id TEXT,
    content TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    FOREIGN KEY (playlist_id) REFERENCES playlists(playlist_id)
);
CREATE INDEX IF NOT EXISTS idx_clips_playlist ON clips(playlist_id);
CREATE INDEX IF NOT EXISTS idx_clips_order ON clips(playlist_id, display_order);
CREATE INDEX IF NOT EXISTS idx_notes_playlist ON notes(playlist_id);
)";

// These names have to match the tables in kSchema. A table added there needs its name here too, or
// open would refuse an index that already holds it.
const std::set<std::string> kOwnTables = {"playlists", "clips", "notes"};

} // namespace

void PlaybookDatabase::open() {
    // The former connection is dropped first, so a refused or failed open leaves db() null instead
    // of pointing at the database that was open before.
    db_ = Connection();
    // Another program's database (or no database) under the index's name is left as it is.
    if (!mayHoldOwnTables(dbPath_, kOwnTables)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::database,
                           "PlaybookDB: playbook.db is not a playbook index, so it was left unchanged");
        return;
    }
    auto opened = Connection::open(dbPath_, Connection::Mode::create);
    if (!opened) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::database,
                           "PlaybookDB: Failed to open the playbook database");
        return;
    }
    db_ = std::move(*opened);
    (void)Connection::runOnce(db(), "PRAGMA journal_mode=WAL");
    (void)Connection::runOnce(db(), "PRAGMA synchronous=NORMAL");
}

void PlaybookDatabase::createTables() {
    if (!db()) return;
    const auto created = Connection::execute(db(), kSchema);
    if (!created) {
        // An empty error text would leave the log line ending in a bare colon.
        const std::string reason = created.error().empty() ? "unknown" : created.error();
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::database,
                           "PlaybookDB: Schema creation failed: " + reason);
    }
}

// Changes the count and the modification time and keeps imported_at. An id without a row matches
// nothing, yet the step still ends in SQLITE_DONE, so no warning is logged for it.
void PlaybookDatabase::updateClipCount(const std::string& id, int64_t count) {
    if (!db()) return;
    Statement statement(db(), "UPDATE playlists SET clip_count = ?, modified_at = ? WHERE playlist_id = ?");
    if (!statement.ok()) return;
    statement.bindInt32(1, count);
    statement.bindInt64(2, Date::now().unixMilliseconds());
    statement.bindText(3, id);
    if (statement.step() != SQLITE_DONE)
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Playbook: clip count not updated — " + Connection::errorMessage(db()));
}

// The rows that refer to the playlist go first and the playlist's own row last. With foreign keys
// enforced, SQLite would refuse to delete a playlist that clips or notes still point to.
void PlaybookDatabase::deletePlaylist(const std::string& id) {
    if (!db()) return;
    // Each goes on when the one before it failed: the index is best effort.
    for (const char* sql : {"DELETE FROM clips WHERE playlist_id = ?", "DELETE FROM notes WHERE playlist_id = ?",
                            "DELETE FROM playlists WHERE playlist_id = ?"}) {
        Statement statement(db(), sql);
        if (!statement.ok()) continue;
        statement.bindText(1, id);
        (void)statement.step();
    }
}

// REPLACE removes a row with the same playlist_id and inserts a new one. An existing playlist
// therefore gets a new imported_at, and the notes column, which isn't listed, falls back to its
// default.
void PlaybookDatabase::insertPlaylist(const PlaybookPlaylistEntry& entry) {
    if (!db()) return;
    Statement row(db(), "INSERT OR REPLACE INTO playlists (playlist_id, name, purpose, bundle_dir, display_order, "
                        "clip_count, imported_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!row.ok()) return;
    // One reading of the clock serves both time columns, so a fresh row has equal import and
    // modification times.
    const auto now = Date::now().unixMilliseconds();
    row.bindText(1, entry.id);
    row.bindText(2, entry.name);
    row.bindText(3, entry.purpose);
    row.bindText(4, entry.bundleDirectoryName);
    row.bindInt64(5, entry.displayOrder);
    row.bindInt64(6, entry.clipCount);
    row.bindInt64(7, now);
    row.bindInt64(8, now);
    (void)row.step();
}

// Adds to what is there: each row gets a new UUID, so REPLACE finds no earlier row of the same
// clip. Calling this twice for one playlist stores its clips twice unless the old rows are deleted
// in between.
void PlaybookDatabase::insertClipRows(const std::string& playlistId,
                                      const std::vector<PlaylistFileManifest::ClipInfo>& clips, bool byDisplayOrder) {
    if (!db()) return;
    for (size_t position = 0; position < clips.size(); ++position) {
        const auto& clip = clips[position];
        Statement row(db(), "INSERT OR REPLACE INTO clips (clip_id, playlist_id, title, game_name, start_time_ms, "
                            "end_time_ms, media_filename, tags, display_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!row.ok()) continue;
        std::string tags;
        // The separator is put in only once there is text before it: the tags "press" and "corner"
        // give "press,corner", and no tags give an empty string.
        for (const auto& tag : clip.tags) tags += (tags.empty() ? "" : ",") + tag;
        row.bindText(1, newUuidString());
        row.bindText(2, playlistId);
        row.bindText(3, clip.title);
        row.bindText(4, clip.gameName.value_or(""));
        row.bindInt64(5, clip.startTimeMs);
        row.bindInt64(6, clip.endTimeMs);
        row.bindText(7, clip.mediaFilename);
        row.bindText(8, tags);
        // For clips whose own display orders are 5, 2 and 9, the default stores 0, 1 and 2, while
        // byDisplayOrder stores 5, 2 and 9. A clip whose statement failed leaves a gap, since the
        // position moves on regardless.
        row.bindInt32(9, byDisplayOrder ? clip.displayOrder : static_cast<int64_t>(position));
        (void)row.step();
    }
}

} // namespace vantorel
