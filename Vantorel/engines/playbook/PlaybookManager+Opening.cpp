/*
 * Creates playbook folders, opens existing ones and wraps a single playlist file in a new
 * playbook, making the result the one open playbook. Creating and opening both check the folder
 * and its manifest before they touch any state, so a failure there leaves the playbook that was
 * open as it was. The switch then runs in a fixed order: writing file work is cancelled, manifest
 * and folder are published, the selection is cleared, the database is swapped, and the flags that
 * steer the closing question are set.
 */
#include "engines/playbook/PlaybookManager.h"
#include "engines/playbook/PlaybookRecordKeeping.h"

#include <cmath>

#include "log/DiagnosticLog.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "support/FileExtension.h"
#include "support/Uuid.h"

namespace vantorel {

void PlaybookManager::openLastOrCreateDefault() {
    if (currentPlaybook.get()) return;
    // A default playbook is made only when no path is stored or nothing exists there any more.
    if (lastOpenedPlaybookPath_) {
        std::error_code ignored;
        const std::filesystem::path last(*lastOpenedPlaybookPath_);
        if (std::filesystem::exists(last, ignored)) {
            openPlaybook(last); // a playbook that cannot open leaves the window without one
            return;
        }
    }
    createDefaultPlaybook(kDefaultName);
}

// The id goes into both the manifest and the folder name. Passing false leaves `savedExternalURL`
// empty, so saving at closing has to ask for a place.
std::optional<std::filesystem::path> PlaybookManager::createDefaultPlaybook(const std::string& name) {
    const auto id = newUuidString();
    return finishCreatingPlaybook(name, id, storage_.playbooksDirectory / defaultPlaybookFolderName(name, id), false);
}

std::optional<std::filesystem::path> PlaybookManager::createPlaybook(const std::string& name,
                                                                     const std::filesystem::path& at) {
    return finishCreatingPlaybook(name, newUuidString(), withPlaybookExtension(at), true);
}

std::optional<std::filesystem::path> PlaybookManager::finishCreatingPlaybook(const std::string& name,
                                                                             const std::string& id,
                                                                             const std::filesystem::path& at,
                                                                             bool isExternalSave) {
    std::error_code ignored;
    if (std::filesystem::exists(at / PlaybookManifest::kFileName, ignored)) {
        // Its "playbook.json" replaced, the playbook there would lose every playlist it lists.
        logPlaybookError("Failed to create Playbook: the folder already holds a playbook");
        return std::nullopt;
    }
    PlaybookManifest manifest{id, name, wholeSecondNow(), {}, {}};
    // Copied, not read from the clock again, so both times agree even when a second turns in
    // between.
    manifest.modifiedAt = manifest.createdAt;
    try {
        // Both calls report failure as `filesystem_error`, so one handler covers the folder and
        // the manifest. No member has changed yet when it returns.
        std::filesystem::create_directories(at);
        writeManifest(manifest, at);
    } catch (const std::filesystem::filesystem_error& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to create Playbook: " + logSafeDescription(failure.code()), kWriteHint);
        return std::nullopt;
    }
    // Tasks writing into the old playbook have to stop before its folder and playlists are
    // replaced below.
    cancelWritingFileWork();
    currentPlaybook = manifest;
    currentPlaybookURL = at;
    playlists = {};
    resetPlaylistSelection();
    setLastOpenedPlaybookPath(at.string());
    replaceDatabase(at);
    addRecentPlaybook(name, at);
    hasUnsavedChanges = false;
    isAutoCreatedFromPlaylist = false;
    savedExternalURL = isExternalSave ? std::optional(at) : std::nullopt;
    initialPlaylistCount_ = 0;
    return at;
}

bool PlaybookManager::openPlaybook(const std::filesystem::path& at) {
    std::error_code ignored;
    if (!std::filesystem::exists(at / PlaybookManifest::kFileName, ignored)) {
        logPlaybookError("No playbook.json found in the selected " + logSafeName(at));
        return false;
    }
    const auto manifest = PlaybookManifest::read(at);
    if (!manifest) {
        logPlaybookError("Failed to open Playbook: " + manifest.error().reason);
        return false;
    }
    cancelWritingFileWork();
    currentPlaybook = *manifest;
    currentPlaybookURL = at;
    // Sorted in a copy: `playlists` is published in sorted order while `currentPlaybook` keeps the
    // manifest's own order.
    auto entries = manifest->playlists;
    sortEntries(entries);
    playlists = std::move(entries);
    resetPlaylistSelection();
    setLastOpenedPlaybookPath(at.string());
    replaceDatabase(at);
    addRecentPlaybook(manifest->name, at);
    hasUnsavedChanges = false;
    isAutoCreatedFromPlaylist = false;
    savedExternalURL = at; // an opened playbook counts as saved where it lies
    initialPlaylistCount_ = static_cast<int>(manifest->playlists.size());
    return true;
}

void PlaybookManager::openPlaylistFile(const std::filesystem::path& at) {
    const auto extension = lowercasedExtension(at);
    // A path with no extension or the playlist extension is taken for a folder holding a manifest;
    // a ".json" path is the manifest itself.
    const bool isBundle = extension.empty() || extension == std::string(".") + PlaylistFileManifest::kExtension;
    std::filesystem::path manifestFile;
    if (isBundle)
        manifestFile = at / PlaylistFileManifest::kManifestName;
    else if (extension == ".json")
        manifestFile = at;
    else {
        logPlaybookError("Unsupported file: " + logSafeName(at));
        return;
    }
    std::string name;
    const auto manifest = PlaylistFileManifest::read(manifestFile);
    // The format must match before the stored name is used. A lone JSON file that fails this is
    // refused, while a bundle goes on under its folder's name: "Drills" with an unreadable
    // manifest gives a playbook named "Drills".
    if (manifest && manifest->format == PlaylistFileManifest::kFormat)
        name = manifest->playlist.name;
    else if (!isBundle) {
        logPlaybookError("Not a valid Vantorel playlist file");
        return;
    } else
        name = at.stem().string();
    if (!createDefaultPlaybook(name)) return;
    importPlaylistAt(at);
    isAutoCreatedFromPlaylist = true;
    hasUnsavedChanges = false;
    // Counted after the import, so the playlist just brought in is part of the starting count.
    // With one imported the count is 1; a second playlist makes 2 > 1 and changes the wording of
    // the closing question.
    initialPlaylistCount_ = static_cast<int>(playlists->size());
    if (!playlists->empty()) loadPlaylistContent(playlists->front());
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
