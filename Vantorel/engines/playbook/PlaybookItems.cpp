/*
 * Loads, renumbers and writes the clips and custom items of one playlist. A clip edit starts with
 * loadItems, which returns sorted lists beside the manifest as read; the changed list goes to
 * saveClips, which works out where the custom items belong, and on to saveItems, which numbers
 * both lists and writes them. The shown lists change only after a successful write and only for
 * the selected playlist. When the number of clips changes, syncClipCount has to follow, because
 * the playbook manifest and the database hold their own count.
 */
#include "engines/playbook/PlaybookItems.h"

#include <cmath>

#include "log/DiagnosticLog.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Pairs each item with its index in the stored list before sorting, so a caller can still address
// the stored list afterwards. Display orders 2, 0, 1 give the indices 1, 2, 0. Items with equal
// orders keep their stored sequence.
template <typename Item>
std::vector<std::pair<size_t, Item>> indexedByDisplayOrder(const std::vector<Item>& items) {
    std::vector<std::pair<size_t, Item>> pairs;
    for (size_t i = 0; i < items.size(); ++i) pairs.emplace_back(i, items[i]);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second.displayOrder < b.second.displayOrder; });
    return pairs;
}

template <typename Item>
std::vector<Item> itemsOf(std::vector<std::pair<size_t, Item>> pairs) {
    std::vector<Item> items;
    for (auto& pair : pairs) items.push_back(std::move(pair.second));
    return items;
}

} // namespace

std::vector<PlaybookManager::ClipInfo> PlaybookItems::sortedByDisplayOrder(std::vector<ClipInfo> clips) {
    return itemsOf(indexedByDisplayOrder(clips));
}

std::vector<PlaybookManager::CustomItemInfo>
PlaybookItems::sortedCustomItemsByDisplayOrder(std::vector<CustomItemInfo> items) {
    return itemsOf(indexedByDisplayOrder(items));
}

std::vector<std::pair<size_t, PlaybookManager::CustomItemInfo>>
PlaybookSlides::sortedCustomItems(const std::vector<CustomItemInfo>& items) {
    return indexedByDisplayOrder(items);
}

// One past the largest order in either list, as clips and custom items share one numbering: clips
// at 0 and 2 with a custom item at 5 give 6. Starting from no value instead of 0 lets two empty
// lists give 0.
int64_t PlaybookItems::nextDisplayOrder(const std::vector<ClipInfo>& clips,
                                        const std::vector<CustomItemInfo>& customItems) {
    std::optional<int64_t> largest;
    for (const auto& clip : clips) largest = std::max(largest.value_or(clip.displayOrder), clip.displayOrder);
    for (const auto& item : customItems) largest = std::max(largest.value_or(item.displayOrder), item.displayOrder);
    return largest ? *largest + 1 : 0;
}

// The sorted lists are copies; the manifest keeps its own lists in file order. saveClips depends
// on that, since it compares the edited clips with the ones still in the manifest. Clip indices
// used by the other methods count in the sorted list, not in the file.
std::optional<PlaybookManager::LoadedPlaylist> PlaybookItems::loadItems(const std::string& playlistId) const {
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return std::nullopt;
    const auto url = *folder / PlaylistFileManifest::kManifestName;
    auto manifest = PlaylistFileManifest::read(url);
    if (!manifest) return std::nullopt;
    auto clips = sortedByDisplayOrder(manifest->clips);
    auto custom = sortedCustomItemsByDisplayOrder(manifest->customItems);
    return LoadedPlaylist{url, std::move(*manifest), std::move(clips), std::move(custom)};
}

// Turns an exception from the write into a log entry, a toast and false, so callers can stop
// before they touch the lists in memory. With logsError the log text is a prefix and the failure
// is appended; without it the text is logged alone.
bool PlaybookItems::writePlaylistManifest(const PlaylistFileManifest& manifest, const fs::path& to, const char* log,
                                          bool logsError, const char* toast) {
    try {
        manifest.write(to);
        return true;
    } catch (const std::exception& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           logsError ? log + logSafeDescription(failure) : std::string(log), kWriteHint);
        postGlobalToast(ToastText::key(toast, {AppLanguage::message(failure)}), DiagnosticSeverity::error);
        return false;
    }
}

bool PlaybookItems::saveClips(std::vector<ClipInfo> clips, const PlaylistFileManifest& manifest, const fs::path& to,
                              const std::string& playlistId) {
    // The manifest must still hold the clips from before the edit, because they tell which clip
    // each custom item followed. Passing a manifest that already has the new clips would lose
    // that.
    const auto oldClips = sortedByDisplayOrder(manifest.clips);
    std::vector<int64_t> clipOrders, customOrders;
    std::vector<std::optional<std::string>> oldIds, newIds;
    for (const auto& clip : oldClips) {
        clipOrders.push_back(clip.displayOrder);
        oldIds.push_back(clip.id);
    }
    // Taken in the manifest's own sequence, unsorted, because the custom indices in the merged
    // order must refer to the same list that is handed to saveItems below.
    for (const auto& item : manifest.customItems) customOrders.push_back(item.displayOrder);
    for (const auto& clip : clips) newIds.push_back(clip.id);
    // The old and new ids let an anchor be carried from a clip's old place to its new one, as
    // plain indices shift when a clip is inserted or removed.
    const auto anchors = PlaybookItemOrder::slideAnchors(clipOrders, customOrders, oldIds);
    const auto merged = PlaybookItemOrder::anchoredOrder(static_cast<int64_t>(clips.size()), anchors, newIds);
    return saveItems(std::move(clips), manifest.customItems, merged, manifest, to, playlistId);
}

bool PlaybookItems::saveItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems,
                              const std::vector<PlaybookItemID>& merged, PlaylistFileManifest manifest,
                              const fs::path& to, const std::string& playlistId) {
    const auto places = PlaybookItemOrder::positions(merged);
    // An item the merged order leaves out still gets a number: a clip its own index, a custom item
    // its index after all clips. With 3 clips, a missing custom item 1 gets 4.
    const auto placeOf = [](const std::map<int64_t, int64_t>& map, int64_t index, int64_t otherwise) {
        const auto found = map.find(index);
        return found == map.end() ? otherwise : found->second;
    };
    const auto clipCount = static_cast<int64_t>(clips.size());
    for (int64_t i = 0; i < clipCount; ++i) {
        if (!clips[i].id) clips[i].id = newUuidString();
        clips[i].displayOrder = placeOf(places.clips, i, i);
    }
    for (int64_t j = 0; j < static_cast<int64_t>(customItems.size()); ++j) {
        if (!customItems[j].id) customItems[j].id = newUuidString();
        customItems[j].displayOrder = placeOf(places.custom, j, j + clipCount);
    }
    // Copied, not moved, because both lists are still needed for publishing after the write.
    manifest.clips = clips;
    manifest.customItems = customItems;
    if (!writePlaylistManifest(manifest, to, "playbook clip write failed", false, "Couldn't save the clip change — %@"))
        return false;
    // Another playlist may be selected by the time an undo or a copy writes this one; its shown
    // lists must stay.
    if (playbook_.selectedPlaylistId_ == playlistId) playbook_.publishItems(std::move(clips), std::move(customItems));
    playbook_.hasUnsavedChanges = true;
    return true;
}

// Leaves the clips and the display orders as given and only fills in missing ids, so a caller that
// adds or moves an item has to set its order first.
bool PlaybookItems::saveCustomItems(std::vector<CustomItemInfo> customItems, PlaylistFileManifest manifest,
                                    const fs::path& to, const std::string& playlistId) {
    for (auto& item : customItems)
        if (!item.id) item.id = newUuidString();
    manifest.customItems = customItems;
    if (!writePlaylistManifest(manifest, to, "playbook custom item write failed: ", true,
                               "Couldn't save the change — %@"))
        return false;
    if (playbook_.selectedPlaylistId_ == playlistId) {
        playbook_.currentCustomItems = sortedCustomItemsByDisplayOrder(std::move(customItems));
        playbook_.refreshRowIdentities();
    }
    playbook_.hasUnsavedChanges = true;
    return true;
}

// Expects a manifest that already contains the new clips with their orders, and takes the count
// from it. It doesn't publish the shown lists.
bool PlaybookItems::commitAppendedClips(const PlaylistFileManifest& manifest, const fs::path& to,
                                        const std::string& playlistId) {
    if (!writePlaylistManifest(manifest, to, "playbook clip append failed: ", true, "Couldn't add the clips — %@"))
        return false;
    syncClipCount(static_cast<int64_t>(manifest.clips.size()), playlistId);
    playbook_.hasUnsavedChanges = true;
    return true;
}

// Does nothing without an open playbook or when the playlist has no entry in it. The count is
// written to a copy of the playbook manifest first, and memory and database follow only after that
// write. A failed write is logged as a warning without a toast, since the clips themselves are
// already saved.
void PlaybookItems::syncClipCount(int64_t count, const std::string& playlistId) {
    if (!playbook_.currentPlaybookURL.get() || !playbook_.currentPlaybook.get()) return;
    auto manifest = *playbook_.currentPlaybook.get();
    const auto entry = std::find_if(manifest.playlists.begin(), manifest.playlists.end(),
                                    [&](const auto& e) { return e.id == playlistId; });
    if (entry == manifest.playlists.end()) return;
    entry->clipCount = count;
    manifest.modifiedAt = Date::fromUnixSeconds(std::floor(Date::now().unixSeconds()));
    try {
        playbook_.writeManifest(manifest, *playbook_.currentPlaybookURL.get());
    } catch (const fs::filesystem_error& failure) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Playbook clip count wasn't updated — " + logSafeDescription(failure.code()));
        return;
    }
    auto sorted = manifest.playlists;
    sortEntries(sorted);
    playbook_.currentPlaybook = std::move(manifest);
    playbook_.playlists = std::move(sorted);
    if (playbook_.database_) playbook_.database_->updateClipCount(playlistId, count);
}

void PlaybookItems::removeClip(int64_t index, const std::string& playlistId) {
    auto loaded = loadItems(playlistId);
    if (!loaded || index < 0 || index >= static_cast<int64_t>(loaded->clips.size())) return;
    const auto removed = loaded->clips[index];
    loaded->clips.erase(loaded->clips.begin() + index);
    // Read before the list is moved into saveClips.
    const auto remaining = loaded->clips.size();
    if (!saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId)) return;
    syncClipCount(static_cast<int64_t>(remaining), playlistId);
    if (!playbook_.undoStack_) return;
    // The reinsert gives a clip without id this one, so the redo finds that clip and no other.
    auto restored = removed;
    if (!restored.id) restored.id = newUuidString();
    // The undo step can outlive the manager. Once it is gone the pointer is null and both
    // directions return false.
    QPointer<PlaybookManager> self(&playbook_);
    const auto undo = [self, restored, index, playlistId] {
        return self && self->items().reinsertClip(restored, index, playlistId);
    };
    // Loads the playlist afresh, because it may have changed since the deletion. The old index is
    // tried first and the id searched for otherwise, so a clip that has moved from 2 to 4 is still
    // the one removed. False when the id is gone.
    const auto redo = [self, id = *restored.id, index, playlistId]() -> bool {
        if (!self) return false;
        auto again = self->items().loadItems(playlistId);
        if (!again) return false;
        auto& clips = again->clips;
        auto at = index < static_cast<int64_t>(clips.size()) && clips[index].id == id
                      ? clips.begin() + index
                      : std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == id; });
        if (at == clips.end()) return false;
        clips.erase(at);
        const auto count = static_cast<int64_t>(clips.size());
        if (!self->items().saveClips(std::move(clips), again->manifest, again->manifestURL, playlistId)) return false;
        self->items().syncClipCount(count, playlistId);
        return true;
    };
    playbook_.undoStack_->registerStep(AppLanguage::string("Delete Clip"), undo, redo);
}

bool PlaybookItems::reinsertClip(const ClipInfo& clip, int64_t index, const std::string& playlistId) {
    auto loaded = loadItems(playlistId);
    if (!loaded) return false;
    auto& clips = loaded->clips;
    // The list may have become shorter since the clip was removed: index 5 in a list of 3 becomes
    // 3, which appends the clip.
    const auto at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(clips.size()));
    clips.insert(clips.begin() + at, clip);
    const auto count = static_cast<int64_t>(clips.size());
    if (!saveClips(std::move(clips), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    syncClipCount(count, playlistId);
    return true;
}

// Takes the same path as removeClip, including the count, but registers no step.
void PlaybookItems::removeClipWithoutUndo(int64_t index, const std::string& playlistId) {
    auto loaded = loadItems(playlistId);
    if (!loaded || index < 0 || index >= static_cast<int64_t>(loaded->clips.size())) return;
    loaded->clips.erase(loaded->clips.begin() + index);
    const auto count = static_cast<int64_t>(loaded->clips.size());
    if (saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId))
        syncClipCount(count, playlistId);
}

std::optional<fs::path> PlaybookItems::clipMediaURL(const ClipInfo& clip) const {
    // The name is checked before it is joined, because a path with its own root would replace the
    // folder in the join and one with parent steps would leave it.
    if (!clip.mediaFilename || !playbook_.selectedPlaylistId_ || !isPlainFileName(*clip.mediaFilename)) return std::nullopt;
    const auto* entry = playbook_.entryWithId(*playbook_.selectedPlaylistId_);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return std::nullopt;
    return *folder / PlaylistFileManifest::kClipsFolder / *clip.mediaFilename;
}

} // namespace vantorel
