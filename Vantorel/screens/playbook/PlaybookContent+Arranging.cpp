// Several rows at once, reordering rows by dragging, and dragging playlists in and between
// playbook windows.
#include "screens/playbook/PlaybookContent.h"

#include <algorithm>

#include <QPointer>

#include "log/DiagnosticLog.h"
#include "screens/compare/CompareSession.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"

namespace vantorel {

namespace {

using ArrangedKind = PlaybookItemID::Kind;

// Returns "none" when no playbook is open, so two windows without a playbook compare as equal.
// handleDrop therefore also checks that a playbook is open before it treats equal ids as the same
// playbook.
std::string playbookIdOf(const PlaybookManager& manager) {
    const auto& manifest = manager.currentPlaybook.get();
    return manifest ? manifest->id : std::string("none");
}

} // namespace

// ---- Several rows at once ----

PlaybookContent::ClickMode PlaybookContent::clickMode(Qt::KeyboardModifiers modifiers) {
    // Control is tested first, so Control and Shift held together count as a command click.
    if (modifiers.testFlag(Qt::ControlModifier)) return ClickMode::command;
    if (modifiers.testFlag(Qt::ShiftModifier)) return ClickMode::shift;
    return ClickMode::plain;
}

void PlaybookContent::setMultiSelection(PlaybookMultiSelection selection) {
    // An unchanged selection returns before publish, so clearing a selection that is already empty
    // causes no refresh.
    if (selection == multiSelection_) return;
    multiSelection_ = std::move(selection);
    publish();
}

// Translates the picked items into row positions by walking the merged order, so the result is
// ascending and follows the rows, whatever order they were clicked in.
std::vector<int> PlaybookContent::multiSelectedPositions() const {
    std::vector<int> positions;
    if (multiSelection_.keys.empty()) return positions;
    const auto picked = multiSelection_.itemIDs(manager_);
    const auto order = mergedOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (picked.contains(order[i])) positions.push_back(static_cast<int>(i));
    return positions;
}

// Lets the multi-selection take the click first, using the current row as the point a range can
// start from. The result tells the caller whether to go on and select the row too.
bool PlaybookContent::handleRowClick(int mergedPosition, ClickMode mode) {
    const auto current = currentMergedPosition();
    const bool plain = multiSelection_.click(mergedPosition, mode,
                                             current ? std::optional<int64_t>(*current) : std::nullopt, manager_);
    publish();
    // Outside the rows a click still selects, as a plain one does.
    return plain || mergedPosition < 0;
}

void PlaybookContent::clearMultiSelection() { setMultiSelection({}); }

void PlaybookContent::askRemoval(RemovalQuestion question) {
    // With confirmation switched off the removal runs at once and no question is published. The
    // test on perform matters because calling an empty std::function throws.
    if (!SettingsManager::shared().confirmBeforeDelete()) {
        if (question.perform) question.perform();
        return;
    }
    pendingRemoval_ = std::move(question);
    publish();
}

void PlaybookContent::openCompare(const std::vector<PlaylistFileManifest::ClipInfo>& clips) {
    if (!compareHost) return;
    // The sources are built before playback is touched, so clips that cannot be compared leave the
    // player and the voice-over running.
    auto sources = playbookCompareSources(clips, manager_);
    if (!sources) return;
    if (MediaPlayer* player = stage_.currentPlayer()) player->pause();
    if (auto* voice = stage_.voiceOver()) voice->stop();
    compareHost->open(std::make_unique<CompareSession>(std::move(*sources), CompareFootage::clipFiles()));
}

// ---- Reordering rows ----

std::vector<PlaybookItemID> PlaybookContent::mergedOrder() const {
    // Worked out afresh on each call from the clip and custom orders. A position taken from it
    // holds only until the arrangement changes, which a live drag preview does as well.
    const auto arrangement = manager_.items().currentItemArrangement();
    return PlaybookItems::itemOrderRows(arrangement.clipOrders, arrangement.customOrders);
}

// Writes an order as kind and source index pairs joined by commas, so a clip with index 2 followed
// by a custom item with index 0 ends in -2 and -0. Two orders give the same text when they hold
// the same items in the same sequence, which is how commitItemDrop spots a drop that changed
// nothing.
std::string PlaybookContent::orderText(const std::vector<PlaybookItemID>& order) {
    std::string text;
    for (const auto& id : order) {
        if (!text.empty()) text += ',';
        text += std::string(PlaybookItemID::toString(id.kind)) + '-' + std::to_string(id.sourceIndex);
    }
    return text;
}

// Starts a drag and returns the text the drag carries, or an empty string for a position outside
// the rows. Grabbing a row of the multi-selection takes the whole selection along; grabbing
// another row clears the selection and drags that row alone.
QString PlaybookContent::beginItemDrag(int mergedPosition) {
    const auto order = mergedOrder();
    if (mergedPosition < 0 || mergedPosition >= static_cast<int>(order.size())) return {};
    const PlaybookItemID row = order[static_cast<size_t>(mergedPosition)];
    const auto selected = multiSelectedPositions();
    const bool inSelection = std::ranges::find(selected, mergedPosition) != selected.end();
    if (!inSelection) multiSelection_ = {};
    draggingItemID_ = row;
    // This snapshot has to be taken before the drop delegate previews a new order. It is what a
    // cancelled or refused drop goes back to, and what commitItemDrop compares against.
    arrangementBeforeDrag_ = manager_.items().currentItemArrangement();
    PlaybookDragPayload::Items items{playbookIdOf(manager_), {}};
    // Positions are ascending, so the dragged ids keep the order of the rows on screen.
    if (inSelection && selected.size() > 1)
        for (int position : selected) items.ids.push_back(order[static_cast<size_t>(position)]);
    else
        items.ids.push_back(row);
    publish();
    return QString::fromStdString(PlaybookDragPayload{items}.pasteboardString());
}

PlaybookItemListDropDelegate PlaybookContent::itemListDrop(std::map<PlaybookItemID, QRectF> frames,
                                                           PlaybookDropIndicator& indicator, double rowSpacing) {
    PlaybookItemListDropDelegate drop;
    // The delegate only ever ends the drag: both bindings clear the one drag of this window.
    drop.draggingID = {[this] { return draggingItemID_; },
                       [this](std::optional<PlaybookItemID> id) {
                           if (!id) endItemDrag();
                       }};
    drop.arrangementBeforeDrag = {[this] { return arrangementBeforeDrag_; },
                                  [this](std::optional<PlaybookManager::ItemArrangement> before) {
                                      if (!before) arrangementBeforeDrag_.reset();
                                  }};
    drop.indicator = &indicator;
    drop.manager = &manager_;
    drop.rowFrames = std::move(frames);
    drop.rowSpacing = rowSpacing;
    // This handler and the bindings above hold a plain this, so the delegate must not outlive the
    // content that built it.
    drop.onCommitted = [this](const std::vector<PlaybookItemID>& order, const PlaybookManager::ItemArrangement& before) {
        commitItemDrop(order, before);
    };
    // The delegate gets the picked rows as item ids because positions shift while the preview
    // moves rows.
    const auto rows = mergedOrder();
    for (const int at : multiSelectedPositions())
        if (at >= 0 && at < static_cast<int>(rows.size())) drop.selection.insert(rows[static_cast<size_t>(at)]);
    return drop;
}

void PlaybookContent::endItemDrag() {
    draggingItemID_.reset();
    arrangementBeforeDrag_.reset();
}

void PlaybookContent::commitItemDrop(const std::vector<PlaybookItemID>& order, const PlaybookManager::ItemArrangement& before) {
    // The order before the drag comes from the snapshot, since the manager may already show the
    // previewed order by now.
    const auto previous = PlaybookItems::itemOrderRows(before.clipOrders, before.customOrders);
    arrangementBeforeDrag_.reset();
    draggingItemID_.reset();
    // Rows dropped back where they came from put the old arrangement back without committing a
    // reorder.
    if (orderText(order) == orderText(previous)) {
        manager_.items().applyArrangement(before);
        return;
    }
    // A refused commit would leave the preview on screen, so the arrangement from before the drag
    // is put back.
    if (!applyItemOrder(order, previous)) manager_.items().applyArrangement(before);
    // The picked rows stay picked, but the starting point for the next range click is forgotten
    // after the rows have moved.
    multiSelection_.anchor.reset();
    publish();
}

// Commits an order for the selected playlist and returns false when none is selected. Callers that
// have already previewed the change must pass the earlier order; without it the present merged
// order is taken as the earlier one, which suits moveItem.
bool PlaybookContent::applyItemOrder(const std::vector<PlaybookItemID>& order,
                                     const std::optional<std::vector<PlaybookItemID>>& previous) {
    const auto playlistId = manager_.selectedPlaylistId();
    if (!playlistId) return false;
    // Source indices survive a reorder, so the selection's and the stage's keys still name their
    // items afterwards.
    return manager_.items().commitReorder(order, previous.value_or(mergedOrder()), *playlistId);
}

// Exchanges the row with the one that lies by rows away; the rows between them stay put, so steps
// of 1 and -1 act as moving down and up. With five rows, position 4 and a step of 1 give target 5,
// which is refused.
void PlaybookContent::moveItem(int mergedPosition, int by) {
    auto order = mergedOrder();
    const int target = mergedPosition + by;
    const int count = static_cast<int>(order.size());
    if (mergedPosition < 0 || mergedPosition >= count || target < 0 || target >= count) return;
    std::swap(order[static_cast<size_t>(mergedPosition)], order[static_cast<size_t>(target)]);
    applyItemOrder(order);
}

// ---- Dragging playlists ----

QString PlaybookContent::beginPlaylistDrag(const std::string& playlistId) {
    draggingPlaylistId_ = playlistId;
    return QString::fromStdString(PlaybookDragPayload{PlaybookDragPayload::Playlist{playbookIdOf(manager_), playlistId}}
                                      .pasteboardString());
}

// Builds the delegate for one playlist row. The drag itself lives in draggingPlaylistId_ and the
// list in the manager, so a delegate can be made anew for each event without losing anything.
PlaylistRowDropDelegate PlaybookContent::playlistRowDrop(int targetIndex, Binding<bool> isTargeted) {
    PlaylistRowDropDelegate drop;
    drop.targetIndex = targetIndex;
    // The manager keeps the list: the delegate's new order reaches it through applyPlaylistOrder.
    drop.playlists = {[this] { return manager_.playlists.get(); }, [](std::vector<PlaybookPlaylistEntry>) {}};
    drop.draggingId = {[this] { return draggingPlaylistId_; },
                       [this](std::optional<std::string> id) { draggingPlaylistId_ = std::move(id); }};
    drop.isTargeted = isTargeted.set ? std::move(isTargeted) : Binding<bool>{[] { return false; }, [](bool) {}};
    drop.manager = &manager_;
    QPointer<PlaybookContent> self(this);
    drop.onForeignDrop = [self, targetIndex](const QStringList& texts) {
        if (!self || texts.isEmpty()) return false;
        const auto payload = PlaybookDragPayload::fromString(texts.front().toStdString());
        const auto& entries = self->manager_.playlists.get();
        // Everything is checked before any state changes, so a refused drop leaves the drag and
        // its preview as they were.
        if (!payload || targetIndex < 0 || targetIndex >= static_cast<int>(entries.size())) return false;
        // The live preview of an item drag gives way to the order from before it.
        if (self->arrangementBeforeDrag_) self->manager_.items().applyArrangement(*self->arrangementBeforeDrag_);
        self->endItemDrag();
        // The id is copied now because the playlists can change before the queued call runs, and
        // the same index could then name another playlist.
        const std::string target = entries[static_cast<size_t>(targetIndex)].id;
        // The copy runs after the drop has returned to the desktop.
        QMetaObject::invokeMethod(
            self,
            [self, payload = *payload, target] {
                if (self) self->handleDrop(payload, target);
            },
            Qt::QueuedConnection);
        return true;
    };
    return drop;
}

void PlaybookContent::playlistDragEntered(int targetIndex) {
    // Does nothing unless the playlist drag began in this window, since the id is set by
    // beginPlaylistDrag.
    if (draggingPlaylistId_) playlistRowDrop(targetIndex).dropEntered();
}

bool PlaybookContent::dropOnPlaylistRow(const QString& text, int targetIndex) {
    return playlistRowDrop(targetIndex).performDrop({text});
}

// Accepts a playlist dropped on the list and refuses other payloads; either way the drag is over,
// so the dragged id is cleared. True means the drop was taken, not that something was copied: a
// playlist from this same playbook is later passed over by copyPlaylistFromOtherPlaybook.
bool PlaybookContent::acceptListDrop(const QString& text) {
    const auto payload = PlaybookDragPayload::fromString(text.toStdString());
    const auto* playlist = payload ? std::get_if<PlaybookDragPayload::Playlist>(&payload->kind) : nullptr;
    if (!playlist) {
        draggingPlaylistId_.reset();
        return false;
    }
    draggingPlaylistId_.reset();
    QPointer<PlaybookContent> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, from = *playlist] {
            if (self) self->copyPlaylistFromOtherPlaybook(from.playbookId, from.playlistId);
        },
        Qt::QueuedConnection);
    return true;
}

void PlaybookContent::copyPlaylistFromOtherPlaybook(const std::string& playbookId, const std::string& playlistId) {
    // A playlist is copied only between different playbooks. The later test against this manager
    // also covers a lookup that leads back to this window.
    if (playbookId == playbookIdOf(manager_)) return;
    PlaybookManager* source = managerForPlaybook ? managerForPlaybook(playbookId) : nullptr;
    if (!source || source == &manager_) return;
    manager_.playlistImport().addPlaylistFromAnotherPlaybook(playlistId, *source);
}

// Sorts a drop by what it carries. A playlist is copied whole, a clip index without a playbook id
// is a row of this window, and other item ids are read either from this playbook's open playlist
// or from the one open in another window.
void PlaybookContent::handleDrop(const PlaybookDragPayload& payload, const std::string& targetPlaylistId) {
    if (const auto* playlist = std::get_if<PlaybookDragPayload::Playlist>(&payload.kind)) {
        copyPlaylistFromOtherPlaybook(playlist->playbookId, playlist->playlistId);
        return;
    }
    if (const auto* single = std::get_if<PlaybookDragPayload::ClipIndex>(&payload.kind); single && !single->playbookId) {
        manager_.clipCopies().copyRow(single->index, targetPlaylistId);
        return;
    }
    const auto rows = payload.itemIds();
    if (rows.empty()) return;
    const auto* items = std::get_if<PlaybookDragPayload::Items>(&payload.kind);
    const auto* single = std::get_if<PlaybookDragPayload::ClipIndex>(&payload.kind);
    const std::string playbookId = items ? items->playbookId : single->playbookId.value_or("");
    // Needs an open playbook as well as equal ids, because playbookIdOf gives the same text for
    // every window without one.
    if (manager_.currentPlaybook.get() && playbookId == playbookIdOf(manager_)) {
        const auto open = manager_.selectedPlaylistId();
        // The rows belong to the open playlist, so dropping them on that same playlist copies
        // nothing.
        if (!open || *open == targetPlaylistId) return;
        manager_.clipCopies().copyClips(manager_.clipCopies().clipInfos(rows), *open, targetPlaylistId);
        return;
    }
    PlaybookManager* source = managerForPlaybook ? managerForPlaybook(playbookId) : nullptr;
    if (!source || source == &manager_ || !source->currentPlaybookURL.get()) return;
    // The payload holds row ids and not clips, so they are looked up in whatever playlist the
    // source window has open when this runs. Without an open playlist there is nothing to look
    // them up in.
    const auto open = source->selectedPlaylistId();
    if (!open) return;
    const auto& entries = source->playlists.get();
    const auto entry = std::ranges::find(entries, *open, &PlaybookPlaylistEntry::id);
    if (entry == entries.end()) return;
    const auto folder = source->playlistFolderURL(*entry);
    if (!folder) return;
    const auto clips = source->clipCopies().clipInfos(rows);
    if (clips.empty()) return;
    // The copies need the source folder for their files, along with the manager and playlist they
    // come from.
    PlaybookManager::CopySource from{*folder, source, *open};
    manager_.clipCopies().landCopies(clips, from, targetPlaylistId, std::nullopt,
                                     AppLanguage::string(clips.size() == 1 ? "Add Clip" : "Add Clips"));
}

// ---- Removing custom items ----

void PlaybookContent::askToRemoveCustomItem(int64_t sourceIndex) {
    // The question keeps an item key instead of a row number, since rows can move before the user
    // answers. removeCustomItem turns the key back into a row and gives up if the item is gone.
    const auto key = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(), ArrangedKind::custom,
                                             sourceIndex);
    if (!key) return;
    const auto& items = manager_.currentCustomItems.get();
    const bool isVideo = sourceIndex < static_cast<int64_t>(items.size()) &&
                         items[static_cast<size_t>(sourceIndex)].itemType == "video";
    QPointer<PlaybookContent> self(this);
    RemovalQuestion question{
        QUuid::createUuid(), AppLanguage::string(isVideo ? "Remove this video?" : "Remove this slide?"),
        AppLanguage::string(isVideo ? "The video is removed from this playlist. Ctrl+Z will restore it."
                                    : "The slide is removed from this playlist. Ctrl+Z will restore it."),
        [self, key = *key] {
            if (self) self->removeCustomItem(key);
        }};
    askRemoval(std::move(question));
}

void PlaybookContent::removeCustomItem(const PlaybookItemKey& key) {
    if (key.kind != ArrangedKind::custom) return;
    const auto row = key.rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
    const auto playlistId = manager_.selectedPlaylistId();
    if (!row || !playlistId) return;
    // The manager counts custom items by their display order.
    const auto sorted = PlaybookSlides::sortedCustomItems(manager_.currentCustomItems.get());
    // Finds where the item's source index stands in the sorted list and passes on that place. If
    // the sorted source indices are 2, 0, 1, removing source row 0 deletes slide number 1.
    const auto at = std::ranges::find(sorted, static_cast<size_t>(*row), &std::pair<size_t, PlaylistFileManifest::CustomItemInfo>::first);
    if (at == sorted.end()) return;
    manager_.slides().deleteSlide(static_cast<int64_t>(at - sorted.begin()), *playlistId);
}

// A selected custom item is tried before a selected clip. False tells the caller that nothing was
// selected and no removal was asked for.
bool PlaybookContent::askToRemoveSelectedItem() {
    if (const auto row = selectedCustomRow()) {
        askToRemoveCustomItem(*row);
        return true;
    }
    if (const auto row = selectedClipRow()) {
        askToRemoveClip(*row);
        return true;
    }
    return false;
}

// ---- Copy and paste ----

bool PlaybookContent::copySelectedClips() {
    std::vector<int64_t> rows;
    // A multi-selection takes precedence over the single selected clip.
    if (!multiSelection_.keys.empty()) rows = multiSelection_.rowIndices(manager_);
    else if (const auto row = selectedClipRow()) rows.push_back(*row);
    auto clips = manager_.clipCopies().clipInfos(rows);
    // With no clips to copy, the earlier clipboard contents stay in place.
    if (clips.empty()) return false;
    // The folder is stored with the clips because another playlist may be selected by the time
    // they are pasted.
    clipboard_ = Clipboard{std::move(clips), manager_.drawings().selectedPlaylistDirectory()};
    return true;
}

// Queues a paste and returns true once it is queued, before any clip has landed. The clipboard and
// the target are copied into the queue, so a later copy or a switch of playlist does not alter a
// waiting paste.
bool PlaybookContent::pasteClips() {
    if (!clipboard_) return false;
    const auto target = manager_.clipEdits().pasteTarget();
    if (!target) return false;
    pastesWaiting_.push_back({*clipboard_, *target});
    if (!pasting_) runNextPaste();
    return true;
}

// Runs one paste at a time: the completion handler calls back here for the next, and an empty
// queue clears pasting_ so that pasteClips can start the chain again.
void PlaybookContent::runNextPaste() {
    if (pastesWaiting_.empty()) {
        pasting_ = false;
        return;
    }
    pasting_ = true;
    Paste paste = std::move(pastesWaiting_.front());
    // Removed before the paste starts; left at the front, it would be run again by the completion
    // handler.
    pastesWaiting_.erase(pastesWaiting_.begin());
    // Placed and selected only while the user is still where the paste was asked for.
    const bool sameTarget = manager_.clipEdits().pasteTarget() == paste.target;
    std::optional<PlaybookManager::ClipRow> after;
    if (sameTarget)
        if (const auto row = selectedClipRow()) {
            const auto& clips = manager_.currentClips.get();
            // Without a clip id the insertion point stays empty, since it is described by row and
            // id together.
            if (*row < static_cast<int64_t>(clips.size()) && clips[static_cast<size_t>(*row)].id)
                after = PlaybookManager::ClipRow{*row, *clips[static_cast<size_t>(*row)].id};
        }
    // The selection is remembered so the handler can tell whether the user picked something else
    // meanwhile; if so, that choice is left alone.
    const auto clipKey = selectedClipKey_;
    const auto customKey = selectedCustomItemKey_;
    QPointer<PlaybookContent> self(this);
    manager_.clipEdits().pasteClips(paste.clipboard.clips, paste.clipboard.from, paste.target, after,
                                    [self, sameTarget, target = paste.target, clipKey,
                         customKey](std::optional<std::vector<std::string>> ids) {
                            if (!self) return;
                            PlaybookManager& manager = self->manager_;
                            if (sameTarget && ids && !ids->empty() && manager.clipEdits().pasteTarget() == target &&
                                self->selectedClipKey_ == clipKey && self->selectedCustomItemKey_ == customKey) {
                                const auto& clips = manager.currentClips.get();
                                const auto found = std::ranges::find(clips, std::optional(ids->front()),
                                                                     &PlaylistFileManifest::ClipInfo::id);
                                const auto order = self->mergedOrder();
                                // The first pasted clip is found by its id, and its index in the
                                // clip list is then turned into a merged position, which is what
                                // selectItem expects.
                                const auto at = found == clips.end()
                                                    ? order.end()
                                                    : std::ranges::find(order, PlaybookItemID{ArrangedKind::clip,
                                                                                              found - clips.begin()});
                                if (at != order.end()) self->selectItem(static_cast<int>(at - order.begin()), false);
                            }
                            // Reached even when the paste returned no ids, so one failure does not
                            // hold up the pastes behind it.
                            self->runNextPaste();
                        });
}

} // namespace vantorel
