/*
 * Holds the manager's core: construction, the shared instance, the selection, the register of
 * running file tasks, and values derived from the published lists. A selection change stores the
 * new id, notifies, and then has the drawings attach their annotation store. File tasks are kept
 * by playlist and task id, so they can be ended singly, cancelled for one playlist, or cancelled
 * across the playbook when they write. Folder and media paths built from manifest names are given
 * out only after a check of the name.
 */
#include "engines/playbook/PlaybookManager.h"

#include <cassert>

#include <QCoreApplication>
#include <QSettings>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "services/MainThread.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

OverlayConfig startingOverlay() { return OverlayConfig{}; }

} // namespace

std::string PlaybookItemKind::id() const {
    // The index goes along for the case of a record without an id, where the key is built from the
    // position.
    if (const auto* clip = std::get_if<Clip>(&row))
        return PlaybookItemID::clipKey(clip->clip.id, static_cast<int64_t>(clip->index));
    const auto& custom = std::get<Custom>(row);
    return PlaybookItemID::customKey(custom.item.id, static_cast<int64_t>(custom.index));
}

std::optional<size_t> PlaybookItemKind::index(const std::vector<PlaybookItemKind>& items, std::optional<size_t> clipIndex,
                                              std::optional<size_t> customIndex) {
    for (size_t at = 0; at < items.size(); ++at) {
        const auto* clip = std::get_if<Clip>(&items[at].row);
        const auto* custom = std::get_if<Custom>(&items[at].row);
        // Example: for rows clip 0, custom 0, clip 1, a clip index of 1 gives position 2, while
        // adding a custom index of 0 gives position 1. With neither index no row matches.
        if (customIndex ? custom && custom->index == *customIndex : clipIndex && clip && clip->index == *clipIndex)
            return at;
    }
    return std::nullopt;
}

// The parts are built before the body runs, when `annotationManager_` is still null, so their
// constructors may keep the reference to the manager but must not use its annotation manager.
PlaybookManager::PlaybookManager(PlaybookStorage storage, QObject* parent)
    : SessionObject(parent), storage_(std::move(storage)),
      items_(std::make_unique<PlaybookItems>(*this)),
      clipCopies_(std::make_unique<PlaybookClipCopies>(*this)),
      clipEdits_(std::make_unique<PlaybookClipEdits>(*this)),
      slides_(std::make_unique<PlaybookSlides>(*this)),
      playlistImport_(std::make_unique<PlaybookPlaylistImport>(*this)),
      saving_(std::make_unique<PlaybookSaving>(*this)),
      voiceNotes_(std::make_unique<PlaybookVoiceNoteEdits>(*this)),
      videos_(std::make_unique<PlaybookVideos>(*this)),
      drawings_(std::make_unique<PlaybookDrawings>(*this)) {
    currentOverlayConfig = startingOverlay();
    // No database can open at this path, so drawings never reach a project database from here.
    drawingsDatabase_ = std::make_unique<DatabaseManager>(kDrawingsDatabasePath);
    // Works on a raw pointer to `drawingsDatabase_`. That member is declared earlier in the class
    // and so is destroyed later, which keeps the pointer valid for the annotation manager's whole
    // life.
    annotationManager_ = std::make_unique<AnnotationManager>(drawingsDatabase_.get());
    std::error_code ignored;
    // A failure is ignored here; creating a playbook makes its folders again and reports the error
    // then.
    std::filesystem::create_directories(storage_.playbooksDirectory, ignored);
    if (storage_.defaults) {
        const auto stored = storage_.defaults->value(kLastOpenedKey);
        // Assigned directly, because the setter would write the same value back to the settings
        // and notify.
        if (stored.isValid()) lastOpenedPlaybookPath_ = stored.toString().toStdString();
    }
    saving().loadRecentPlaybooks();
}

// Defined here, where the types the header only declares are complete, as `unique_ptr` needs to
// delete them.
PlaybookManager::~PlaybookManager() = default;

PlaybookManager& PlaybookManager::shared() {
    // Owned by the application object, so it goes before Qt does.
    static QPointer<PlaybookManager> manager;
    // The `QPointer` turns null when the manager is destroyed, so a later call makes a new one and
    // does not return a dangling reference.
    if (!manager) manager = new PlaybookManager(PlaybookStorage::standard(), QCoreApplication::instance());
    return *manager;
}

void PlaybookManager::setSelectedPlaylistId(std::optional<std::string> id) {
    assert(onMainThread());
    // An equal id ends here, without notification or a new attachment of the drawings store.
    if (id == selectedPlaylistId_) return;
    // The new id is in place before observers run, so they read the new selection.
    auto previous = std::exchange(selectedPlaylistId_, std::move(id));
    notifyChanged();
    selectedPlaylistChanged(previous);
}

void PlaybookManager::selectedPlaylistChanged(const std::optional<std::string>&) {
    drawings().attachAnnotationStore();
}

// Unlike the selection, this notifies even when the path is unchanged.
void PlaybookManager::setLastOpenedPlaybookPath(std::optional<std::string> path) {
    lastOpenedPlaybookPath_ = std::move(path);
    if (storage_.defaults) {
        if (lastOpenedPlaybookPath_)
            storage_.defaults->setValue(kLastOpenedKey, QString::fromStdString(*lastOpenedPlaybookPath_));
        else
            storage_.defaults->remove(kLastOpenedKey);
    }
    notifyChanged();
}

WindowUndoStack* PlaybookManager::undoStack() const { return undoStack_; }

void PlaybookManager::setUndoStack(WindowUndoStack* stack) { undoStack_ = stack; }

// ---- File work ----

std::string PlaybookManager::beginFileWork(const std::string& playlistId, FileWork work) {
    auto taskId = newUuidString();
    fileWork_[playlistId][taskId] = std::move(work);
    return taskId;
}

// An unknown playlist or task id is accepted, since a cancel may have taken the task out before it
// reports its end. Emptied playlists are dropped, so `fileWork_` lists only those with running
// tasks.
void PlaybookManager::endFileWork(const std::string& taskId, const std::string& playlistId) {
    const auto playlist = fileWork_.find(playlistId);
    if (playlist == fileWork_.end()) return;
    playlist->second.erase(taskId);
    if (playlist->second.empty()) fileWork_.erase(playlist);
}

void PlaybookManager::cancelFileWork(const std::string& playlistId) {
    const auto playlist = fileWork_.find(playlistId);
    if (playlist == fileWork_.end()) return;
    // Taken out first: a cancel callback may end its own task.
    auto tasks = std::move(playlist->second);
    fileWork_.erase(playlist);
    for (auto& [id, work] : tasks)
        if (work.cancel) work.cancel();
    extractionProgress.modify([&](auto& map) { map.erase(playlistId); });
    copyProgress.modify([&](auto& map) { map.erase(playlistId); });
}

// Works in two passes: the writing tasks are first taken out of the map, then their callbacks run.
// A callback that calls `endFileWork` would otherwise change the map during the walk. A playlist
// with one writer and one reader keeps its reader.
void PlaybookManager::cancelWritingFileWork() {
    std::vector<std::function<void()>> cancels;
    for (auto playlist = fileWork_.begin(); playlist != fileWork_.end();) {
        auto& tasks = playlist->second;
        for (auto task = tasks.begin(); task != tasks.end();) {
            if (task->second.writes) {
                cancels.push_back(std::move(task->second.cancel));
                task = tasks.erase(task);
            } else {
                ++task;
            }
        }
        playlist = tasks.empty() ? fileWork_.erase(playlist) : std::next(playlist);
    }
    for (auto& cancel : cancels)
        if (cancel) cancel();
    // Progress and incoming playlists are cleared for the whole playbook, whichever tasks were
    // cancelled, as callers are about to replace or close it.
    extractionProgress = {};
    copyProgress = {};
    incomingPlaylists = {};
}

// ---- Derived values ----

std::vector<PlaybookItemKind> PlaybookManager::mergedItems() const {
    const auto& clips = currentClips.get();
    const auto& custom = currentCustomItems.get();
    std::vector<int64_t> clipOrders, customOrders;
    for (const auto& clip : clips) clipOrders.push_back(clip.displayOrder);
    for (const auto& item : custom) customOrders.push_back(item.displayOrder);
    std::vector<PlaybookItemKind> items;
    for (const auto& row : PlaybookItemOrder::rows(clipOrders, customOrders)) {
        // `sourceIndex` is the place in the row's own list, not in the merged one. Clips with
        // orders 0 and 2 and a custom item with order 1 give clip 0, custom 0, clip 1.
        const auto index = static_cast<size_t>(row.id.sourceIndex);
        if (row.id.kind == PlaybookItemID::Kind::clip) {
            if (index < clips.size()) items.push_back({PlaybookItemKind::Clip{index, clips[index]}});
        } else if (index < custom.size()) {
            items.push_back({PlaybookItemKind::Custom{index, custom[index]}});
        }
    }
    return items;
}

std::optional<std::filesystem::path>
PlaybookManager::mediaURL(const PlaylistFileManifest::CustomItemInfo& item) const {
    // Builds the path only; whether the file exists is left to the caller.
    if (!item.mediaFilename || !currentPlaybookURL.get() || !selectedPlaylistId_) return std::nullopt;
    // A name read from a manifest names a file of the media folder only when it is a plain name.
    if (!isPlainFileName(*item.mediaFilename)) return std::nullopt;
    for (const auto& entry : playlists.get())
        if (entry.id == *selectedPlaylistId_) {
            const auto folder = playlistFolderURL(entry);
            if (!folder) return std::nullopt;
            return *folder / PlaylistFileManifest::kMediaFolder / *item.mediaFilename;
        }
    return std::nullopt;
}

std::optional<std::filesystem::path> PlaybookManager::playlistFolderURL(const PlaybookPlaylistEntry& entry) const {
    // The name comes from a manifest on disk, so one that is not a single folder name is refused
    // before it could lead out of the playbook.
    if (!currentPlaybookURL.get() || !isSingleFolderName(entry.bundleDirectoryName)) return std::nullopt;
    return *currentPlaybookURL.get() / entry.bundleDirectoryName;
}

PlaybookManager::AppendedItems
PlaybookManager::appendingItems(const std::optional<PlaylistFileManifest>& manifest,
                                std::vector<PlaylistFileManifest::ClipInfo> clips,
                                std::vector<PlaylistFileManifest::CustomItemInfo> customItems,
                                std::optional<OverlayConfig> overlayConfig) {
    if (!manifest) return {std::move(clips), std::move(customItems), std::move(overlayConfig)};
    // One counter runs on through clips and then custom items. If it starts at 5, two clips get 5
    // and 6 and a custom item gets 7. Sorting each list first keeps its items in their relative
    // order.
    auto next = PlaybookItems::nextDisplayOrder(clips, customItems);
    for (auto clip : PlaybookItems::sortedByDisplayOrder(manifest->clips)) {
        clip.displayOrder = next++;
        clips.push_back(std::move(clip));
    }
    for (auto item : PlaybookItems::sortedCustomItemsByDisplayOrder(manifest->customItems)) {
        item.displayOrder = next++;
        customItems.push_back(std::move(item));
    }
    // The manifest's overlay wins when it has one; otherwise the one passed in is kept.
    return {std::move(clips), std::move(customItems),
            manifest->overlayConfig ? manifest->overlayConfig : std::move(overlayConfig)};
}

PlaylistFileManifest PlaybookManager::appendingClips(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                                     PlaylistFileManifest manifest) {
    // The clips keep the order they are passed in, and their own display orders are overwritten.
    auto next = PlaybookItems::nextDisplayOrder(manifest.clips, manifest.customItems);
    for (auto clip : clips) {
        clip.displayOrder = next++;
        manifest.clips.push_back(std::move(clip));
    }
    return manifest;
}

void PlaybookManager::writeManifest(const PlaybookManifest& manifest, const std::filesystem::path& playbookFolder) {
    // Turns the returned error code into an exception, so `finishCreatingPlaybook` can catch it
    // together with a failed folder creation.
    if (const auto failed = manifest.write(playbookFolder))
        throw std::filesystem::filesystem_error("playbook manifest not written", playbookFolder, failed);
}

// ---- Selection ----

void PlaybookManager::refreshRowIdentities() {
    PlaybookRowIdentities identities(currentClips.get(), currentCustomItems.get());
    // Replaced only when different, so an unchanged list leaves the stored identities as they are.
    if (identities != rowIdentities_) rowIdentities_ = std::move(identities);
}

void PlaybookManager::clearCurrentItems() {
    currentClips = {};
    refreshRowIdentities();
    currentCustomItems = {};
    refreshRowIdentities();
    currentOverlayConfig = startingOverlay();
}

void PlaybookManager::resetPlaylistSelection() {
    // Does nothing when no playlist was selected, which is why the items are cleared by a call of
    // their own.
    setSelectedPlaylistId(std::nullopt);
    clearCurrentItems();
    // The stack is held weakly and may be gone or never set. Its steps belong to the playbook
    // shown before, so they are dropped with the selection.
    if (undoStack_) {
        undoStack_->manager().clear();
        undoStack_->refresh();
    }
}

void PlaybookManager::replaceDatabase(const std::filesystem::path& folder) {
    closeDatabase();
    database_ = std::make_unique<PlaybookDatabase>((folder / PlaybookManifest::kDatabaseName).string());
    database_->open();
    database_->createTables();
}

void PlaybookManager::closeDatabase() {
    if (database_) database_->close();
    database_.reset();
}

} // namespace vantorel
