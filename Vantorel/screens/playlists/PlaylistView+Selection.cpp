// Rows gathered with Ctrl and Shift, and what the bulk bar does with the clips among them.
#include "screens/playlists/PlaylistView.h"

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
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

// Keys come out in row order, so index n of the result is row n, which is why afterClick() can be
// given the keys and a row number together.
std::vector<std::string> playlistRowKeys(const std::vector<PlaylistItemKind>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const PlaylistItemKind& row : rows) keys.push_back(row.id());
    return keys;
}

} // namespace

// PlaylistItemSelection works out the new ticks and anchor from the old ones, and both are written
// back to the session. A plain click also puts the row on stage and pauses the players; with
// another mode the stage stays where it is. A row outside the current list changes nothing.
void PlaylistView::handleItemClick(int64_t row, PlaylistItemSelection::ClickMode mode) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return;
    const PlaylistItemSelection::State before{session_.multiSelectedItemIds.get(),
                                              session_.multiSelectAnchorIndex.get()};
    const auto after = PlaylistItemSelection::afterClick(mode, playlistRowKeys(rows), row, before,
                                                         manager_.selectedRowIndex());
    session_.multiSelectedItemIds = after.keys;
    session_.multiSelectAnchorIndex = after.anchor ? std::optional<int>(static_cast<int>(*after.anchor)) : std::nullopt;
    if (mode == PlaylistItemSelection::ClickMode::plain) {
        if (row != manager_.selectedRowIndex()) showRow(row, false);
        context_.playerManager().pause();
    }
    refresh();
}

// Walks the playlist's clips rather than the keys, so the result follows the playlist's clip
// order, not the order of clicking. A key that matches no clip drops out.
std::vector<PlaylistClipWithMetadata> PlaylistView::multiSelectedClips() const {
    const auto& keys = session_.multiSelectedItemIds.get();
    std::vector<PlaylistClipWithMetadata> clips;
    for (const PlaylistClipWithMetadata& entry : manager_.enrichedClips.get())
        if (keys.contains("clip-" + entry.clip.id)) clips.push_back(entry);
    return clips;
}

void PlaylistView::clearMultiSelection() {
    session_.multiSelectedItemIds = {};
    refresh();
}

void PlaylistView::copySelectedClips(const std::string& toPlaylistId) {
    const auto project = projectId();
    if (!project) return;
    Tips::invalidate(Tip::playlistDrag);
    const auto& playlists = manager_.playlists.get();
    const auto target = std::ranges::find(playlists, toPlaylistId, &Playlist::id);
    // The bar's list of targets was built earlier; if the playlist has gone since, nothing is
    // copied.
    if (target == playlists.end()) return;
    const auto& current = manager_.currentPlaylist.get();
    const std::optional<std::string> source = current ? std::optional(current->id) : std::nullopt;
    addClipsAsking(multiSelectedClipIds(), *target, source, PlaylistEntryInheritance::RowColorPolicy{});
}

std::vector<std::string> PlaylistView::multiSelectedClipIds() const {
    std::vector<std::string> ids;
    for (const PlaylistClipWithMetadata& entry : multiSelectedClips()) ids.push_back(entry.clip.id);
    return ids;
}

void PlaylistView::setRowColorOfSelectedClips(const std::optional<std::string>& hex) {
    const auto& current = manager_.currentPlaylist.get();
    if (!current) return;
    // Copied out first, so that the loop doesn't read the id through the manager while
    // setRowColor() works on that same manager.
    const std::string playlistId = current->id;
    for (const std::string& clipId : multiSelectedClipIds()) manager_.setRowColor(playlistId, clipId, hex);
    refresh();
}

// Gives no question when no clip is ticked, so callers have nothing to show. The clip ids are
// fixed here: ticks changed while the question is open don't change what it removes.
std::optional<RemovalQuestion> PlaylistView::bulkRemovalQuestion() {
    const auto ids = multiSelectedClipIds();
    if (ids.empty()) return std::nullopt;
    std::set<std::string> chosen(ids.begin(), ids.end());
    QPointer<PlaylistView> self(this);
    // Counted before the set is moved into the closure below.
    const auto count = static_cast<int64_t>(chosen.size());
    return RemovalQuestion::clips(count, [self, chosen = std::move(chosen)] {
        if (self) self->removeClips(chosen);
    });
}

void PlaylistView::requestBulkRemoval() {
    if (auto question = bulkRemovalQuestion()) askOrRemove(std::move(*question), this);
}

ItemBulkActionBar::Fields PlaylistView::bulkActionBar() {
    ItemBulkActionBar::Fields fields;
    // The count is of ticked keys, while hasClips looks for clips among them: two clips and one
    // custom item ticked give a count of 3 with hasClips true.
    fields.count = static_cast<int64_t>(session_.multiSelectedItemIds->size());
    fields.hasClips = !multiSelectedClips().empty();
    // The open playlist is left out as a copy target; with none open the whole list is offered.
    const auto& open = manager_.currentPlaylist.get();
    for (const Playlist& playlist : manager_.playlists.get())
        if (!open || playlist.id != open->id) fields.copyTargets.push_back({playlist.id, playlist.name});
    QPointer<PlaylistView> self(this);
    fields.onRename = [self] {
        if (self) self->renameSelectedClips();
    };
    fields.onCopy = [self](const std::string& id) {
        if (self) self->copySelectedClips(id);
    };
    fields.onSetColor = [self](std::optional<std::string> hex) {
        if (self) self->setRowColorOfSelectedClips(hex);
    };
    // Built when the bar asks, so it covers the clips ticked at that moment rather than when the
    // fields were made.
    fields.deletion = [self]() -> std::optional<RemovalQuestion> {
        return self ? self->bulkRemovalQuestion() : std::nullopt;
    };
    fields.onClear = [self] {
        if (self) self->clearMultiSelection();
    };
    return fields;
}

// The bar starts hidden; from then on the session's change signal fills and shows it through
// refreshBulkBar().
QWidget* PlaylistView::buildBulkBar(QWidget* parent) {
    bulkBar_ = new ItemBulkActionBar(bulkActionBar(), parent);
    bulkBar_->setObjectName(QStringLiteral("playlistBulkBar"));
    bulkBar_->hide();
    connect(&session_, &SessionObject::changed, this, &PlaylistView::refreshBulkBar);
    return bulkBar_;
}

void PlaylistView::refreshBulkBar() {
    if (!bulkBar_) return;
    const bool shown = !session_.multiSelectedItemIds->empty();
    if (shown) {
        bulkBar_->setFields(bulkActionBar());
        // The pill keeps its own copy of these clips, so it opens the comparison for the ones it
        // was made from, whatever is ticked by then.
        const auto clips = multiSelectedClips();
        QPointer<PlaylistView> self(this);
        bulkBar_->setAccessory(compareSources(clips) ? new ComparePill([self, clips] {
            if (self) self->openCompare(clips);
        }) : nullptr);
    }
    bulkBar_->setVisible(shown);
}

void PlaylistView::renameSelectedClips() {
    const auto clips = multiSelectedClips();
    if (!clips.empty()) renameClips(clips);
}

void PlaylistView::renameClips(const std::vector<PlaylistClipWithMetadata>& entries) {
    const auto& current = manager_.currentPlaylist.get();
    if (!current || entries.empty()) return;
    PlaylistRowRules::PlaylistClipTitleTarget target;
    if (entries.size() == 1)
        target.value = PlaylistRowRules::PlaylistClipTitleTarget::Single{entries.front()};
    else
        target.value = PlaylistRowRules::PlaylistClipTitleTarget::Bulk{entries};
    // Taken before the target is moved into the sheet.
    const std::vector<std::string> ids = target.clipIds();
    QPointer<PlaylistView> self(this);
    // The playlist id is captured along with the clip ids, so the title goes to the playlist the
    // sheet was opened for, even if another is open by then. An empty title is sent on as no
    // title.
    presentClipSheet(new PlaylistClipTitleEditorSheet(
        std::move(target),
        [self, ids, playlistId = current->id](const std::string& title) {
            if (!self) return;
            self->manager_.setCustomTitle(title.empty() ? std::nullopt : std::optional(title), ids, playlistId);
            self->closeClipSheet();
            self->refresh();
        },
        [self] {
            if (self) self->closeClipSheet();
        }));
}

// Two numberings meet here: rows of the ordered list, which custom items share, and positions
// among the clips. With rows clip A, slide, clip B, removing B gives removedRows {2} but positions
// {1}. The manager removes by position, while the selection is a row number. Both sets are worked
// out before the removal, which shifts them. If no row matches, the ticks and the undo history
// stay untouched.
void PlaylistView::removeClips(const std::set<std::string>& clipIds) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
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
    // The selected clip is remembered by id, since its row number may belong to another row once
    // the clips are gone.
    const std::optional<std::string> keep = clearSelection ? std::nullopt : selectedClipId();
    // A copy of the playlist as it was, which the undo step pairs with the playlist after the
    // removal.
    const auto before = manager_.currentPlaylist.get();
    manager_.removeClips(positions);
    if (before && manager_.currentPlaylist.get())
        playlistLibrary_->registerUndo(positions.size() == 1 ? localized("Remove Clip") : localized("Remove Clips"), *before,
                             *manager_.currentPlaylist.get());
    session_.multiSelectedItemIds = {};
    if (clearSelection) {
        manager_.selectedClipIndex = std::nullopt;
        tearDownPlaybackObservers();
    } else if (keep) {
        reselectClip(*keep);
    }
    refresh();
}

// Empty when nothing is selected, when the row no longer exists, or when it holds something other
// than a clip.
std::optional<std::string> PlaylistView::selectedClipId() const {
    const auto row = manager_.selectedClipIndex.get();
    if (!row) return std::nullopt;
    const auto item = orderedItem(*row);
    if (!item || !item->clipRow()) return std::nullopt;
    return item->clipRow()->clip.id;
}

// Finds the clip's new row after a removal: a clip on row 4 is on row 3 once row 1 has gone. The
// selection and the presentation's index must move together. The clip isn't loaded again here.
void PlaylistView::reselectClip(const std::string& clipId) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    const auto it = std::ranges::find(rows, "clip-" + clipId, &PlaylistItemKind::id);
    if (it == rows.end()) return;
    const int64_t row = it - rows.begin();
    manager_.selectedClipIndex = row;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
}

} // namespace vantorel
