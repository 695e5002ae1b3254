/*
 * Stars and unstars clips in a stored playlist, with undo. toggleStar turns a shown row into an id
 * with an index hint, setStarred sorts such rows and registers the undo step, and writeStars loads
 * the manifest, changes the flags and saves. Undo and redo run writeStars again, so they act on
 * what is stored at that moment and not on a kept copy of the list.
 */
#include "engines/playbook/PlaybookItems.h"

#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// A clip without facts counts as unstarred, so a first toggle on it stars it.
bool playbookClipStarred(const PlaylistFileManifest::ClipInfo& clip) { return clip.facts && clip.facts->isStarred == true; }

} // namespace

// Ids can repeat, so the hint decides between twins: with ids a, b, b a hint of 2 gives 2, no hint
// gives 1, and no hint with 1 excluded gives 2. A clip without an id matches nothing.
std::optional<size_t> PlaybookItems::clipIndex(const std::string& id, std::optional<int64_t> hint,
                                               const std::set<size_t>& excluding, const std::vector<ClipInfo>& clips) {
    if (hint && *hint >= 0 && *hint < static_cast<int64_t>(clips.size())) {
        const auto at = static_cast<size_t>(*hint);
        if (clips[at].id == id && !excluding.contains(at)) return at;
    }
    for (size_t i = 0; i < clips.size(); ++i)
        if (!excluding.contains(i) && clips[i].id == id) return i;
    return std::nullopt;
}

std::vector<PlaybookManager::ClipRow> PlaybookItems::sortClipRows(std::vector<ClipRow> rows) {
    std::ranges::stable_sort(rows, [](const ClipRow& a, const ClipRow& b) {
        // Two rows without an index compare as equal, which keeps the ordering strict. Indices 4,
        // none, 1 come out as 1, 4, none.
        if (!a.index || !b.index) return a.index.has_value() && !b.index.has_value();
        return *a.index < *b.index;
    });
    return rows;
}

void PlaybookItems::toggleStar(int64_t row) {
    // writeStars finds clips by id, so ids are stamped before the row is read, and a clip still
    // without one is left alone below.
    if (!playbook_.drawings().stampItemIds(true)) return;
    const auto& clips = playbook_.currentClips.get();
    if (!playbook_.selectedPlaylistId_ || row < 0 || row >= static_cast<int64_t>(clips.size())) return;
    const auto& clip = clips[static_cast<size_t>(row)];
    if (!clip.id) return;
    setStarred(!playbookClipStarred(clip), {{row, *clip.id}}, *playbook_.selectedPlaylistId_);
}

std::optional<std::vector<bool>> PlaybookItems::writeStars(const std::vector<bool>& states,
                                                           const std::vector<ClipRow>& rows,
                                                           const std::string& playlistId) {
    // All or nothing: the flags change in this loaded copy, so returning early for a clip that is
    // gone leaves the file as it was.
    auto loaded = loadItems(playlistId);
    if (!loaded || states.size() != rows.size()) return std::nullopt;
    std::vector<bool> previous(rows.size());
    std::set<size_t> found;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto at = clipIndex(rows[r].id, rows[r].index, found, loaded->clips);
        if (!at) return std::nullopt;
        // Keeps two rows with the same id from landing on one clip.
        found.insert(*at);
        auto& clip = loaded->clips[*at];
        previous[r] = playbookClipStarred(clip);
        if (!clip.facts) clip.facts = ClipFacts{};
        clip.facts->isStarred = states[r];
    }
    if (!saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId)) return std::nullopt;
    return previous;
}

void PlaybookItems::setStarred(bool starred, const std::vector<ClipRow>& rows, const std::string& playlistId) {
    // Rows with an index go first, so a row without one can't take the clip that another row
    // points to. The states line up with this sorted list, not with the rows passed in.
    const auto sorted = sortClipRows(rows);
    const std::vector<bool> states(sorted.size(), starred);
    const auto previous = writeStars(states, sorted, playlistId);
    if (!previous || !playbook_.undoStack_) return;
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.undoStack_->registerStep(
        AppLanguage::string(starred ? "Star Clip" : "Unstar Clip"),
        [self, states = *previous, sorted, playlistId] { return self && self->items().writeStars(states, sorted, playlistId); },
        [self, states, sorted, playlistId] { return self && self->items().writeStars(states, sorted, playlistId); });
}

} // namespace vantorel
