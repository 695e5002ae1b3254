/*
 * Builds two pickers for adding clips to a playlist: one offers the project's other playlists, the
 * other its games. Both are a ClipPickerView driven by host callbacks that share state through
 * shared pointers: the clips last read, and a holder that points to the picker once it exists.
 * Clip reads run on a worker thread and land on the main thread, where they fill that state before
 * the picker gets its rows. Picked ids are then turned back into whole clips from it. The stores
 * are captured by reference and must outlive the pickers' use of them.
 */
#include "screens/playlists/PlaylistClipSheets.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "services/AppLanguage.h"

namespace vantorel::PlaylistClipSheets {

namespace {

// Runs `work` on a worker thread and hands its result to `done` on the main thread, while
// `guard` still lives.
template <class Result>
void offMainThread(QObject* guard, std::function<Result()> work, std::function<void(Result)> done) {
    // A guard that is null at the call counts as gone: the work still runs, but its result is
    // dropped.
    QPointer<QObject> alive(guard);
    (void)QtConcurrent::run([alive, work = std::move(work), done = std::move(done)]() mutable {
        // The shared pointer lets the queued call carry the result without copying it; `done` then
        // takes it by move. The guard is tested inside that call, on the main thread, not on the
        // worker.
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(qApp, [alive, result, done = std::move(done)] {
            if (alive) done(std::move(*result));
        }, Qt::QueuedConnection);
    });
}

// Leaves out the open playlist, so that it is not offered as a source for itself.
std::vector<Playlist> otherPlaylists(const PlaylistStore& store, const std::string& projectId,
                                     const std::string& current) {
    auto playlists = store.getPlaylists(projectId);
    std::erase_if(playlists, [&](const Playlist& p) { return p.id == current; });
    return playlists;
}

// What "Browse Clips" read for one showing.
struct BrowserData {
    std::vector<Game> games;
    std::map<std::string, std::vector<Clip>> clipsByGame;
    // Set for one call only: it tells loadSources that the picker is asking because a read has
    // just landed, not because it is shown anew.
    bool arriving = false;
};

} // namespace

std::vector<Game> newestFirst(std::vector<Game> games) {
    // The operands are swapped to put later dates first. Games of the same date keep the order
    // they came in.
    std::ranges::stable_sort(games, [](const Game& a, const Game& b) { return b.gameDate < a.gameDate; });
    return games;
}

std::vector<ClipPickerView::Entry> browserEntries(const std::vector<Clip>& clips) {
    std::vector<ClipPickerView::Entry> entries;
    entries.reserve(clips.size());
    for (const Clip& clip : clips) {
        ClipPickerView::Entry entry;
        entry.id = clip.id;
        entry.row.title = clip.title;
        // A clip without tags keeps the entry's default subtitle.
        if (!clip.tags.empty()) entry.row.subtitle = ClipPickerRules::tagLine(clip);
        entry.row.isStarred = clip.isStarred;
        entry.row.durationText = clip.formattedDuration();
        // Title and notes are searched apart: no line break can be typed into the search.
        entry.row.searchText = clip.title + "\n" + clip.notes;
        entry.startText = clip.formattedStart();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Sorts the entries by where their clip stands in `clipIds`. With ids c, a, c and entries a, b, c
// the result is c, a, b: c counts by its first place, and b, which is not listed, goes last.
std::vector<PlaylistClipWithMetadata> inPlaylistOrder(std::vector<PlaylistClipWithMetadata> entries,
                                                      const std::vector<std::string>& clipIds) {
    std::unordered_map<std::string, size_t> position;
    // try_emplace keeps the first position of an id that is listed twice.
    for (size_t i = 0; i < clipIds.size(); ++i) position.try_emplace(clipIds[i], i);
    std::ranges::stable_sort(entries, [&](const auto& a, const auto& b) {
        const auto pa = position.find(a.clip.id), pb = position.find(b.clip.id);
        // Unlisted clips share the largest value, so the stable sort leaves them at the end in
        // their old order.
        return (pa == position.end() ? SIZE_MAX : pa->second) < (pb == position.end() ? SIZE_MAX : pb->second);
    });
    return entries;
}

ClipPickerView* playlistClipPicker(const PlaylistStore& playlists, const std::string& projectId,
                                   const std::string& currentPlaylistId,
                                   std::function<void(const std::vector<Clip>&, const std::string& sourceId)> onAddClips,
                                   std::function<void()> onDismiss) {
    // The last source's entries by id, so that picked ids become clips again.
    auto loaded = std::make_shared<std::map<std::string, Clip>>();
    // The callbacks are made before the picker they need as a guard, so they share this pointer,
    // which is filled after construction and read at the time of each load.
    auto holder = std::make_shared<QPointer<ClipPickerView>>();
    ClipPickerView::Host host;
    host.loadSources = [&playlists, projectId, currentPlaylistId] {
        std::vector<ClipPickerSource> sources;
        // The count is the number of ids the playlist lists, taken without reading the clips
        // themselves.
        for (const Playlist& p : otherPlaylists(playlists, projectId, currentPlaylistId))
            sources.push_back({p.id, p.name, static_cast<int64_t>(p.clipIds.size())});
        return sources;
    };
    host.loadClips = [&playlists, projectId, loaded, holder](const std::string& sourceId,
                                                              std::function<void(std::vector<ClipPickerView::Entry>)> done) {
        // The ids are looked up afresh at each load. If the playlist has been deleted since the
        // sources were listed, they stay empty and the load runs with no ids.
        std::vector<std::string> ids;
        for (const Playlist& p : playlists.getPlaylists(projectId))
            if (p.id == sourceId) {
                ids = p.clipIds;
                break;
            }
        // The worker gets its own copies of the store and the ids. The result is put in order
        // there, as the playlist's order is the one the rows should show.
        offMainThread<std::vector<PlaylistClipWithMetadata>>(
            *holder, [store = playlists, ids] { return inPlaylistOrder(store.getPlaylistClipsWithMetadata(ids), ids); },
            [loaded, done](std::vector<PlaylistClipWithMetadata> entries) {
                // Only the source that landed last can be resolved. The map is filled before
                // `done` shows the rows, so a shown row has its clip ready.
                loaded->clear();
                std::vector<ClipPickerView::Entry> rows;
                for (const auto& entry : entries) {
                    (*loaded)[entry.clip.id] = entry.clip;
                    rows.push_back({entry.clip.id, ClipPickerRules::describe(entry), {}});
                }
                done(std::move(rows));
            });
    };
    // Keeps the order of the picked ids and passes over those not in the map, so the list handed
    // on can be empty.
    host.onAddClips = [loaded, onAddClips](const std::vector<std::string>& ids, const std::string& sourceId) {
        std::vector<Clip> clips;
        for (const auto& id : ids)
            if (const auto it = loaded->find(id); it != loaded->end()) clips.push_back(it->second);
        if (onAddClips) onAddClips(clips, sourceId);
    };
    host.onDismiss = std::move(onDismiss);
    ClipPickerView::Options options;
    options.subtitle = localized("Pull clips from another playlist into this one");
    auto* picker = new ClipPickerView(std::move(host), options);
    *holder = picker;
    return picker;
}

ClipPickerView* clipBrowser(const GameStore& games, const MomentStore& moments, const std::string& projectId,
                            const std::optional<std::string>& addingTo,
                            std::function<void(const std::vector<Clip>&)> onAddClips, std::function<void()> onDismiss) {
    auto data = std::make_shared<BrowserData>();
    auto holder = std::make_shared<QPointer<ClipPickerView>>();
    ClipPickerView::Host host;
    // Answers at once with what is in memory, which is nothing at the first showing, and starts a
    // read. When the read lands it calls appear(), the sources are asked for again, and this time
    // the fresh lists are returned.
    host.loadSources = [&games, &moments, projectId, data, holder] {
        std::vector<ClipPickerSource> sources;
        for (const Game& game : data->games) {
            const auto it = data->clipsByGame.find(game.id);
            sources.push_back({game.id, game.displayName(),
                               it == data->clipsByGame.end() ? 0 : static_cast<int64_t>(it->second.size())});
        }
        // Clearing the flag here makes the next showing read again. Without the early return, each
        // landed read would start another one, without end.
        if (std::exchange(data->arriving, false)) return sources;
        // Each showing reads the analysis again; the picker hears back when the reads are done.
        using Read = std::pair<std::vector<Game>, std::map<std::string, std::vector<Clip>>>;
        offMainThread<Read>(
            *holder,
            [gameReads = games, momentReads = moments, projectId] {
                // A project whose games cannot be had gives an empty list. Sorting happens on the
                // worker too.
                return Read{newestFirst(gameReads.getGames(projectId).value_or(std::vector<Game>{})),
                            momentReads.getClipsForProject(projectId)};
            },
            [data, holder](Read read) {
                data->games = std::move(read.first);
                data->clipsByGame = std::move(read.second);
                // Has to be set before appear(), which leads back into loadSources.
                data->arriving = true;
                if (*holder) (*holder)->appear();
            });
        return sources;
    };
    host.loadClips = [data](const std::string& gameId, std::function<void(std::vector<ClipPickerView::Entry>)> done) {
        // The clips came with the sources, so `done` is called before this returns; an unknown
        // game gives no rows.
        const auto it = data->clipsByGame.find(gameId);
        done(it == data->clipsByGame.end() ? std::vector<ClipPickerView::Entry>{} : browserEntries(it->second));
    };
    // Searches only the chosen game's clips, in the order of the picked ids, and drops ids that
    // are no longer there after a newer read.
    host.onAddClips = [data, onAddClips](const std::vector<std::string>& ids, const std::string& gameId) {
        std::vector<Clip> clips;
        const auto it = data->clipsByGame.find(gameId);
        if (it != data->clipsByGame.end())
            for (const auto& id : ids)
                if (const auto clip = std::ranges::find(it->second, id, &Clip::id); clip != it->second.end())
                    clips.push_back(*clip);
        if (onAddClips) onAddClips(clips);
    };
    host.onDismiss = std::move(onDismiss);
    ClipPickerView::Options options;
    options.title = "Browse Clips";
    // Without a playlist name the subtitle keeps its default.
    if (addingTo) options.subtitle = localized("Adding to: %@", {*addingTo});
    options.sourcesCaption = "GAMES";
    options.noSources = nullptr;
    options.noSourceChosen = "Select a game to browse its clips";
    options.noSourceSymbol = "film";
    options.prompt = "Select clips to add to the playlist";
    options.offersStarredFilter = true;
    options.showsStart = true;
    options.hintsFilters = true;
    options.addsOnlyShownClips = true;
    auto* browser = new ClipPickerView(std::move(host), options);
    *holder = browser;
    return browser;
}

} // namespace vantorel::PlaylistClipSheets
