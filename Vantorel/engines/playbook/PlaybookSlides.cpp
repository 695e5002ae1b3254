/*
 * Edits the custom items of a playlist: text slides, photos and other media shown between its
 * clips. An edit loads the playlist's manifest, changes a copy of the item list and hands it to
 * saveCustomItems, so a step that fails earlier leaves the stored list alone. Media is copied into
 * the playlist's media folder before the manifest names it. Callers point at an item either by
 * custom index, its place by display order, or by id; the index has to be turned into a manifest
 * position before the list is changed.
 */
#include "engines/playbook/PlaybookSlides.h"

#include <QPointer>

#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr double kPlaybookSlideSeconds = 5.0;

// The manifest position of the custom item at a custom index (its place by display order).
std::optional<size_t> customItemPosition(const std::vector<PlaylistFileManifest::CustomItemInfo>& items, int64_t at) {
    // Each sorted entry carries its manifest position first. With display orders 30, 10, 20 the
    // sorted positions are 1, 2, 0, so custom index 0 gives position 1.
    const auto sorted = PlaybookSlides::sortedCustomItems(items);
    // A stale or negative index gives nothing, and the callers then return without saving.
    if (at < 0 || at >= static_cast<int64_t>(sorted.size())) return std::nullopt;
    return sorted[static_cast<size_t>(at)].first;
}

// The unsigned char matters: tolower is undefined for negative values, which bytes beyond ASCII
// would be where char is signed.
std::string photoExtensionCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Hands over the manifest's path with its contents, because saving needs both and the path's
// parent is the playlist folder.
std::optional<std::pair<fs::path, PlaylistFileManifest>> PlaybookSlides::loadManifest(const std::string& playlistId) const {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return std::nullopt;
    return std::pair{std::move(loaded->manifestURL), std::move(loaded->manifest)};
}

void PlaybookSlides::addSlide(const std::string& title, const std::string& notes, const std::string& playlistId) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return;
    auto& [url, manifest] = *loaded;
    CustomItemInfo slide;
    slide.itemType = "slide";
    slide.title = title.empty() ? "Comment" : title;
    if (!notes.empty()) slide.notes = notes;
    slide.durationSeconds = kPlaybookSlideSeconds;
    // Clips and custom items share one display order, so both lists are needed to find the next
    // free place.
    slide.displayOrder = PlaybookItems::nextDisplayOrder(manifest.clips, manifest.customItems);
    // The list is copied because saveCustomItems also takes the manifest, which still holds the
    // items as they were.
    auto items = manifest.customItems;
    items.push_back(std::move(slide));
    (void)playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId);
}

void PlaybookSlides::importPhotoSlide(const std::string& playlistId, std::function<void(std::optional<int64_t>)> done) {
    FilePanel panel;
    panel.message = AppLanguage::string("Import Photo");
    panel.nameFilters = {AppLanguage::string("Pictures") + QStringLiteral(" (*.jpg *.jpeg *.png *.gif *.tif *.tiff *.heic *.webp *.bmp)")};
    // The manager may be destroyed while the panel is open; the pointer then turns null and no
    // slide is added.
    QPointer<PlaybookManager> self(&playbook_);
    FilePanels::present(panel, [self, playlistId, done = std::move(done)](std::optional<fs::path> picture) {
        // `done` is called in any case, with no index when the panel was cancelled, the manager is
        // gone or the photo could not be added.
        const auto index = self && picture ? self->slides().addPhotoSlide(*picture, playlistId) : std::nullopt;
        if (done) done(index);
    });
}

// Returns the custom index of the new slide, or nothing when the playlist, the copy or the save
// fails. The picture is copied first, so the manifest does not come to name a file that never
// arrived.
std::optional<int64_t> PlaybookSlides::addPhotoSlide(const fs::path& picture, const std::string& playlistId) {
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return std::nullopt;
    const auto media = *folder / PlaylistFileManifest::kMediaFolder;
    std::error_code failure;
    fs::create_directories(media, failure);
    auto loaded = loadManifest(playlistId);
    if (!loaded) return std::nullopt;
    auto& [url, manifest] = *loaded;
    auto extension = photoExtensionCase(picture.extension().string());
    // An extension includes its dot, so a size of 0 or 1 means "" or a bare "."; both become
    // ".jpg".
    if (extension.size() <= 1) extension = ".jpg";
    // The new id keeps two pictures of the same name apart; copy_options::none would report an
    // error on an existing file.
    const auto name = "photo_" + newUuidString() + extension;
    failure.clear();
    // A folder that is already there is no error, so a failure here means the picture has nowhere
    // to go.
    fs::create_directories(media, failure);
    if (!failure) fs::copy_file(picture, media / name, fs::copy_options::none, failure);
    if (failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook photo copy failed: " + logSafeDescription(failure), kWriteHint);
        postGlobalToast(ToastText::key("Couldn't add that photo — %@", {AppLanguage::message(std::system_error(failure))}),
                        DiagnosticSeverity::error);
        return std::nullopt;
    }
    CustomItemInfo slide;
    slide.itemType = "slide";
    slide.title = picture.stem().string();
    slide.durationSeconds = kPlaybookSlideSeconds;
    slide.displayOrder = PlaybookItems::nextDisplayOrder(manifest.clips, manifest.customItems);
    slide.mediaFilename = name;
    // Kept apart because the slide is moved into the list before its order is needed again.
    const auto order = slide.displayOrder;
    auto items = manifest.customItems;
    items.push_back(std::move(slide));
    // Passed as a copy, not moved, since the list is sorted below to find the slide's index.
    if (!playbook_.items().saveCustomItems(items, manifest, url, playlistId)) return std::nullopt;
    const auto sorted = PlaybookItems::sortedCustomItemsByDisplayOrder(items);
    // The index counts custom items alone, not clips: with custom items at orders 0 and 4 and the
    // new one at 5, the result is 2.
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].displayOrder == order) return static_cast<int64_t>(i);
    return std::nullopt;
}

// Replaces the item at a custom index with one built from the edit. A failed media copy returns
// before the save, so the old item stays whole.
void PlaybookSlides::updateCustomItem(int64_t at, const std::string& playlistId, const CustomItemEdit& edit) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return;
    auto& [url, manifest] = *loaded;
    const auto found = customItemPosition(manifest.customItems, at);
    if (!found) return;
    const auto position = *found;
    const auto& old = manifest.customItems[position];
    const auto media = url.parent_path() / PlaylistFileManifest::kMediaFolder;
    // Starts from the present file; when the edit neither removes nor replaces the media, the name
    // stays and so do the trims below.
    std::optional<std::string> name = old.mediaFilename;
    double seconds = edit.durationSeconds;
    if (std::holds_alternative<CustomItemMediaEdit::Removed>(edit.media.change)) {
        name.reset();
    } else if (const auto* replaced = std::get_if<CustomItemMediaEdit::Replaced>(&edit.media.change)) {
        const fs::path source(replaced->path);
        std::error_code failure;
        // A file already in this playlist's media folder is used under its own name instead of
        // being copied again. Resolving both paths first lets links and ".." compare equal.
        if (fs::weakly_canonical(source.parent_path(), failure) == fs::weakly_canonical(media, failure) && !failure) {
            name = source.filename().string();
        } else {
            auto extension = source.extension().string();
            if (extension.size() <= 1) extension = ".dat";
            name = "custom_" + newUuidString() + extension;
            failure.clear();
            fs::create_directories(media, failure);
            if (!failure) fs::copy_file(source, media / *name, fs::copy_options::none, failure);
            if (failure) {
                DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                                   "playbook slide media copy failed: " + logSafeDescription(failure));
                postGlobalToast(ToastText::key("Couldn't add that picture — %@",
                                               {AppLanguage::message(std::system_error(failure))}),
                                DiagnosticSeverity::error);
                return;
            }
        }
        // A new video lasts as long as it does, not as long as the one it replaced.
        if (old.itemType == "video" && name != old.mediaFilename)
            if (const auto info = probeMedia(media / *name); info && info->durationSeconds > 0)
                seconds = info->durationSeconds;
    }
    // Id, type and display order carry over, so the item keeps its place and can still be found by
    // id.
    CustomItemInfo item;
    item.id = old.id;
    item.itemType = old.itemType;
    item.displayOrder = old.displayOrder;
    item.title = edit.title;
    if (edit.notes && !edit.notes->empty()) item.notes = edit.notes;
    item.durationSeconds = seconds;
    item.mediaFilename = name;
    // Trims are times within one particular file. A start of 8000 ms could lie past the end of a
    // shorter replacement, so they are kept only while the file name is the same.
    if (name == old.mediaFilename) {
        item.trimStartMs = old.trimStartMs;
        item.trimEndMs = old.trimEndMs;
    }
    auto items = manifest.customItems;
    items[position] = std::move(item);
    (void)playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId);
}

// Finds the item by id, so a change of order does not matter. An empty start or end clears that
// trim.
bool PlaybookSlides::setCustomItemTrim(const std::string& id, const std::string& playlistId,
                                       std::optional<int64_t> trimStartMs, std::optional<int64_t> trimEndMs) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return false;
    auto& [url, manifest] = *loaded;
    auto items = manifest.customItems;
    // Ids are optional in the manifest; wrapping the wanted one means an item without an id does
    // not match.
    const auto item = std::ranges::find(items, std::optional(id), &CustomItemInfo::id);
    if (item == items.end()) return false;
    item->trimStartMs = trimStartMs;
    item->trimEndMs = trimEndMs;
    return playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId);
}

void PlaybookSlides::deleteSlide(int64_t at, const std::string& playlistId) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return;
    auto& [url, manifest] = *loaded;
    const auto found = customItemPosition(manifest.customItems, at);
    if (!found) return;
    const auto position = *found;
    auto items = manifest.customItems;
    // Copied before the erase, because the undo step needs the whole item.
    const auto removed = items[position];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    // The undo step is registered after a successful save, so it never stands for a deletion that
    // did not happen.
    if (!playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId) || !playbook_.undoStack_) return;
    QPointer<PlaybookManager> self(&playbook_);
    // Undo goes by the manifest position, redo by id, since the item may lie elsewhere by then.
    // Both return false once the manager is gone, and redo also does so for an item without an id.
    playbook_.undoStack_->registerStep(
        AppLanguage::string("Delete Slide"),
        [self, removed, position, playlistId] {
            return self && self->slides().reinsertCustomItem(removed, static_cast<int64_t>(position), playlistId);
        },
        [self, id = removed.id, playlistId] { return self && id && self->slides().removeCustomItem(*id, playlistId); });
}

bool PlaybookSlides::reinsertCustomItem(const CustomItemInfo& item, int64_t at, const std::string& playlistId) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return false;
    auto& [url, manifest] = *loaded;
    auto items = manifest.customItems;
    // The list may have shrunk since the deletion: position 5 in a list of 3 becomes 3, the end.
    // The item brings its old display order along, and that decides where it is shown.
    items.insert(items.begin() + std::clamp<int64_t>(at, 0, static_cast<int64_t>(items.size())), item);
    return playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId);
}

// Serves as the redo of deleteSlide and registers no step itself, as that would add a second one
// for the same deletion.
bool PlaybookSlides::removeCustomItem(const std::string& id, const std::string& playlistId) {
    auto loaded = loadManifest(playlistId);
    if (!loaded) return false;
    auto& [url, manifest] = *loaded;
    auto items = manifest.customItems;
    const auto item = std::ranges::find(items, std::optional(id), &CustomItemInfo::id);
    if (item == items.end()) return false;
    items.erase(item);
    return playbook_.items().saveCustomItems(std::move(items), manifest, url, playlistId);
}

} // namespace vantorel
