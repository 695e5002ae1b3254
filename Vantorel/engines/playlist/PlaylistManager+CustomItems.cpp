/*
 * Adds, edits, deletes and reloads the slides and videos that stand between a playlist's clips.
 * Changes go to the database first, and the loaded list follows only when the write succeeds, so a
 * refused write leaves memory as it was. New items need an open playlist, while edits and deletes
 * go by item id and also work for an item that is not loaded. The selected item is a separate
 * copy, which deleting and reloading keep in step with the list.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>
#include <cassert>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistReporting.h"
#include "services/MainThread.h"

namespace vantorel {

namespace {

constexpr double kSlideSeconds = 3.0;
// Stands in when the given duration is not positive: 0 or -1 stores 10.0, while 4.5 is kept.
constexpr double kVideoFallbackSeconds = 10.0;

} // namespace

// The slide takes the next free display order of the open playlist. Returns nothing when no
// playlist is open or the write fails; a failure is logged without a toast, so telling the user is
// left to the caller.
std::optional<PlaylistCustomItem> PlaylistManager::addSlide(const std::string& title,
                                                            const std::optional<std::string>& notes) {
    if (!currentPlaylist.get()) return std::nullopt;
    const std::string playlistId = currentPlaylist.get()->id;
    auto added = database_->addPlaylistCustomItem(playlistId, PlaylistItemType::slide, title, notes, std::nullopt,
                                                  std::nullopt, kSlideSeconds,
                                                  database_->nextPlaylistItemDisplayOrder(playlistId), std::nullopt,
                                                  std::nullopt);
    if (!added) {
        playlistreport::logError(DiagnosticSubsystem::playlist,
                                 "PlaylistManager: Failed to add slide: " + playlistreport::rendered(added.error()));
        return std::nullopt;
    }
    customItems.modify([&](auto& items) { items.push_back(*added); });
    return *added;
}

// Works as addSlide does, with a media path and a duration of the caller's. The path can be filled
// in later through updateCustomItemMedia.
std::optional<PlaylistCustomItem> PlaylistManager::addVideo(const std::string& title,
                                                            const std::optional<std::string>& notes,
                                                            const std::string& mediaPath, double duration) {
    if (!currentPlaylist.get()) return std::nullopt;
    const std::string playlistId = currentPlaylist.get()->id;
    // A video without its file yet stores no path: an empty one is no path inside the bundle.
    const auto media = mediaPath.empty() ? std::nullopt : std::optional<std::string>(mediaPath);
    auto added = database_->addPlaylistCustomItem(playlistId, PlaylistItemType::video, title, notes, media,
                                                  std::nullopt, duration > 0 ? duration : kVideoFallbackSeconds,
                                                  database_->nextPlaylistItemDisplayOrder(playlistId), std::nullopt,
                                                  std::nullopt);
    if (!added) {
        playlistreport::logError(DiagnosticSubsystem::playlist,
                                 "PlaylistManager: Failed to add video: " + playlistreport::rendered(added.error()));
        return std::nullopt;
    }
    // The record the database returned is appended, so the loaded item carries the stored id and
    // order.
    customItems.modify([&](auto& items) { items.push_back(*added); });
    return *added;
}

// The path is always replaced, while an absent thumbnail or duration leaves the loaded value
// alone. True means the database took the change, whether or not the item is loaded.
bool PlaylistManager::updateCustomItemMedia(const std::string& id, const std::string& mediaPath,
                                            const std::optional<std::string>& thumbnailPath,
                                            std::optional<double> durationSeconds) {
    if (!database_->updatePlaylistCustomItem(id, std::nullopt, std::nullopt, mediaPath, thumbnailPath,
                                             durationSeconds, std::nullopt))
        return false;
    const auto it = std::ranges::find(customItems.get(), id, &PlaylistCustomItem::id);
    // The item belongs to a playlist that is not open, or is not loaded; there is nothing in
    // memory to change.
    if (it == customItems->end()) return true;
    // The position is kept as an index because the changes below are made inside modify, on the
    // list it passes in.
    const auto i = static_cast<size_t>(it - customItems->begin());
    customItems.modify([&](auto& items) { items[i].mediaPath = mediaPath; });
    if (thumbnailPath) customItems.modify([&](auto& items) { items[i].mediaThumbnailPath = thumbnailPath; });
    if (durationSeconds) customItems.modify([&](auto& items) { items[i].durationSeconds = *durationSeconds; });
    return true;
}

// An absent argument means "leave as it is", so this cannot take the notes away altogether; an
// empty string stores empty notes.
bool PlaylistManager::updateCustomItem(const std::string& id, const std::optional<std::string>& title,
                                       const std::optional<std::string>& notes, std::optional<double> durationSeconds) {
    if (!database_->updatePlaylistCustomItem(id, title, notes, std::nullopt, std::nullopt, durationSeconds,
                                             std::nullopt))
        return false;
    const auto it = std::ranges::find(customItems.get(), id, &PlaylistCustomItem::id);
    if (it == customItems->end()) return true;
    const auto i = static_cast<size_t>(it - customItems->begin());
    if (title) customItems.modify([&](auto& items) { items[i].title = *title; });
    if (notes) customItems.modify([&](auto& items) { items[i].notes = *notes; });
    if (durationSeconds) customItems.modify([&](auto& items) { items[i].durationSeconds = *durationSeconds; });
    return true;
}

// Applies the text and then the media change as two separate writes. False from the media step
// therefore means the text is already stored. An edit that neither replaces nor removes media ends
// after the text.
bool PlaylistManager::applyCustomItemEdit(const CustomItemEdit& edit, const std::string& itemId) {
    // A refused text write goes no further: the media step would store half an edit.
    if (!updateCustomItem(itemId, edit.title, edit.notes, edit.durationSeconds)) return false;
    // Searches anew on each call, since updateCustomItem may have changed the list before.
    const auto find = [&] { return std::ranges::find(customItems.get(), itemId, &PlaylistCustomItem::id); };
    // Only the path is passed on; the loaded item's thumbnail and duration stay as they were.
    if (const auto* replaced = std::get_if<CustomItemMediaEdit::Replaced>(&edit.media.change)) {
        if (!database_->updatePlaylistCustomItem(itemId, std::nullopt, std::nullopt, replaced->path, std::nullopt,
                                                 std::nullopt, std::nullopt))
            return false;
        if (const auto it = find(); it != customItems->end()) {
            const auto i = static_cast<size_t>(it - customItems->begin());
            customItems.modify([&](auto& items) { items[i].mediaPath = replaced->path; });
        }
    } else if (std::holds_alternative<CustomItemMediaEdit::Removed>(edit.media.change)) {
        // The user took the media away: the item stops naming it (the file itself stays).
        const auto it = find();
        // Whether there is media to clear is judged from the loaded list. An item that is not
        // loaded counts as having none and gives true without a write, which also means `it` is
        // valid below.
        const bool hadMedia = it != customItems->end() && (it->mediaPath || it->mediaThumbnailPath);
        if (!hadMedia) return true;
        if (!database_->clearPlaylistCustomItemMedia(itemId)) return false;
        const auto i = static_cast<size_t>(it - customItems->begin());
        customItems.modify([&](auto& items) {
            items[i].mediaPath.reset();
            items[i].mediaThumbnailPath.reset();
        });
    }
    return true;
}

// Must run on the main thread. A failed delete leaves both the list and the selection untouched.
bool PlaylistManager::deleteCustomItem(const std::string& id) {
    assert(onMainThread());
    if (!database_->deletePlaylistCustomItem(id)) return false;
    customItems.modify([&](auto& items) { std::erase_if(items, [&](const auto& item) { return item.id == id; }); });
    // The selection is its own copy, so erasing the item from the list would not clear it.
    if (selectedCustomItem.get() && selectedCustomItem.get()->id == id) selectedCustomItem = std::nullopt;
    return true;
}

// Replaces the list with the stored items. With no playlist open the old list stays.
void PlaylistManager::reloadCustomItems() {
    if (!currentPlaylist.get()) return;
    customItems = database_->getPlaylistCustomItems(currentPlaylist.get()->id);
    if (!selectedCustomItem.get()) return;
    // The selection is found again by id, so it takes on the fresh values, or is cleared when the
    // item is gone.
    const auto it = std::ranges::find(customItems.get(), selectedCustomItem.get()->id, &PlaylistCustomItem::id);
    selectedCustomItem = it != customItems->end() ? std::optional(*it) : std::nullopt;
}

} // namespace vantorel
