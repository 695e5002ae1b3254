#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "playlist/PlaylistEntryIdentity.h"
#include "records/Clip.h"
#include "records/Playlist.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

class DatabaseManager;

// What a run of adds into one playlist would otherwise read again for every entry: the project's
// playlists, each game's clips, the clips' playlist rows, the entry rows and the target's entries by
// game. Each is read once, and the adds keep them as stored, so a run of n entries costs n writes,
// not n full reads.
class PlaylistAddBatch {
public:
    PlaylistAddBatch(DatabaseManager& database, std::string projectId, std::string playlistId);

    const std::string& projectId() const { return projectId_; }
    const std::string& playlistId() const { return playlistId_; }

    const std::vector<Playlist>& playlists();
    // The playlist's entry rows by clip id.
    const std::unordered_map<std::string, PlaylistClipOverride>& overrides(const std::string& playlistId);
    // The target's entries of one game in display order; none when the project has no such playlist.
    const std::vector<PlaylistEntryIdentity::Entry>* entriesOfGame(const std::string& gameId);
    // What nextPlaylistItemDisplayOrder gives for the target.
    int64_t nextDisplayOrder();
    // Reads the playlist rows of clips the run is about to add, in one turn.
    void readRows(const std::vector<std::string>& clipIds);
    // The clip's playlist row without override, as getPlaylistClipsWithMetadata gives it.
    std::optional<PlaylistClipWithMetadata> row(const std::string& clipId);

    // A clip the run stored (made or copied).
    void noteClip(const Clip& clip);
    // The target as stored after an entry of `clip` went in as `entryClipId` at `displayOrder`.
    void added(const Playlist& target, const std::string& entryClipId, const Clip& clip, int64_t displayOrder);
    // An add that failed after it may have written the entry's row (then rolled it back).
    void failed(const std::string& entryClipId, const std::string& gameId);

private:
    std::unordered_map<std::string, PlaylistClipOverride>& rowsOf(const std::string& playlistId);
    void rereadEntryRow(const std::string& clipId);
    const PlaylistEntryIdentity::ClipsById& clipsOfGame(const std::string& gameId);

    DatabaseManager* database_;
    std::string projectId_;
    std::string playlistId_;
    std::optional<std::vector<Playlist>> playlists_;
    std::unordered_map<std::string, std::unordered_map<std::string, PlaylistClipOverride>> overridesByPlaylist_;
    std::unordered_map<std::string, PlaylistEntryIdentity::ClipsById> clipsByGame_;
    std::unordered_map<std::string, std::vector<PlaylistEntryIdentity::Entry>> entriesByGame_;
    std::optional<int64_t> nextDisplayOrder_;
    std::unordered_map<std::string, PlaylistClipWithMetadata> rows_;
};

} // namespace vantorel
