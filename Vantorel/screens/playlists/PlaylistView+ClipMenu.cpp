// The clip row's context menu, and the notes a clip entry takes from its moment.
#include "screens/playlists/PlaylistView.h"

#include <QMenu>

#include "engines/playlist/PlaylistManager.h"
#include "log/DiagnosticLog.h"
#include "screens/compare/CompareView.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/UseMomentNoteMenuItem.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "state/PlaylistClipboard.h"
#include "state/PlaylistSession.h"
#include "ui/Symbols.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The action is returned so that callers can switch it off where its entry doesn't apply.
QAction* playlistMenuAction(QMenu& menu, const char* symbol, const QString& title, std::function<void()> action) {
    return menu.addAction(playlistMenuIcon(QString::fromLatin1(symbol)), title, std::move(action));
}

} // namespace

PlaylistItemSelection::ClickMode PlaylistView::itemClickMode(Qt::KeyboardModifiers modifiers) {
    // Control is tested first, so Control and Shift held together toggle the row rather than
    // extend a range.
    if (modifiers & Qt::ControlModifier) return PlaylistItemSelection::ClickMode::toggle;
    if (modifiers & Qt::ShiftModifier) return PlaylistItemSelection::ClickMode::range;
    return PlaylistItemSelection::ClickMode::plain;
}

// Menu actions call this to stage their row before they work on it. It does nothing for the row
// already selected or while presenting, and the caller's action goes on either way. The pause
// comes after showRow, so the players stand still on the newly shown row.
void PlaylistView::focusRow(int64_t row) {
    if (row == manager_.selectedRowIndex() || manager_.presentationMode->isEnabled) return;
    showRow(row, false);
    context_.playerManager().pause();
}

// The ends of the list limit the moves: of three rows, row 0 can only go down and row 2 only up,
// and a single row can do neither.
void PlaylistView::addMoveEntries(QMenu& menu, int64_t row) {
    const auto count = static_cast<int64_t>(manager_.orderedItems().size());
    playlistMenuAction(menu, "arrow.up", localized("Move Up"), [this, row] {
        focusRow(row);
        // Both rows are looked up when the entry is chosen, not when the menu is built. If either
        // is gone by then, nothing moves; otherwise the two ids name the row and its neighbour.
        if (const auto a = orderedItem(row), b = orderedItem(row - 1); a && b) items_->reorderItem(a->id(), b->id());
    })->setEnabled(row > 0);
    playlistMenuAction(menu, "arrow.down", localized("Move Down"), [this, row] {
        focusRow(row);
        if (const auto a = orderedItem(row), b = orderedItem(row + 1); a && b) items_->reorderItem(a->id(), b->id());
    })->setEnabled(row < count - 1);
}

void PlaylistView::fillCustomItemMenu(QMenu& menu, int64_t row) {
    const auto item = orderedItem(row);
    if (!item || !item->customItem()) return;
    // A copy, because the actions run after this function has returned and its local item is gone.
    const PlaylistCustomItem custom = *item->customItem();
    // A video plays; a slide is only shown.
    const bool video = custom.itemType == PlaylistItemType::video;
    playlistMenuAction(menu, video ? "play" : "eye", video ? localized("Play") : localized("Preview"),
                       [this, row, video] { showRow(row, video); });
    playlistMenuAction(menu, "pencil", localized("Edit…"), [this, row, custom] {
        focusRow(row);
        editCustomItem(custom);
    });
    menu.addSeparator();
    addMoveEntries(menu, row);
    menu.addSeparator();
    playlistMenuAction(menu, "trash", localized("Remove"), [this, custom] { items_->requestCustomItemRemoval(custom); });
}

void PlaylistView::fillClipMenu(QMenu& menu, int64_t row) {
    const auto item = orderedItem(row);
    if (!item || !item->clipRow()) return;
    const PlaylistClipWithMetadata entry = *item->clipRow();
    playlistMenuAction(menu, "play", localized("Play"), [this, row] { showRow(row, true); });
    // Worked out once for the menu: the same targets decide whether Compare is enabled and are
    // what it opens.
    const auto targets = items_->useMomentNoteTargets(entry);
    addCompareMenuItem(menu, compareSources(targets).has_value(), [this, targets] { openCompare(targets); });
    menu.addSeparator();
    // The list in its own window offers no clipboard entries.
    if (!session_.isRightSidebarPoppedOut.get()) {
        playlistMenuAction(menu, "doc.on.doc", localized("Copy"), [this, row, entry] {
            focusRow(row);
            copyClip(entry, false);
        });
        // Unlike Copy, Cut doesn't stage the row first; the flag passed to copyClip is what tells
        // the two apart.
        playlistMenuAction(menu, "scissors", localized("Cut"), [this, entry] { copyClip(entry, true); });
        // The clipboard is looked at once, while the menu is built, so the entry doesn't follow
        // later changes to it.
        playlistMenuAction(menu, "doc.on.clipboard", localized("Paste"), [this] { pasteClips(); })
            ->setEnabled(PlaylistClipboardPayload::pasteboardHasClips());
    }
    QMenu* colours = menu.addMenu(playlistMenuIcon(QStringLiteral("paintpalette")), localized("Row Color"));
    // True only when the entry has an override and that override sets a colour; an override
    // without one counts as uncoloured.
    const bool coloured = entry.override && entry.override->rowColorHex.has_value();
    RowColorMenu::fill(colours, coloured, [this, row, id = entry.clip.id](std::optional<std::string> hex) {
        focusRow(row);
        // The open playlist is read when the colour is picked. With none open no colour is set,
        // but the refresh below still runs.
        if (const auto& playlist = manager_.currentPlaylist.get()) manager_.setRowColor(playlist->id, id, hex);
        refresh();
    });
    menu.addSeparator();
    playlistMenuAction(menu, "pencil", localized("Rename…"), [this, row, entry] {
        focusRow(row);
        items_->renameClips({entry});
    });
    playlistMenuAction(menu, "text.quote", localized("Edit Notes…"), [this, row, entry] {
        focusRow(row);
        items_->editNotes(entry);
    });
    UseMomentNoteMenuItem::addTo(menu, entry, [this, entry] { items_->useMomentNote(entry); });
    voiceNotes_->addMenuItems(menu, entry, row);
    // Icon and title come from the star state copied when the menu was built, while the toggle
    // itself goes by the clip's id.
    playlistMenuAction(menu, entry.clip.isStarred ? "star.slash" : "star",
                       entry.clip.isStarred ? localized("Remove Star") : localized("Star"), [this, row, entry] {
                           focusRow(row);
                           items_->toggleStar(entry.clip.id);
                       });
    menu.addSeparator();
    addMoveEntries(menu, row);
    menu.addSeparator();
    addPlaybookMenu(menu, row);
    menu.addSeparator();
    playlistMenuAction(menu, "trash", localized("Remove"), [this, row] { items_->requestClipRemoval(row); });
}

void PlaylistView::fillBulkMenu(QMenu& menu) {
    // The heading counts the selected ids, while the clip entries depend on this list. If it is
    // empty they are all disabled, and Clear Selection is still available.
    const auto clips = items_->multiSelectedClips();
    const auto keys = static_cast<long long>(session_.multiSelectedItemIds->size());
    menu.addSection(localized("%lld selected", {keys}));
    addCompareMenuItem(menu, compareSources(clips).has_value(), [this, clips] { openCompare(clips); });
    // Copy and Cut read the selection again when chosen, whereas Compare above keeps the clips
    // captured with the menu.
    playlistMenuAction(menu, "doc.on.doc", localized("Copy"), [this] { copySelection(false); })->setEnabled(!clips.empty());
    playlistMenuAction(menu, "scissors", localized("Cut"), [this] { copySelection(true); })->setEnabled(!clips.empty());
    QMenu* copyTo = menu.addMenu(playlistMenuIcon(QStringLiteral("arrow.triangle.branch")), localized("Copy to Playlist"));
    copyTo->setEnabled(!clips.empty());
    const auto& open = manager_.currentPlaylist.get();
    // The open playlist is left out as a target; with none open, every playlist is listed. Each
    // entry captures the id, not the loop's reference.
    for (const Playlist& playlist : manager_.playlists.get())
        if (!open || playlist.id != open->id)
            copyTo->addAction(QString::fromStdString(playlist.name), [this, id = playlist.id] { items_->copySelectedClips(id); });
    QMenu* colours = menu.addMenu(playlistMenuIcon(QStringLiteral("paintpalette")), localized("Row Color"));
    colours->setEnabled(!clips.empty());
    // Passes true without looking at the clips' own colours, where the single-clip menu passes
    // whether its clip has one.
    RowColorMenu::fill(colours, true, [this](std::optional<std::string> hex) { items_->setRowColorOfSelectedClips(hex); });
    playlistMenuAction(menu, "text.quote", localized("Use Moment's Note"), [this, clips] {
        // Only the first selected clip is handed over, and the check keeps front() from being
        // called on an empty list.
        if (!clips.empty()) items_->useMomentNote(clips.front());
    })->setEnabled(!clips.empty());
    menu.addSeparator();
    playlistMenuAction(menu, "xmark.circle", localized("Clear Selection"), [this] { items_->clearMultiSelection(); });
    playlistMenuAction(menu, "trash", localized("Remove Clips"), [this] { items_->requestBulkRemoval(); })->setEnabled(!clips.empty());
}

} // namespace vantorel
