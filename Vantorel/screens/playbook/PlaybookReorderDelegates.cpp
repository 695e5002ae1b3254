/*
 * Turns pointer positions during a drag into new row orders. In the item list, pointer moves only
 * part the indicator; the drop works out the place afresh, applies the order to the manager and
 * hands it to onCommitted with the earlier arrangement. That path needs both draggingID and
 * arrangementBeforeDrag set, and the end of a drag clears them. Sidebar playlists reorder as soon
 * as the drag enters a row, so the drop there merely ends the drag.
 */
#include "screens/playbook/PlaybookReorderDelegates.h"

#include <algorithm>

namespace vantorel {

std::vector<PlaybookItemID> PlaybookItemListDropDelegate::currentRows() const {
    const auto arrangement = manager->items().currentItemArrangement();
    return PlaybookItems::itemOrderRows(arrangement.clipOrders, arrangement.customOrders);
}

std::set<PlaybookItemID> PlaybookItemListDropDelegate::movingRows(const PlaybookItemID& dragged) const {
    // Dragging a row outside the selection moves that row alone and ignores the selection.
    if (selection.contains(dragged)) return selection;
    return {dragged};
}

std::optional<PlaybookDropInsertion::Insertion> PlaybookItemListDropDelegate::insertion(double pointerY) const {
    const auto dragged = draggingID.get();
    if (!dragged) return std::nullopt;
    return PlaybookDropInsertion::insertion(currentRows(), movingRows(*dragged), rowFrames, pointerY);
}

PlaybookDropInsertion::Partition<PlaybookItemID>& PlaybookItemListDropDelegate::partition(const PlaybookItemID& dragged) {
    if (!partition_ || partitionOf_ != dragged) {
        partition_.emplace(currentRows(), movingRows(dragged), rowFrames, rowSpacing);
        partitionOf_ = dragged;
        // An index from the earlier geometry could match by chance and suppress the first
        // indicator change of this drag.
        shownIndex_.reset();
    }
    return *partition_;
}

void PlaybookItemListDropDelegate::updateIndicator(double pointerY) {
    const auto dragged = draggingID.get();
    if (!dragged) return;
    auto& rows = partition(*dragged);
    const auto at = rows.insertion(pointerY);
    // The same place is still drawn again when the indicator is no longer parted.
    if (!at || (shownIndex_ == at->index && indicator->parted())) return;
    shownIndex_ = at->index;
    indicator->set(rows.parted(at->index), PlaybookDropMotion::easeInOut);
}

void PlaybookItemListDropDelegate::cancelDrag() {
    partition_.reset();
    // A commit has already cleared this, so a later exit leaves the indicator alone.
    if (!arrangementBeforeDrag.get()) return;
    draggingID.set(std::nullopt);
    arrangementBeforeDrag.set(std::nullopt);
    indicator->set(std::nullopt, PlaybookDropMotion::easeInOut);
}

bool PlaybookItemListDropDelegate::performDrop(double pointerY) {
    const auto before = arrangementBeforeDrag.get();
    const auto dragged = draggingID.get();
    if (!before || !dragged) return false;
    return commit(pointerY, *dragged, *before);
}

bool PlaybookItemListDropDelegate::commit(double pointerY, const PlaybookItemID& dragged,
                                          const PlaybookManager::ItemArrangement& before) {
    // Must come before draggingID is cleared, because insertion() reads it.
    const auto at = insertion(pointerY);
    partition_.reset();
    arrangementBeforeDrag.set(std::nullopt);
    const auto rows = currentRows();
    if (!at || std::ranges::find(rows, dragged) == rows.end()) {
        indicator->set(std::nullopt, PlaybookDropMotion::spring);
        draggingID.set(std::nullopt);
        return false;
    }
    const auto order = PlaybookDropInsertion::reordered(rows, movingRows(dragged), at->index);
    manager->items().applyItemOrderLocally(order);
    indicator->set(std::nullopt, PlaybookDropMotion::spring);
    draggingID.set(std::nullopt);
    if (onCommitted) onCommitted(order, before);
    return true;
}

bool PlaylistRowDropDelegate::moveDraggedEntry() {
    const auto dragged = draggingId.get();
    if (!dragged) {
        isTargeted.set(true);
        return false;
    }
    auto entries = playlists.get();
    const auto found = std::ranges::find_if(entries, [&](const auto& entry) { return entry.id == *dragged; });
    if (found == entries.end()) return false;
    const auto from = static_cast<int>(found - entries.begin());
    if (from == targetIndex || targetIndex < 0 || targetIndex >= static_cast<int>(entries.size())) return false;
    auto entry = std::move(*found);
    entries.erase(found);
    // The index needs no shift after the erase: moving A to 2 in A B C D leaves B C D, then gives
    // B C A D. The last index equals end() by then, which insert accepts.
    entries.insert(entries.begin() + targetIndex, std::move(entry));
    playlists.set(entries);
    manager->applyPlaylistOrder(std::move(entries));
    return true;
}

void PlaylistRowDropDelegate::dropExited() {
    if (!draggingId.get()) isTargeted.set(false);
}

bool PlaylistRowDropDelegate::performDrop(const QStringList& texts) {
    isTargeted.set(false);
    if (draggingId.get()) {
        // The order was already applied when the drag entered a row.
        draggingId.set(std::nullopt);
        return true;
    }
    return onForeignDrop ? onForeignDrop(texts) : false;
}

} // namespace vantorel
