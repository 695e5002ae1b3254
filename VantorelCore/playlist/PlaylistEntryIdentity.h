#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "records/Playlist.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// A player id's UUID text in upper case when it is a UUID, else the text unchanged.
std::string canonicalPlayerId(const std::string& playerId);
// Both absent or empty, or both set with equal canonical forms.
bool samePlayer(const std::optional<std::string>& a, const std::optional<std::string>& b);

// The note a moment carries into a playlist entry: the content of the first of its notes (newest
// first) that belongs to the moment itself, when not empty; else the moment's notes field; else
// empty. An empty first note is not skipped for an older one.
std::string momentNoteText(const Moment& moment, const std::vector<Note>& notesNewestFirst);

// What makes two playlist entries the same footage: game, untrimmed range and player.
struct PlaylistEntryIdentity {
    struct Entry {
        std::string clipId;
        std::string gameId;
        int64_t startMs = 0;
        int64_t endMs = 0;
        std::optional<std::string> playerId;
        bool fromRoster = false;
    };

    using ClipsById = std::unordered_map<std::string, Clip>;

    // The playlist's entries whose clip is in `clipsById`, in display order: an override's display
    // order, else the clip id's place in the playlist; ties keep the playlist's order.
    static std::vector<Entry> identityEntries(const Playlist& playlist, const ClipsById& clipsById,
                                              const std::vector<PlaylistClipOverride>& overrides);

    // The clips with their overrides attached, in playlist order: an override's display order, else
    // the clip's first place in `clipIds`, else after the list; equal keys keep the given order.
    static std::vector<PlaylistClipWithMetadata> clipsWithOverrides(std::vector<PlaylistClipWithMetadata> clips,
                                                                    const std::vector<PlaylistClipOverride>& overrides,
                                                                    const std::vector<std::string>& clipIds);

    // The last entry of that game and range for the same player.
    static std::optional<Entry> lastMatch(const std::vector<Entry>& entries, const std::string& gameId, int64_t startMs,
                                          int64_t endMs, const std::optional<std::string>& playerId);
    // An entry of that game and range that is not a roster player's: without player, or with a
    // player that did not come from a roster.
    static bool holdsWithoutRosterPlayer(const std::vector<Entry>& entries, const std::string& gameId, int64_t startMs,
                                         int64_t endMs);
};

// Which playlists already hold moments, reading each game's clips and each (playlist, game)
// entry list once per call.
class PlaylistHoldings {
public:
    using ClipsOf = std::function<std::vector<Clip>(const std::string& gameId)>;
    using OverridesOf = std::function<std::vector<PlaylistClipOverride>(const std::string& playlistId)>;

    PlaylistHoldings(ClipsOf clipsOf, OverridesOf overridesOf)
        : clipsOf_(std::move(clipsOf)), overridesOf_(std::move(overridesOf)) {}

    // Every playlist holding at least one of the moments: each of the moment's players (one check
    // without player for none); `strict` lets a check without player pass only on an entry that is
    // not a roster player's. Moments without an end never count.
    std::set<std::string> momentPlayers(const std::vector<std::pair<Moment, std::vector<std::string>>>& moments,
                                        const std::vector<Playlist>& playlists, bool strict);
    std::set<std::string> moments(const std::vector<Moment>& moments, const std::vector<Playlist>& playlists);
    // Every playlist holding all the clips for the player (none: an entry without player).
    std::set<std::string> clips(const std::vector<Clip>& clips, const std::optional<std::string>& rosterPlayerId,
                                const std::vector<Playlist>& playlists);

private:
    const std::vector<PlaylistEntryIdentity::Entry>& entries(const Playlist& playlist, const std::string& gameId);

    ClipsOf clipsOf_;
    OverridesOf overridesOf_;
    std::unordered_map<std::string, PlaylistEntryIdentity::ClipsById> clipsByGame_;
    std::unordered_map<std::string, std::vector<PlaylistClipOverride>> overridesByPlaylist_;
    std::unordered_map<std::string, std::vector<PlaylistEntryIdentity::Entry>> entriesByKey_;
};

} // namespace vantorel
