/*
 * Decides whether a playlist already holds a given stretch of a game for a given player. Playlist
 * clips are reduced to ordered entries of game, start, end and player, and a match needs exactly
 * equal times, not mere overlap. PlaylistHoldings builds these entries on demand, keeps them, and
 * answers which playlists hold a set of moments or clips. The same ordering by override or list
 * position also arranges full metadata rows.
 */
#include "playlist/PlaylistEntryIdentity.h"

#include <algorithm>
#include <cctype>
#include <ranges>
#include <string_view>

#include "support/Uuid.h"

namespace vantorel {

// Only UUID strings are brought to upper case, so they compare regardless of case; any other id is
// returned unchanged and stays case-sensitive.
std::string canonicalPlayerId(const std::string& playerId) {
    if (!isUuidString(playerId)) return playerId;
    std::string upper = playerId;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool samePlayer(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // A missing id and an empty one both mean no player: two such ids match, while one never
    // matches a real player.
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return canonicalPlayerId(*a) == canonicalPlayerId(*b);
}

std::string momentNoteText(const Moment& moment, const std::vector<Note>& notesNewestFirst) {
    // The search stops at the first moment note, the newest given the expected order. If that one
    // is empty, the moment's own notes are used, not an older note.
    if (const auto own = std::ranges::find_if(notesNewestFirst, &Note::isMomentNote); own != notesNewestFirst.end() &&
                                                                                      !own->content.empty())
        return own->content;
    return moment.notes.value_or(std::string());
}

std::vector<PlaylistEntryIdentity::Entry>
PlaylistEntryIdentity::identityEntries(const Playlist& playlist, const ClipsById& clipsById,
                                       const std::vector<PlaylistClipOverride>& overrides) {
    std::unordered_map<std::string, const PlaylistClipOverride*> overrideOf;
    // try_emplace keeps the first override when a clip has several. The map points into the
    // caller's vector, which must not change while the map is in use.
    for (const auto& o : overrides) overrideOf.try_emplace(o.clipId, &o);

    struct Kept {
        int64_t key;
        size_t position;
        const std::string* clipId;
    };
    std::vector<Kept> kept;
    for (size_t i = 0; i < playlist.clipIds.size(); ++i) {
        const std::string& id = playlist.clipIds[i];
        // Ids unknown to clipsById are skipped. With a map of one game's clips, as
        // PlaylistHoldings passes, this also leaves out the playlist's clips from other games.
        if (!clipsById.contains(id)) continue;
        const auto o = overrideOf.find(id);
        // Override orders and list indexes share one scale. For ids A, B, C where only C has an
        // override with order 0, the keys are 0, 1, 0 and the result is A, C, B.
        const int64_t key = o != overrideOf.end() ? o->second->displayOrder : static_cast<int64_t>(i);
        kept.push_back({key, kept.size(), &id});
    }
    // This sort is not stable by itself; the position settles equal keys in list order, which
    // lastMatch depends on to find the later entry.
    std::ranges::sort(kept, [](const Kept& a, const Kept& b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });

    std::vector<Entry> entries;
    entries.reserve(kept.size());
    for (const Kept& k : kept) {
        const Clip& clip = clipsById.at(*k.clipId);
        Entry e{clip.id, clip.gameId, clip.startTimeMs, clip.endTimeMs, std::nullopt, false};
        if (const auto o = overrideOf.find(*k.clipId); o != overrideOf.end()) {
            e.playerId = o->second->playerId;
            e.fromRoster = o->second->fromRoster;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<PlaylistClipWithMetadata>
PlaylistEntryIdentity::clipsWithOverrides(std::vector<PlaylistClipWithMetadata> clips,
                                          const std::vector<PlaylistClipOverride>& overrides,
                                          const std::vector<std::string>& clipIds) {
    std::unordered_map<std::string, const PlaylistClipOverride*> overrideOf;
    for (const auto& o : overrides) overrideOf.try_emplace(o.clipId, &o);
    std::unordered_map<std::string_view, int64_t> firstPlace;
    firstPlace.reserve(clipIds.size());
    // An id listed twice keeps its first place. The keys are views into clipIds, so no strings are
    // copied.
    for (size_t i = 0; i < clipIds.size(); ++i) firstPlace.try_emplace(clipIds[i], static_cast<int64_t>(i));
    // The rows stay put while their keys sort: moving whole rows about costs more than the sort.
    std::vector<std::pair<int64_t, size_t>> keyed;
    keyed.reserve(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        auto& row = clips[i];
        // A row without a match in overrides keeps whatever override it arrived with, and that one
        // then sets its key below.
        if (const auto o = overrideOf.find(row.clip.id); o != overrideOf.end()) row.override = *o->second;
        // A row with neither an override nor a place in clipIds gets the list's size: with three
        // ids the listed places are 0 to 2 and this row gets 3.
        int64_t key = static_cast<int64_t>(clipIds.size());
        if (row.override) key = row.override->displayOrder;
        else if (const auto place = firstPlace.find(row.clip.id); place != firstPlace.end()) key = place->second;
        keyed.emplace_back(key, i);
    }
    std::ranges::stable_sort(keyed, {}, &std::pair<int64_t, size_t>::first);
    std::vector<PlaylistClipWithMetadata> ordered;
    ordered.reserve(keyed.size());
    // Each index occurs once in keyed, so no row is moved from twice.
    for (const auto& [key, index] : keyed) ordered.push_back(std::move(clips[index]));
    return ordered;
}

std::optional<PlaylistEntryIdentity::Entry>
PlaylistEntryIdentity::lastMatch(const std::vector<Entry>& entries, const std::string& gameId, int64_t startMs,
                                 int64_t endMs, const std::optional<std::string>& playerId) {
    // Walking backwards returns the entry latest in playlist order when several match.
    for (const Entry& e : std::views::reverse(entries))
        if (e.gameId == gameId && e.startMs == startMs && e.endMs == endMs && samePlayer(e.playerId, playerId)) return e;
    return std::nullopt;
}

bool PlaylistEntryIdentity::holdsWithoutRosterPlayer(const std::vector<Entry>& entries, const std::string& gameId,
                                                     int64_t startMs, int64_t endMs) {
    return std::ranges::any_of(entries, [&](const Entry& e) {
        // An entry naming a player still counts when that player is not from the roster, which
        // lastMatch with no player would not accept.
        const bool playerless = !e.playerId || e.playerId->empty();
        return e.gameId == gameId && e.startMs == startMs && e.endMs == endMs && (playerless || !e.fromRoster);
    });
}

const std::vector<PlaylistEntryIdentity::Entry>& PlaylistHoldings::entries(const Playlist& playlist,
                                                                           const std::string& gameId) {
    // The key holds ids only, so while a list is stored, a playlist passed again with other
    // clipIds still gets the earlier list.
    const std::string key = playlist.id + "|" + gameId;
    if (const auto it = entriesByKey_.find(key); it != entriesByKey_.end()) return it->second;
    // Clips are kept per game and overrides per playlist, so checking ten playlists against one
    // game loads its clips once and each playlist's overrides once.
    auto clips = clipsByGame_.find(gameId);
    if (clips == clipsByGame_.end()) {
        PlaylistEntryIdentity::ClipsById byId;
        for (Clip& c : clipsOf_(gameId)) byId.try_emplace(c.id, std::move(c));
        clips = clipsByGame_.emplace(gameId, std::move(byId)).first;
    }
    auto overrides = overridesByPlaylist_.find(playlist.id);
    if (overrides == overridesByPlaylist_.end())
        overrides = overridesByPlaylist_.emplace(playlist.id, overridesOf_(playlist.id)).first;
    return entriesByKey_
        .emplace(key, PlaylistEntryIdentity::identityEntries(playlist, clips->second, overrides->second))
        .first->second;
}

std::set<std::string>
PlaylistHoldings::momentPlayers(const std::vector<std::pair<Moment, std::vector<std::string>>>& moments,
                                const std::vector<Playlist>& playlists, bool strict) {
    std::set<std::string> holding;
    for (const Playlist& playlist : playlists) {
        for (const auto& [moment, players] : moments) {
            // Without an end there is no exact span to compare, so such a moment cannot make a
            // playlist count as holding.
            if (!moment.endTimestampMs) continue;
            const auto& list = entries(playlist, moment.gameId);
            const int64_t start = moment.startTimestampMs, end = *moment.endTimestampMs;
            const auto held = [&](const std::optional<std::string>& player) {
                // strict matters only when no player is asked for: it then also accepts entries
                // whose player is not from the roster.
                if (!player && strict)
                    return PlaylistEntryIdentity::holdsWithoutRosterPlayer(list, moment.gameId, start, end);
                return PlaylistEntryIdentity::lastMatch(list, moment.gameId, start, end, player).has_value();
            };
            // all_of is true for an empty list, so a moment without players needs its own test;
            // otherwise every playlist would seem to hold it.
            const bool all = players.empty() ? held(std::nullopt) : std::ranges::all_of(players, [&](const auto& p) {
                return held(std::optional(p));
            });
            // One moment held for all its players is enough, and the remaining moments need no
            // check.
            if (all) {
                holding.insert(playlist.id);
                break;
            }
        }
    }
    return holding;
}

std::set<std::string> PlaylistHoldings::moments(const std::vector<Moment>& moments,
                                                const std::vector<Playlist>& playlists) {
    std::vector<std::pair<Moment, std::vector<std::string>>> pairs;
    pairs.reserve(moments.size());
    for (const Moment& m : moments) pairs.emplace_back(m, std::vector<std::string>{});
    // Empty player lists with strict set ask whether at least one moment is held without a roster
    // player.
    return momentPlayers(pairs, playlists, true);
}

std::set<std::string> PlaylistHoldings::clips(const std::vector<Clip>& clips,
                                              const std::optional<std::string>& rosterPlayerId,
                                              const std::vector<Playlist>& playlists) {
    std::set<std::string> holding;
    // With no clips, all_of below would be true for every playlist.
    if (clips.empty()) return holding;
    const std::optional<std::string> player =
        rosterPlayerId && !rosterPlayerId->empty() ? std::optional(canonicalPlayerId(*rosterPlayerId)) : std::nullopt;
    for (const Playlist& playlist : playlists) {
        // Unlike momentPlayers, this needs every clip to be held, each looked up among the entries
        // of its own game.
        const bool all = std::ranges::all_of(clips, [&](const Clip& clip) {
            return PlaylistEntryIdentity::lastMatch(entries(playlist, clip.gameId), clip.gameId, clip.startTimeMs,
                                                    clip.endTimeMs, player)
                .has_value();
        });
        if (all) holding.insert(playlist.id);
    }
    return holding;
}

} // namespace vantorel
