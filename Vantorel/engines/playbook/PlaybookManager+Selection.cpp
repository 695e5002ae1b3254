/*
 * Loads a playlist's manifest from its folder and makes it the selected one, publishing its sorted
 * clips, custom items and overlay. The manifest is read before anything changes, and the drawings
 * are handled last, once selection and items are in place.
 */
#include "engines/playbook/PlaybookManager.h"

#include <cassert>

#include "log/DiagnosticLog.h"
#include "services/MainThread.h"

namespace vantorel {

// The pointer leads into the published list, so it must not be kept past a change of `playlists`.
const PlaybookPlaylistEntry* PlaybookManager::entryWithId(const std::string& id) const {
    for (const auto& entry : playlists.get())
        if (entry.id == id) return &entry;
    return nullptr;
}

void PlaybookManager::publishItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems) {
    currentClips = items().sortedByDisplayOrder(std::move(clips));
    // Refreshed after each list, so the identities also match in the moment between the two
    // assignments.
    refreshRowIdentities();
    currentCustomItems = items().sortedCustomItemsByDisplayOrder(std::move(customItems));
    refreshRowIdentities();
}

void PlaybookManager::loadPlaylistContent(const PlaybookPlaylistEntry& entry) {
    assert(onMainThread());
    const auto folder = playlistFolderURL(entry);
    if (!currentPlaybookURL.get()) return;
    const auto manifest = folder ? PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName)
                                 : std::expected<PlaylistFileManifest, JsonReadFailure>(std::unexpected(
                                       JsonReadFailure{JsonReadFailure::Kind::unreadable, "unsafe folder name"}));
    if (!manifest) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to load playlist content for " + entry.id);
        return;
    }
    // For the playlist already selected this does nothing, but the items below are still published
    // again, so a second call works as a reload.
    setSelectedPlaylistId(entry.id);
    publishItems(manifest->clips, manifest->customItems);
    currentOverlayConfig = manifest->overlayConfig.value_or(OverlayConfig{});
    drawings().stampItemIds(false);
    drawings().lookForOldDrawings();
}

} // namespace vantorel
