/*
 * Builds the focus records the annotation screen works with, from playlist rows, tagged moments or
 * a single clip, and answers questions about them. Every route fills the same fields: playlist
 * rows start from bare() and gain overrides, a position and a badge, while moments are filled in
 * directly. Moment numbers are worked out once for all the games involved and then looked up per
 * record. The remaining methods match drawings to a focus by game and time, compare entries and
 * parse camera angle ids.
 */
#include "engines/annotation/AnnotationClipFocus.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "database/DatabaseManager.h"
#include "engines/annotation/base/Annotation.h"
#include "playlist/MomentNumbers.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/PlaylistRows.h"
#include "playlist/QuickEditPlaylist.h"
#include "records/MomentLanes.h"

namespace vantorel {

namespace {

constexpr const char* kBadgeBlue = "2979ff";

// A moment without a colour of its own gets the blue.
AnnotationClipFocus::NumberBadge badgeOf(const Moment& moment, int64_t number) {
    return {MomentNumbering::label(moment.momentCategory, number), moment.color.value_or(kBadgeBlue)};
}

} // namespace

AnnotationClipFocus AnnotationClipFocus::bare(const Clip& clip) {
    AnnotationClipFocus focus;
    focus.clipId = clip.id;
    focus.title = clip.title;
    focus.gameId = clip.gameId;
    focus.startMs = clip.startTimeMs;
    focus.endMs = clip.endTimeMs;
    return focus;
}

AnnotationClipFocus AnnotationClipFocus::make(const PlaylistClipWithMetadata& row, const Playlist& playlist,
                                              const std::vector<PlaylistItemKind>& items,
                                              const std::map<std::string, int64_t>& numbers) {
    AnnotationClipFocus focus = bare(row.clip);
    // Each override field replaces the clip's own value only when it is set, so a row may change
    // its title and keep its original times.
    if (row.override && row.override->customTitle) focus.title = *row.override->customTitle;
    if (row.override && row.override->trimStartMs) focus.startMs = *row.override->trimStartMs;
    if (row.override && row.override->trimEndMs) focus.endMs = *row.override->trimEndMs;
    // The first item with this clip's id sets the position. With a custom item, clip A and clip B
    // in that order, B is at 3 of 3.
    int position = 1;
    for (size_t i = 0; i < items.size(); ++i)
        if (const auto* clip = items[i].clipRow(); clip && clip->clip.id == row.clip.id) {
            position = static_cast<int>(i) + 1;
            break;
        }
    focus.playlist = InPlaylist{playlist.id, playlist.name, position, static_cast<int>(items.size())};
    // The badge needs both a moment on the row and a number for it; otherwise it stays empty.
    if (row.moment)
        if (const auto it = numbers.find(row.moment->id); it != numbers.end())
            focus.momentBadge = badgeOf(*row.moment, it->second);
    return focus;
}

std::vector<AnnotationClipFocus> AnnotationClipFocus::focuses(const Playlist& playlist,
                                                             const std::vector<PlaylistItemKind>& items,
                                                             const MomentsOfGame& momentsOfGame) {
    // A set, so a game that several clips share is asked for only once.
    std::set<std::string> games;
    for (const auto& item : items)
        if (const auto* row = item.clipRow()) games.insert(row->clip.gameId);
    const auto numbers = momentNumbers(games, momentsOfGame);
    std::vector<AnnotationClipFocus> out;
    for (const auto& item : items)
        if (const auto* row = item.clipRow()) out.push_back(make(*row, playlist, items, numbers));
    return out;
}

std::vector<PlaylistItemKind> AnnotationClipFocus::playlistItems(const Playlist& playlist, DatabaseManager& database) {
    // Overrides are joined to their clips first, so the ordering step below receives complete rows
    // along with the custom items.
    auto clips = PlaylistEntryIdentity::clipsWithOverrides(database.getPlaylistClipsWithMetadata(playlist.clipIds),
                                                           database.getPlaylistClipOverrides(playlist.id),
                                                           playlist.clipIds);
    return orderedPlaylistItems(clips, database.getPlaylistCustomItems(playlist.id), true);
}

std::vector<AnnotationClipFocus> AnnotationClipFocus::momentFocuses(const std::vector<Moment>& moments) {
    std::set<std::string> games;
    for (const Moment& m : moments) games.insert(m.gameId);
    // Moments come from the list passed in, not the database, so only those given here are
    // numbered.
    const auto numbers = momentNumbers(games, [&moments](const std::string& game) {
        std::vector<Moment> of;
        for (const Moment& m : moments)
            if (m.gameId == game) of.push_back(m);
        return of;
    });
    // A copy is sorted, leaving the caller's list alone; moments with equal start times keep their
    // given order.
    std::vector<Moment> sorted = moments;
    std::ranges::stable_sort(sorted, {}, &Moment::startTimestampMs);
    std::vector<AnnotationClipFocus> out;
    out.reserve(sorted.size());
    for (const Moment& m : sorted) {
        AnnotationClipFocus focus;
        // The moment's own id stands in for a clip id, so isSameEntry() works for moments too.
        focus.clipId = m.id;
        focus.title = m.momentCategory;
        focus.gameId = m.gameId;
        focus.startMs = m.startTimestampMs;
        // A start of 5000 with an end of 4000, or with no end, gives the span 5000 to 5000.
        focus.endMs = m.endTimestampMs && *m.endTimestampMs > m.startTimestampMs ? *m.endTimestampMs : m.startTimestampMs;
        if (const auto it = numbers.find(m.id); it != numbers.end()) focus.momentBadge = badgeOf(m, it->second);
        out.push_back(std::move(focus));
    }
    return out;
}

std::vector<AnnotationClipFocus> AnnotationClipFocus::momentFocuses(const std::string& gameId, DatabaseManager& database) {
    return momentFocuses(database.getMoments(gameId));
}

AnnotationClipFocus AnnotationClipFocus::quickEditFocus(const Clip& clip, const std::string& projectId,
                                                        DatabaseManager& database) {
    const auto playlist = QuickEditPlaylist::oldest(QuickEditPlaylist::kName, database.getPlaylists(projectId));
    // A clip the playlist does not list keeps its own title and times, with neither position nor
    // badge.
    if (!playlist || std::ranges::find(playlist->clipIds, clip.id) == playlist->clipIds.end()) return bare(clip);
    // Only the clip's own game is numbered: the clip's badge is all that is shown.
    const auto list = focuses(*playlist, playlistItems(*playlist, database), [&](const std::string& game) {
        return game == clip.gameId ? database.getMoments(game) : std::vector<Moment>{};
    });
    const auto it = std::ranges::find(list, clip.id, &AnnotationClipFocus::clipId);
    // The clip may be listed and still have no row among the loaded items, so the plain focus is
    // the fallback here too.
    return it == list.end() ? bare(clip) : *it;
}

bool AnnotationClipFocus::holds(const Annotation& a) const {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    if (a.angleId.rfind("item_", 0) == 0) return false;
    if (a.gameId && *a.gameId != gameId) return false;
    if (a.startTimeMs > endMs) return false;
    // An end time of 0 means the drawing has no end. For a focus from 1000 to 2000, a drawing from
    // 500 to 1000 counts and one starting at 2001 does not.
    return a.endTimeMs == 0 || a.endTimeMs >= startMs;
}

int AnnotationClipFocus::drawingCount(const std::vector<std::shared_ptr<Annotation>>& drawings) const {
    // Null entries in the list are skipped, not counted.
    return static_cast<int>(std::ranges::count_if(drawings, [this](const auto& a) { return a && holds(*a); }));
}

bool AnnotationClipFocus::hasDrawings(const std::vector<std::shared_ptr<Annotation>>& drawings) const {
    return std::ranges::any_of(drawings, [this](const auto& a) { return a && holds(*a); });
}

bool AnnotationClipFocus::isSameEntry(const std::optional<AnnotationClipFocus>& current) const {
    if (!current || clipId != current->clipId) return false;
    if (!playlist && !current->playlist) return true;
    // Reached when at least one side is in a playlist, so a clip inside one never equals the same
    // clip outside.
    return playlist && current->playlist && playlist->id == current->playlist->id;
}

bool AnnotationClipFocus::spansSeveralGames(const std::vector<AnnotationClipFocus>& focuses) {
    // front() is read only inside the test, which does not run for an empty list; that list gives
    // false.
    return std::ranges::any_of(focuses, [&](const auto& f) { return f.gameId != focuses.front().gameId; });
}

std::optional<int> AnnotationClipFocus::angleIndex(std::string_view angleId) {
    static constexpr std::string_view kPrefix = "angle_";
    if (angleId.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view digits = angleId.substr(kPrefix.size());
    // Checked by hand because from_chars would accept a minus sign and stop quietly at a trailing
    // letter: "angle_2" gives 2, while "angle_", "angle_-1" and "angle_2b" give none.
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits too long for 64 bits come back as an error, and values above INT32_MAX are refused
    // before the cast could change them.
    if (error != std::errc() || end != digits.data() + digits.size() || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace vantorel
