// Removing rows never loses them: a clip entry leaves the list with its settings kept (undo or the
// restore sheet brings it back), a slide or video is deleted and its undo stores it again.
#include "screens/playlists/PlaylistItems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "log/DiagnosticLog.h"
#include "screens/playlists/RemovalQuestion.h"
#include "screens/playlists/RemovedClipsSheet.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "state/PlaylistSession.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/ToastManager.h"

namespace vantorel {

// Takes clips and custom items off the open playlist and puts them back. A request goes through a
// question whose confirm callback does the removal. A removed clip can return through an undo
// built from playlist copies taken before and after, or through the sheet of removed entries. A
// custom item is really deleted, so its undo carries a full copy to store again. Selections are
// row numbers, so the selected clip's id is noted before the list changes and looked up
// afterwards. Callbacks hold a QPointer and do nothing once this object is gone.
std::optional<RemovalQuestion> PlaylistItems::removalQuestion(int64_t row) {
    const auto item = rowAt(row);
    if (!item || !item->clipRow()) return std::nullopt;
    QPointer<PlaylistItems> self(this);
    return RemovalQuestion::clips(1, [self, id = item->clipRow()->clip.id] {
        if (self) self->removeClip(id);
    });
}

void PlaylistItems::requestClipRemoval(int64_t row) {
    const auto item = rowAt(row);
    if (!item) return;
    // Custom items branch off here because removalQuestion answers none for them.
    if (const auto* custom = item->customItem()) return requestCustomItemRemoval(*custom);
    if (auto question = removalQuestion(row)) askOrRemove(std::move(*question), view_);
}

void PlaylistItems::removeClip(const std::string& clipId) {
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    const auto it = std::ranges::find(rows, "clip-" + clipId, &PlaylistItemKind::id);
    if (it == rows.end()) return;
    const int64_t row = it - rows.begin();
    // The manager counts clips only, while rows also count slides and videos. With rows slide, A,
    // B, clip B is row 2 but position 1.
    const auto position = PlaylistScreenRules::clipIndexForRow(rows, manager_.enrichedClips.get(), row);
    if (!position) return;
    const auto selected = manager_.selectedClipIndex.get();
    // The clip that stays selected is found again by its id: rows below a removed one move up.
    const std::optional<std::string> keep = selected && *selected != row ? selectedClipId() : std::nullopt;
    // A copy, not a reference, so it still holds the old playlist for the undo step after the
    // removal.
    const auto before = manager_.currentPlaylist.get();
    manager_.removeClips({*position});
    if (before && manager_.currentPlaylist.get())
        library_.registerUndo(localized("Remove Clip"), *before, *manager_.currentPlaylist.get());
    if (selected && *selected == row) {
        screen_.tearDownPlaybackObservers();
        // The row above takes over the selection: removing row 3 selects row 2. Removing row 0
        // gives max(0, -1) = 0, the row that has just moved up. If that row is no clip, or the
        // list is now empty, nothing stays selected.
        const int64_t next = std::max<int64_t>(0, row - 1);
        const auto nowShared = manager_.orderedItemsShared();
        const auto& now = *nowShared;
        if (next < static_cast<int64_t>(now.size()) && now[static_cast<size_t>(next)].isClip())
            manager_.selectedClipIndex = next;
        else
            manager_.selectedClipIndex = std::nullopt;
    } else if (keep) {
        reselectClip(*keep);
    }
    screen_.refresh();
}

void PlaylistItems::requestCustomItemRemoval(const PlaylistCustomItem& item) {
    QPointer<PlaylistItems> self(this);
    askOrRemove(RemovalQuestion::customItem(item.itemType == PlaylistItemType::video,
                                            [self, id = item.id] {
                                                if (self) self->deleteCustomItem(id);
                                            }),
                view_);
}

void PlaylistItems::deleteCustomItem(const std::string& id) {
    const auto& items = manager_.customItems.get();
    const auto found = std::ranges::find(items, id, &PlaylistCustomItem::id);
    if (found == items.end()) return;
    // Copied because the reference points into the list the deletion changes, and because both
    // undo callbacks need the whole item later.
    const PlaylistCustomItem kept = *found;
    // The stage lets go while the item still exists, so it never shows a deleted one.
    if (const auto& shown = manager_.selectedCustomItem.get(); shown && shown->id == id) screen_.leaveCustomItem();
    const auto keep = selectedClipId();
    // A refused deletion ends here, with no undo step for something that did not happen.
    if (!manager_.deleteCustomItem(id)) return;
    if (keep) reselectClip(*keep);
    screen_.refresh();
    // Without an undo stack the deletion stands, only without a way back.
    if (!undo_) return;
    QPointer<PlaylistItems> self(this);
    undo_->registerStep(
        kept.itemType == PlaylistItemType::video ? localized("Delete Video") : localized("Delete Slide"),
        [self, kept] {
            // Storing the item again is the undo. False tells the stack that nothing was restored,
            // either because the rows are gone or because the manager refused.
            const bool done = self && self->manager_.restoreCustomItem(kept);
            if (done) self->screen_.refresh();
            return done;
        },
        [self, id] {
            if (!self) return false;
            // Redo repeats the stage check, since the item may have been opened again after the
            // undo.
            if (const auto& shown = self->manager_.selectedCustomItem.get(); shown && shown->id == id)
                self->screen_.leaveCustomItem();
            const bool done = self->manager_.deleteCustomItem(id);
            if (done) self->screen_.refresh();
            return done;
        });
}

void PlaylistItems::showRemovedClips(const Playlist& playlist) {
    const auto& current = manager_.currentPlaylist.get();
    // The playlist is opened first if another one, or none, is open, so the sheet lies over the
    // list its clips return to.
    if (!current || current->id != playlist.id) screen_.selectPlaylist(playlist);
    const auto entries = manager_.removedClipCandidates(playlist);
    removedClipsPlaylist_ = playlist;
    screen_.presentClipSheet(removedClipsList(playlist, entries), {});
}

QWidget* PlaylistItems::removedClipsList(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& entries) {
    QPointer<PlaylistItems> self(this);
    // The restore callback keeps its own copy of the playlist, so the clips go back to the one the
    // sheet was opened for, whichever is open by then.
    auto* sheet = new RemovedClipsSheet(
        RemovedClipsRequest{playlist, entries},
        [self, playlist](const std::vector<std::string>& picked) {
            if (self) self->restoreRemovedClips(picked, playlist);
        },
        [self] {
            if (self) self->screen_.closeClipSheet();
        });
    sheet->setObjectName(QStringLiteral("removedClipsSheet"));
    return sheet;
}

void PlaylistItems::restoreRemovedClips(const std::vector<std::string>& clipIds, const Playlist& playlist) {
    screen_.closeClipSheet();
    removedClipsPlaylist_.reset();
    const auto putBack = manager_.putBackRemovedEntries(clipIds, playlist);
    // Nothing put back means no undo step, no log line and no toast.
    if (!putBack) return;
    library_.registerUndo(localized("Restore Removed Clips"), putBack->before, putBack->after);
    // Counted from the playlist itself rather than from the picks: 8 entries before and 11 after
    // give 3. Both sizes are made signed first, as unsigned subtraction would wrap if the list had
    // shrunk.
    const auto restored = static_cast<long long>(putBack->after.clipIds.size()) -
                          static_cast<long long>(putBack->before.clipIds.size());
    DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::playlist,
                       "restored " + std::to_string(restored) + " removed playlist entries");
    toasts_.display(localized("Restored %1$lld clips to %2$@", {restored, playlist.name}),
                     QStringLiteral("checkmark.circle.fill"), QColor(0x5a, 0xdc, 0x8c));
    screen_.refresh();
}

} // namespace vantorel
