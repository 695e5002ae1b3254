#include "engines/playbook/PlaybookSaving.h"
#include "engines/playbook/PlaybookRecordKeeping.h"

#include <cmath>

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "support/FileExtension.h"
#include "support/Uuid.h"

namespace vantorel {

void PlaybookSaving::openLastOrCreateDefault() {
    if (playbook_.currentPlaybook.get()) return;
    if (playbook_.lastOpenedPlaybookPath_) {
        std::error_code ignored;
        const std::filesystem::path last(*playbook_.lastOpenedPlaybookPath_);
        if (std::filesystem::exists(last, ignored)) {
            openPlaybook(last); // a playbook that cannot open leaves the window without one
            return;
        }
    }
    createDefaultPlaybook(kDefaultName);
}

std::optional<std::filesystem::path> PlaybookSaving::createDefaultPlaybook(const std::string& name) {
    const auto id = newUuidString();
    return finishCreatingPlaybook(name, id, playbook_.storage_.playbooksDirectory / defaultPlaybookFolderName(name, id), false);
}

std::optional<std::filesystem::path> PlaybookSaving::createPlaybook(const std::string& name,
                                                                    const std::filesystem::path& at) {
    return finishCreatingPlaybook(name, newUuidString(), withPlaybookExtension(at), true);
}

std::optional<std::filesystem::path> PlaybookSaving::finishCreatingPlaybook(const std::string& name,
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
    manifest.modifiedAt = manifest.createdAt;
    try {
        std::filesystem::create_directories(at);
        playbook_.writeManifest(manifest, at);
    } catch (const std::filesystem::filesystem_error& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to create Playbook: " + logSafeDescription(failure.code()), kWriteHint);
        return std::nullopt;
    }
    playbook_.cancelWritingFileWork();
    playbook_.currentPlaybook = manifest;
    playbook_.currentPlaybookURL = at;
    playbook_.playlists = {};
    playbook_.resetPlaylistSelection();
    playbook_.setLastOpenedPlaybookPath(at.string());
    playbook_.replaceDatabase(at);
    addRecentPlaybook(name, at);
    playbook_.hasUnsavedChanges = false;
    playbook_.isAutoCreatedFromPlaylist = false;
    playbook_.savedExternalURL = isExternalSave ? std::optional(at) : std::nullopt;
    playbook_.initialPlaylistCount_ = 0;
    return at;
}

bool PlaybookSaving::openPlaybook(const std::filesystem::path& at) {
    std::error_code ignored;
    const std::string shownName = at.filename().string();
    openFailure_.clear();
    if (!std::filesystem::exists(at / PlaybookManifest::kFileName, ignored)) {
        logPlaybookError("No playbook.json found in the selected " + logSafeName(at));
        openFailure_ = AppLanguage::string("“%@” is not a Vantorel playbook: it holds no playbook.json.", std::nullopt,
                                           {shownName});
        return false;
    }
    const auto manifest = PlaybookManifest::read(at);
    if (!manifest) {
        logPlaybookError("Failed to open Playbook: " + manifest.error().reason);
        openFailure_ = AppLanguage::string("“%@” could not be opened: its playbook.json cannot be read (%@).",
                                           std::nullopt, {shownName, manifest.error().reason});
        return false;
    }
    playbook_.cancelWritingFileWork();
    playbook_.currentPlaybook = *manifest;
    playbook_.currentPlaybookURL = at;
    auto entries = manifest->playlists;
    sortEntries(entries);
    playbook_.playlists = std::move(entries);
    playbook_.resetPlaylistSelection();
    playbook_.setLastOpenedPlaybookPath(at.string());
    playbook_.replaceDatabase(at);
    addRecentPlaybook(manifest->name, at);
    playbook_.hasUnsavedChanges = false;
    playbook_.isAutoCreatedFromPlaylist = false;
    playbook_.savedExternalURL = at; // an opened playbook counts as saved where it lies
    playbook_.initialPlaylistCount_ = static_cast<int>(manifest->playlists.size());
    return true;
}

void PlaybookSaving::openPlaylistFile(const std::filesystem::path& at) {
    const auto extension = lowercasedExtension(at);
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
    if (manifest && manifest->format == PlaylistFileManifest::kFormat)
        name = manifest->playlist.name;
    else if (!isBundle) {
        logPlaybookError("Not a valid Vantorel playlist file");
        return;
    } else
        name = at.stem().string();
    if (!createDefaultPlaybook(name)) return;
    playbook_.playlistImport().importPlaylistAt(at);
    playbook_.isAutoCreatedFromPlaylist = true;
    playbook_.hasUnsavedChanges = false;
    playbook_.initialPlaylistCount_ = static_cast<int>(playbook_.playlists->size());
    if (!playbook_.playlists->empty()) playbook_.loadPlaylistContent(playbook_.playlists->front());
}

} // namespace vantorel
