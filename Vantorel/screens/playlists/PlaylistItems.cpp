// Rows gathered with Ctrl and Shift, what the bulk bar does with the clips among them, and the
// order of the rows.
#include "screens/playlists/PlaylistItems.h"

#include <QPointer>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/RemovalQuestion.h"
#include "screens/playlists/RowMenus.h"
#include "services/Tips.h"
#include "services/AppLanguage.h"
#include "state/PlaylistSession.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Keeps the multi-selection and the selected row of the open playlist right through clicks, bulk
// actions and reordering. Clicks write row keys and an anchor to the session; bulk actions read
// the keys back, narrow them to clips and pass the ids to the manager, a sheet or a question. Keys
// carry a "clip-" or "custom-" prefix and survive a move, but the selected row is a number that
// does not. Removal and reordering therefore note the clip's id, let the manager change the list,
// then find the id in the fresh rows. The screen is refreshed last.
std::vector<std::string> playlistRowKeys(const std::vector<PlaylistItemKind>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const PlaylistItemKind& row : rows) keys.push_back(row.id());
    return keys;
}

} // namespace

// The view is the QObject parent and deletes this object with itself, so callbacks handed to
// sheets and questions guard it with a QPointer. The references are not owned and must outlive it.
// The undo stack may be null.
PlaylistItems::PlaylistItems(ProjectContext& context, PlaylistManager& manager, PlaylistSession& session,
                             PlaylistLibrary& library, WindowUndoStack* undo, ToastManager& toasts, QWidget* view,
                             Screen screen)
    : QObject(view), context_(context), manager_(manager), session_(session), library_(library), undo_(undo),
      toasts_(toasts), view_(view), screen_(std::move(screen)) {}

// Returns a copy, so callers may keep the row while the list changes. The negative check comes
// before the cast to size_t, which would turn -1 into a huge index.
std::optional<PlaylistItemKind> PlaylistItems::rowAt(int64_t row) const {
    const auto& rows = manager_.orderedItems();
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(row)];
}

void PlaylistItems::handleItemClick(int64_t row, PlaylistItemSelection::ClickMode mode) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return;
    const PlaylistItemSelection::State before{session_.multiSelectedItemIds.get(),
                                              session_.multiSelectAnchorIndex.get()};
    // The new selection is worked out from the state before the click, so both session fields are
    // read first and written together afterwards.
    const auto after = PlaylistItemSelection::afterClick(mode, playlistRowKeys(rows), row, before,
                                                         manager_.selectedRowIndex());
    session_.multiSelectedItemIds = after.keys;
    session_.multiSelectAnchorIndex = after.anchor ? std::optional<int>(static_cast<int>(*after.anchor)) : std::nullopt;
    // Only a plain click changes what is shown; the other modes just mark rows.
    if (mode == PlaylistItemSelection::ClickMode::plain) {
        // Clicking the row already selected does not load it again, but it still pauses playback.
        if (row != manager_.selectedRowIndex()) screen_.showRow(row, false);
        context_.playerManager().pause();
    }
    screen_.refresh();
}

std::vector<PlaylistClipWithMetadata> PlaylistItems::multiSelectedClips() const {
    const auto& keys = session_.multiSelectedItemIds.get();
    std::vector<PlaylistClipWithMetadata> clips;
    // Walks the clip entries rather than the keys, which gives list order whatever the order of
    // the clicks. Keys "clip-b", "custom-7" and "clip-a" over a list a, b yield a, b. A key whose
    // clip has left the list matches nothing.
    for (const PlaylistClipWithMetadata& entry : manager_.enrichedClips.get())
        if (keys.contains("clip-" + entry.clip.id)) clips.push_back(entry);
    return clips;
}

void PlaylistItems::clearMultiSelection() {
    session_.multiSelectedItemIds = {};
    screen_.refresh();
}

void PlaylistItems::copySelectedClips(const std::string& toPlaylistId) {
    const auto project = screen_.projectId();
    if (!project) return;
    Tips::invalidate(Tip::playlistDrag);
    const auto& playlists = manager_.playlists.get();
    // Looked up afresh by id, because the bar holds only ids and the playlist may have gone since
    // it was filled.
    const auto target = std::ranges::find(playlists, toPlaylistId, &Playlist::id);
    if (target == playlists.end()) return;
    const auto& current = manager_.currentPlaylist.get();
    const std::optional<std::string> source = current ? std::optional(current->id) : std::nullopt;
    screen_.addClipsAsking(multiSelectedClipIds(), *target, source, PlaylistEntryInheritance::RowColorPolicy{});
}

std::vector<std::string> PlaylistItems::multiSelectedClipIds() const {
    std::vector<std::string> ids;
    for (const PlaylistClipWithMetadata& entry : multiSelectedClips()) ids.push_back(entry.clip.id);
    return ids;
}

void PlaylistItems::setRowColorOfSelectedClips(const std::optional<std::string>& hex) {
    const auto& current = manager_.currentPlaylist.get();
    if (!current) return;
    // Copied because `current` refers to the manager's own value, which the colour writes below
    // may replace. The clip ids, too, are gathered once, before the first write.
    const std::string playlistId = current->id;
    for (const std::string& clipId : multiSelectedClipIds()) manager_.setRowColor(playlistId, clipId, hex);
    screen_.refresh();
}

std::optional<RemovalQuestion> PlaylistItems::bulkRemovalQuestion() {
    const auto ids = multiSelectedClipIds();
    if (ids.empty()) return std::nullopt;
    // The ids are fixed when the question is built, so a selection changed while it is open does
    // not change what gets removed.
    std::set<std::string> chosen(ids.begin(), ids.end());
    QPointer<PlaylistItems> self(this);
    // Read before the next statement moves the set away.
    const auto count = static_cast<int64_t>(chosen.size());
    return RemovalQuestion::clips(count, [self, chosen = std::move(chosen)] {
        if (self) self->removeClips(chosen);
    });
}

void PlaylistItems::requestBulkRemoval() {
    if (auto question = bulkRemovalQuestion()) askOrRemove(std::move(*question), view_);
}

ItemBulkActionBar::Fields PlaylistItems::bulkActionBar() {
    ItemBulkActionBar::Fields fields;
    // Counts every marked row, slides and videos included, while `hasClips` looks at clips alone.
    // Two marked slides give a count of 2 and no clips.
    fields.count = static_cast<int64_t>(session_.multiSelectedItemIds->size());
    fields.hasClips = !multiSelectedClips().empty();
    const auto& open = manager_.currentPlaylist.get();
    for (const Playlist& playlist : manager_.playlists.get())
        if (!open || playlist.id != open->id) fields.copyTargets.push_back({playlist.id, playlist.name});
    QPointer<PlaylistItems> self(this);
    fields.onRename = [self] {
        if (self) self->renameSelectedClips();
    };
    fields.onCopy = [self](const std::string& id) {
        if (self) self->copySelectedClips(id);
    };
    fields.onSetColor = [self](std::optional<std::string> hex) {
        if (self) self->setRowColorOfSelectedClips(hex);
    };
    // Hands back a question instead of deleting, and builds it when called, so it covers the clips
    // marked at that moment.
    fields.deletion = [self]() -> std::optional<RemovalQuestion> {
        return self ? self->bulkRemovalQuestion() : std::nullopt;
    };
    fields.onClear = [self] {
        if (self) self->clearMultiSelection();
    };
    return fields;
}

void PlaylistItems::renameSelectedClips() {
    const auto clips = multiSelectedClips();
    if (!clips.empty()) renameClips(clips);
}

void PlaylistItems::renameClips(const std::vector<PlaylistClipWithMetadata>& entries) {
    const auto& current = manager_.currentPlaylist.get();
    if (!current || entries.empty()) return;
    PlaylistRowRules::PlaylistClipTitleTarget target;
    if (entries.size() == 1)
        target.value = PlaylistRowRules::PlaylistClipTitleTarget::Single{entries.front()};
    else
        target.value = PlaylistRowRules::PlaylistClipTitleTarget::Bulk{entries};
    // Taken before the target is moved into the sheet below; the save callback needs them.
    const std::vector<std::string> ids = target.clipIds();
    QPointer<PlaylistItems> self(this);
    screen_.presentClipSheet(new PlaylistClipTitleEditorSheet(
        std::move(target),
        [self, ids, playlistId = current->id](const std::string& title) {
            if (!self) return;
            // An empty field stores no custom title rather than an empty one.
            self->manager_.setCustomTitle(title.empty() ? std::nullopt : std::optional(title), ids, playlistId);
            self->screen_.closeClipSheet();
            self->screen_.refresh();
        },
        [self] {
            if (self) self->screen_.closeClipSheet();
        }),
        {});
}

void PlaylistItems::removeClips(const std::set<std::string>& clipIds) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    // Two numberings are needed: rows count slides and videos, positions count clips only. With
    // rows slide, A, B, removing B gives row 2 and position 1. The selection is compared by row,
    // the manager removes by position.
    std::set<int64_t> removedRows;
    for (size_t row = 0; row < rows.size(); ++row)
        if (const auto* clip = rows[row].clipRow(); clip && clipIds.contains(clip->clip.id))
            removedRows.insert(static_cast<int64_t>(row));
    if (removedRows.empty()) return;
    std::set<int64_t> positions;
    const auto& clips = manager_.enrichedClips.get();
    for (size_t i = 0; i < clips.size(); ++i)
        if (clipIds.contains(clips[i].clip.id)) positions.insert(static_cast<int64_t>(i));
    const auto selected = manager_.selectedClipIndex.get();
    const bool clearSelection = selected && removedRows.contains(*selected);
    // The id is needed only if the selected clip stays, as its row number may shift when rows
    // above it go.
    const std::optional<std::string> keep = clearSelection ? std::nullopt : selectedClipId();
    // One copy before and one after the whole batch make it a single undo step.
    const auto before = manager_.currentPlaylist.get();
    manager_.removeClips(positions);
    if (before && manager_.currentPlaylist.get())
        library_.registerUndo(positions.size() == 1 ? localized("Remove Clip") : localized("Remove Clips"), *before,
                             *manager_.currentPlaylist.get());
    // The marked keys name clips that have just left the list.
    session_.multiSelectedItemIds = {};
    // Unlike the removal of a single clip, no neighbour takes over the selection here.
    if (clearSelection) {
        manager_.selectedClipIndex = std::nullopt;
        screen_.tearDownPlaybackObservers();
    } else if (keep) {
        reselectClip(*keep);
    }
    screen_.refresh();
}

// None when nothing is selected, when the stored row lies outside the list, or when it holds a
// slide or video.
std::optional<std::string> PlaylistItems::selectedClipId() const {
    const auto row = manager_.selectedClipIndex.get();
    if (!row) return std::nullopt;
    const auto item = rowAt(*row);
    if (!item || !item->clipRow()) return std::nullopt;
    return item->clipRow()->clip.id;
}

void PlaylistItems::reselectClip(const std::string& clipId) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    const auto it = std::ranges::find(rows, "clip-" + clipId, &PlaylistItemKind::id);
    if (it == rows.end()) return;
    const int64_t row = it - rows.begin();
    // The selection and the presentation's index move together, and nothing is loaded, so the clip
    // on show is not started over. If the clip is gone, both keep their values.
    manager_.selectedClipIndex = row;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
}

void PlaylistItems::reorderItem(const std::string& draggedId, const std::string& targetId) {
    // Held for the whole method, because the old rows are still read after the new order is
    // applied.
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id());
    const auto& multi = session_.multiSelectedItemIds.get();
    const auto moved = PlaylistScreenRules::reorderedIds(ids, multi, draggedId, targetId);
    // No new order means nothing moves, and selection and anchor stay as they are.
    if (!moved) return;
    // Resolved now, because the index counts in the old rows and would point at another clip after
    // the move.
    const auto selectedClipId = [&]() -> std::optional<std::string> {
        const auto index = manager_.selectedClipIndex.get();
        if (!index || *index < 0 || *index >= static_cast<int64_t>(rows.size())) return std::nullopt;
        if (const auto* clip = rows[static_cast<size_t>(*index)].clipRow()) return clip->clip.id;
        return std::nullopt;
    }();
    std::vector<PlaylistItemKind> ordered;
    for (const std::string& id : *moved)
        if (const auto it = std::ranges::find(rows, id, &PlaylistItemKind::id); it != rows.end()) ordered.push_back(*it);
    manager_.applyItemOrder(ordered);

    const auto nowShared = manager_.orderedItemsShared();
    const auto& now = *nowShared;
    const auto rowOf = [&](const std::string& id) -> std::optional<int64_t> {
        const auto it = std::ranges::find(now, id, &PlaylistItemKind::id);
        if (it == now.end()) return std::nullopt;
        return it - now.begin();
    };
    // A drag moves a block only if the dragged row is itself marked along with at least one other.
    // A single marked row counts as an ordinary drag.
    const bool block = multi.contains(draggedId) && multi.size() >= 2;
    const auto dragged = std::ranges::find(rows, draggedId, &PlaylistItemKind::id);
    if (!block && dragged != rows.end() && dragged->isClip()) {
        // A moved clip becomes the selection at its new place, and the picture shows it.
        if (const auto at = rowOf(draggedId)) {
            // Must be worked out before the stage lets go of its custom item, which would make a
            // clip hidden behind a slide look as if it had been on show.
            const bool wasShown = !manager_.selectedCustomItem.get() && selectedClipId == dragged->clipRow()->clip.id;
            screen_.leaveCustomItem();
            manager_.selectedClipIndex = *at;
            manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = *at; });
            // A clip already on show is not loaded again; only its row number changes.
            if (!wasShown)
                if (const auto index = PlaylistScreenRules::clipIndexForRow(now, manager_.enrichedClips.get(), *at))
                    screen_.loadClip(*index, false);
        }
    } else if (selectedClipId) {
        // After a block move or a dragged slide the selection stays with its clip. With A, B, C in
        // rows 0 to 2 and B selected, a slide dragged from row 3 to the top puts B in row 2.
        if (const auto at = rowOf("clip-" + *selectedClipId)) {
            manager_.selectedClipIndex = *at;
            manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = *at; });
        }
    } else if (const auto& custom = manager_.selectedCustomItem.get()) {
        // With a slide or video on show and no clip selected, only the presentation's index
        // follows.
        if (const auto at = rowOf("custom-" + custom->id))
            manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = *at; });
    }
    // The anchor is a row number from the old order, so a later range would start at the wrong
    // row. The marked keys are ids and stay valid.
    session_.multiSelectAnchorIndex = std::nullopt;
    screen_.refresh();
}

} // namespace vantorel
