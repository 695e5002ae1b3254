#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/Connection.h"
#include "playbook/PlaybookManifest.h"
#include "playlist/PlaylistFileManifest.h"

namespace vantorel {

// The index database "playbook.db" of the open playbook: written beside the manifests, never read
// back, so a damaged one only costs log lines. Main thread only; each statement commits alone.
class PlaybookDatabase {
public:
    explicit PlaybookDatabase(std::string dbPath) : dbPath_(std::move(dbPath)) {}

    const std::string& dbPath() const { return dbPath_; }
    // The open connection, or null before opening, after closing and when opening failed.
    sqlite3* db() const { return db_.handle(); }

    // Opens (creating the file when missing) in write-ahead-log mode; a failure is logged. A file
    // that holds tables other than the index's, or is no database, is refused and left unchanged.
    void open();
    // Creates the three tables and their indexes when missing; a failure is logged.
    void createTables();
    void updateClipCount(const std::string& id, int64_t count);
    // Removes the playlist's rows from every table; other playlists' rows stay.
    void deletePlaylist(const std::string& id);
    void close() { db_ = Connection(); }

    // The index row of a playlist entry, imported and modified now; failures are not examined.
    void insertPlaylist(const PlaybookPlaylistEntry& entry);
    // One row per clip, each under a new row id, numbered by its place in `clips` or by its own
    // display order.
    void insertClipRows(const std::string& playlistId, const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                        bool byDisplayOrder = false);

private:
    std::string dbPath_;
    Connection db_;
};

} // namespace vantorel
