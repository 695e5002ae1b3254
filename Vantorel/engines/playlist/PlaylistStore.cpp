/*
 * Passes playlist reads and row edits on to the database, with no caching or checking of its own.
 * The pointer may be null and the forwarding methods dereference it untested, so a caller must
 * find the store true in a bool test before using them. A failed edit comes back as an error
 * value, while the reads return bare vectors with no place for an error.
 */
#include "engines/playlist/PlaylistStore.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::vector<Playlist> PlaylistStore::getPlaylists(const std::string& projectId) const {
    return database_->getPlaylists(projectId);
}

std::vector<PlaylistClipWithMetadata>
PlaylistStore::getPlaylistClipsWithMetadata(const std::vector<std::string>& clipIds) const {
    return database_->getPlaylistClipsWithMetadata(clipIds);
}

std::vector<PlaylistClipOverride> PlaylistStore::getPlaylistClipOverrides(const std::string& playlistId) const {
    return database_->getPlaylistClipOverrides(playlistId);
}

std::vector<PlaylistCustomItem> PlaylistStore::getPlaylistCustomItems(const std::string& playlistId) const {
    return database_->getPlaylistCustomItems(playlistId);
}

std::expected<void, DatabaseError> PlaylistStore::setCustomItemTrim(const std::string& itemId,
                                                                    std::optional<int64_t> trimStartMs,
                                                                    std::optional<int64_t> trimEndMs) const {
    return database_->setCustomItemTrim(itemId, trimStartMs, trimEndMs);
}

std::expected<void, DatabaseError>
PlaylistStore::updatePlaylistOverlayConfig(const std::string& playlistId,
                                           const std::optional<std::string>& configJson) const {
    return database_->updatePlaylistOverlayConfig(playlistId, configJson);
}

std::expected<std::string, DatabaseError>
PlaylistStore::setClipOverride(const PlaylistClipOverrideField& change, const std::string& playlistId,
                               const std::string& clipId, const std::vector<std::string>& clipIds) const {
    // The override store is a temporary built around the same pointer for this one call and is
    // gone once the result is returned.
    return PlaylistClipOverrideStore{database_}.set(change, playlistId, clipId, clipIds);
}

} // namespace vantorel
