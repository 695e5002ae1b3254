/*
 * Caches what adding many clips to one playlist needs from the database, so that a batch does not
 * repeat the same reads for each clip. Each part is read on first use and then kept. The cache
 * does not notice writes by itself: after each one the caller reports it through `noteClip`,
 * `added` or `failed`, which update the kept values or drop them for a new read.
 */
#include "engines/playlist/PlaylistAddBatch.h"

#include <algorithm>

#include "database/DatabaseManager.h"

namespace vantorel {

PlaylistAddBatch::PlaylistAddBatch(DatabaseManager& database, std::string projectId, std::string playlistId)
    : database_(&database), projectId_(std::move(projectId)), playlistId_(std::move(playlistId)) {}

const std::vector<Playlist>& PlaylistAddBatch::playlists() {
    // An empty list also counts as read; only an unset optional triggers the query.
    if (!playlists_) playlists_ = database_->getPlaylists(projectId_);
    return *playlists_;
}

const std::unordered_map<std::string, PlaylistClipOverride>&
PlaylistAddBatch::overrides(const std::string& playlistId) {
    return rowsOf(playlistId);
}

std::unordered_map<std::string, PlaylistClipOverride>& PlaylistAddBatch::rowsOf(const std::string& playlistId) {
    const auto found = overridesByPlaylist_.find(playlistId);
    if (found != overridesByPlaylist_.end()) return found->second;
    std::unordered_map<std::string, PlaylistClipOverride> rows;
    for (auto& row : database_->getPlaylistClipOverrides(playlistId)) {
        // Copied first, because the row that holds the id is moved from in the next call. If a
        // clip id came twice, `try_emplace` would keep the first row.
        const std::string clipId = row.clipId;
        rows.try_emplace(clipId, std::move(row));
    }
    return overridesByPlaylist_.emplace(playlistId, std::move(rows)).first->second;
}

const PlaylistEntryIdentity::ClipsById& PlaylistAddBatch::clipsOfGame(const std::string& gameId) {
    const auto found = clipsByGame_.find(gameId);
    if (found != clipsByGame_.end()) return found->second;
    PlaylistEntryIdentity::ClipsById clips;
    for (Clip& c : database_->getClips(gameId)) {
        const std::string id = c.id;
        clips.try_emplace(id, std::move(c));
    }
    return clipsByGame_.emplace(gameId, std::move(clips)).first->second;
}

// Returns null when the target playlist is not among the project's playlists, which is checked
// before the cache. Otherwise the entries are built once per game from the playlist, that game's
// clips and all override rows of the playlist.
const std::vector<PlaylistEntryIdentity::Entry>* PlaylistAddBatch::entriesOfGame(const std::string& gameId) {
    const auto& all = playlists();
    const auto target = std::ranges::find(all, playlistId_, &Playlist::id);
    if (target == all.end()) return nullptr;
    if (const auto found = entriesByGame_.find(gameId); found != entriesByGame_.end()) return &found->second;
    const auto& clips = clipsOfGame(gameId);
    std::vector<PlaylistClipOverride> rows;
    for (const auto& [clipId, row] : overrides(playlistId_)) rows.push_back(row);
    return &entriesByGame_.emplace(gameId, PlaylistEntryIdentity::identityEntries(*target, clips, rows)).first->second;
}

int64_t PlaylistAddBatch::nextDisplayOrder() {
    // Asked once; later additions move the kept number on in `added`.
    if (!nextDisplayOrder_) nextDisplayOrder_ = database_->nextPlaylistItemDisplayOrder(playlistId_);
    return *nextDisplayOrder_;
}

// Fetches all uncached ids in a single query, so calling it with the whole batch first spares
// `row` a query per clip. An id the database returns nothing for is not remembered and is asked
// for again next time.
void PlaylistAddBatch::readRows(const std::vector<std::string>& clipIds) {
    std::vector<std::string> missing;
    for (const auto& id : clipIds)
        if (!rows_.contains(id)) missing.push_back(id);
    if (missing.empty()) return;
    for (auto& row : database_->getPlaylistClipsWithMetadata(missing)) {
        const std::string id = row.clip.id;
        rows_.insert_or_assign(id, std::move(row));
    }
}

std::optional<PlaylistClipWithMetadata> PlaylistAddBatch::row(const std::string& clipId) {
    readRows({clipId});
    const auto found = rows_.find(clipId);
    if (found == rows_.end()) return std::nullopt;
    return found->second;
}

void PlaylistAddBatch::noteClip(const Clip& clip) {
    // A game not read yet is skipped: starting a map with this one clip would make `clipsOfGame`
    // take it for the complete set.
    if (const auto found = clipsByGame_.find(clip.gameId); found != clipsByGame_.end())
        found->second.insert_or_assign(clip.id, clip);
}

void PlaylistAddBatch::added(const Playlist& target, const std::string& entryClipId, const Clip& clip,
                             int64_t displayOrder) {
    if (playlists_)
        if (const auto it = std::ranges::find(*playlists_, target.id, &Playlist::id); it != playlists_->end())
            *it = target;
    // Must precede the entry update below, which relies on the playlist's rows being loaded and on
    // this clip's row being current.
    rereadEntryRow(entryClipId);
    // With 5 kept, an entry placed at 5 makes it 6, while one placed at 3 leaves it at 5. An unset
    // value stays unset and is read when needed.
    if (nextDisplayOrder_) nextDisplayOrder_ = std::max(*nextDisplayOrder_, displayOrder + 1);
    // The new entry's order is past every other item's, so it is the game's last entry.
    if (const auto found = entriesByGame_.find(clip.gameId); found != entriesByGame_.end()) {
        // Starts without a player; the override row, if there is one, supplies the player and the
        // roster flag.
        PlaylistEntryIdentity::Entry entry{entryClipId, clip.gameId, clip.startTimeMs, clip.endTimeMs, std::nullopt,
                                           false};
        const auto& rows = overridesByPlaylist_.at(playlistId_);
        if (const auto row = rows.find(entryClipId); row != rows.end()) {
            entry.playerId = row->second.playerId;
            entry.fromRoster = row->second.fromRoster;
        }
        found->second.push_back(std::move(entry));
    }
}

// After a failure it is unclear how much was written, so the order number and the game's entries
// are dropped and read anew on next use.
void PlaylistAddBatch::failed(const std::string& entryClipId, const std::string& gameId) {
    rereadEntryRow(entryClipId);
    nextDisplayOrder_.reset();
    entriesByGame_.erase(gameId);
}

// Brings one clip's override in line with the database, erasing the kept row when none is stored.
void PlaylistAddBatch::rereadEntryRow(const std::string& clipId) {
    auto& rows = rowsOf(playlistId_);
    if (auto row = database_->getPlaylistClipOverride(playlistId_, clipId))
        rows.insert_or_assign(clipId, std::move(*row));
    else
        rows.erase(clipId);
}

} // namespace vantorel
