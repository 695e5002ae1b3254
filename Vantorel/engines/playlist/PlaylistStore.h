#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "database/PlaylistClipOverrideStore.h"
#include "records/Playlist.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

class DatabaseManager;

// What the screens read of a project's playlists, and the few row edits they make without the
// playlist manager, so that they never reach the database; it keeps nothing but the database it was
// given, which may be none.
class PlaylistStore {
public:
    explicit PlaylistStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    std::vector<Playlist> getPlaylists(const std::string& projectId) const;
    std::vector<PlaylistClipWithMetadata> getPlaylistClipsWithMetadata(const std::vector<std::string>& clipIds) const;
    std::vector<PlaylistClipOverride> getPlaylistClipOverrides(const std::string& playlistId) const;
    std::vector<PlaylistCustomItem> getPlaylistCustomItems(const std::string& playlistId) const;
    std::expected<void, DatabaseError> setCustomItemTrim(const std::string& itemId, std::optional<int64_t> trimStartMs,
                                                         std::optional<int64_t> trimEndMs) const;
    std::expected<void, DatabaseError> updatePlaylistOverlayConfig(const std::string& playlistId,
                                                                   const std::optional<std::string>& configJson) const;
    // One setting of one entry, its others kept (a new row goes at the clip's place in `clipIds`).
    std::expected<std::string, DatabaseError> setClipOverride(const PlaylistClipOverrideField& change,
                                                              const std::string& playlistId, const std::string& clipId,
                                                              const std::vector<std::string>& clipIds) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
