/*
 * Keeps the order of a playlist's rows, in which clips and custom items are merged, and moves a
 * presentation through them. The merged rows are cached in ordered_ and serve both the order
 * repair and the navigation. Order changes go to the database first, and memory is then brought in
 * line with it. The presentation methods change currentClipIndex and then call
 * syncSelectionToCurrentItem, so that the selection follows the row on show.
 */
#include "engines/playlist/PlaylistManager.h"

#include <cassert>
#include <map>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistReporting.h"
#include "playlist/PlaylistRows.h"
#include "services/MainThread.h"

namespace vantorel {

// The rows are rebuilt when either source's revision has moved on. A rebuild replaces the pointer
// and leaves the old vector alone, so a caller holding the earlier result can go on reading it.
std::shared_ptr<const std::vector<PlaylistItemKind>> PlaylistManager::orderedItemsShared() const {
    // A screen asks several times a turn; merging copies every entry.
    if (!ordered_.rows || ordered_.clipsRevision != enrichedClips.revision() ||
        ordered_.customRevision != customItems.revision()) {
        ordered_.rows = std::make_shared<const std::vector<PlaylistItemKind>>(
            orderedPlaylistItems(enrichedClips.get(), customItems.get(), true));
        ordered_.clipsRevision = enrichedClips.revision();
        ordered_.customRevision = customItems.revision();
    }
    return ordered_.rows;
}

std::optional<int64_t> PlaylistManager::selectedRowIndex() const {
    // The qualifier is needed: the member's own name hides the free function.
    return vantorel::selectedRowIndex(orderedItems(), selectedCustomItem.get(), selectedClipIndex.get());
}

// Gives the rows distinct stored positions when their display orders are ambiguous, keeping the
// order now shown. Nothing is written when the orders are already clear.
void PlaylistManager::repairAmbiguousDisplayOrders(const Playlist& playlist) {
    if (!hasAmbiguousDisplayOrders(enrichedClips.get(), customItems.get(), playlist.clipIds)) return;
    const auto orders = splitPlaylistItemOrders(orderedItems());
    // Stored before memory is touched, so on failure the early return leaves both with the old
    // order.
    if (!database_->updatePlaylistItemOrders(playlist.id, orders.clips, orders.custom)) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::playlist,
                           "Couldn't repair ambiguous playlist display orders — the playlist keeps its previous order");
        return;
    }
    std::map<std::string, int64_t> clipPositions;
    for (const auto& [id, position] : orders.clips) clipPositions.emplace(id, position);
    for (size_t i = 0; i < enrichedClips->size(); ++i) {
        const auto& row = enrichedClips.get()[i];
        const auto position = clipPositions.find(row.clip.id);
        // A row without an override has no field to hold the position, so it is passed over.
        if (!row.override || position == clipPositions.end()) continue;
        enrichedClips.modify([&](auto& rows) { rows[i].override->displayOrder = position->second; });
    }
    // The custom items were renumbered in the same transaction; memory follows what is stored.
    std::map<std::string, int64_t> customPositions(orders.custom.begin(), orders.custom.end());
    customItems.modify([&](auto& items) {
        for (auto& item : items)
            if (const auto p = customPositions.find(item.id); p != customPositions.end()) item.displayOrder = p->second;
    });
}

void PlaylistManager::applyItemOrder(const std::vector<PlaylistItemKind>& rows) {
    if (!currentPlaylist.get()) return;
    // A copy, so that the reload at the end doesn't depend on currentPlaylist staying as it is.
    const Playlist open = *currentPlaylist.get();
    const auto orders = splitPlaylistItemOrders(rows);
    if (auto stored = database_->updatePlaylistItemOrders(open.id, orders.clips, orders.custom); !stored) {
        playlistreport::logError(DiagnosticSubsystem::playlist,
                                 "playlist item order save failed: " + playlistreport::rendered(stored.error()));
        playlistreport::toast(ToastText::key("Couldn't save the new order — %@", {stored.error().message()}));
    }
    // Read back either way, so the rows show what is stored.
    loadPlaylist(open);
}

void PlaylistManager::enterPresentationMode() {
    assert(onMainThread());
    presentationMode.modify([](auto& mode) { mode.isEnabled = true; });
    presentationMode.modify([](auto& mode) { mode.isPlaying = false; });
    // Starts at the selected row, or at the first when nothing is selected.
    const int64_t start = selectedRowIndex().value_or(0);
    presentationMode.modify([&](auto& mode) { mode.currentClipIndex = start; });
    syncSelectionToCurrentItem();
}

// With three rows and index 2, next is 3, past the end: auto-advance wraps to 0, otherwise the
// method returns and leaves index and selection alone.
void PlaylistManager::nextItem() {
    assert(onMainThread());
    const int64_t next = presentationMode->currentClipIndex + 1;
    if (next < static_cast<int64_t>(orderedItems().size())) {
        presentationMode.modify([&](auto& mode) { mode.currentClipIndex = next; });
    } else if (presentationMode->autoAdvance) {
        presentationMode.modify([](auto& mode) { mode.currentClipIndex = 0; });
    } else {
        return;
    }
    syncSelectionToCurrentItem();
}

void PlaylistManager::previousItem() {
    assert(onMainThread());
    const int64_t previous = presentationMode->currentClipIndex - 1;
    // At the first row the index stays at 0, without wrapping to the end, but the selection is
    // still brought back to that row.
    if (previous >= 0) presentationMode.modify([&](auto& mode) { mode.currentClipIndex = previous; });
    syncSelectionToCurrentItem();
}

void PlaylistManager::syncSelectionToCurrentItem() {
    const auto shared = orderedItemsShared(); // kept through the selection's announcements
    const auto& rows = *shared;
    const int64_t i = presentationMode->currentClipIndex;
    // The index is stored apart from the rows, so it can be out of range, for instance 0 in an
    // empty playlist. The selection then stays as it was.
    if (i < 0 || i >= static_cast<int64_t>(rows.size())) return;
    if (rows[static_cast<size_t>(i)].isClip()) {
        // The other kind of selection is cleared before the new one is set, so a clip and a custom
        // item aren't selected together.
        selectedCustomItem = std::nullopt;
        // This is the position among the merged rows: for clip, custom item, clip, the last row
        // gives 2.
        selectedClipIndex = i;
    } else {
        selectedClipIndex = std::nullopt;
        selectedCustomItem = *rows[static_cast<size_t>(i)].customItem();
    }
}

std::optional<PlaylistItemKind> PlaylistManager::currentItem() const {
    const auto& rows = orderedItems();
    const int64_t i = presentationMode->currentClipIndex;
    // The same range check as in syncSelectionToCurrentItem, giving no item where that leaves the
    // selection alone.
    if (i < 0 || i >= static_cast<int64_t>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(i)];
}

} // namespace vantorel
