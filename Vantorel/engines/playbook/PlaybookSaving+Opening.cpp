/*
 * Makes a playbook the window's current one, either by writing a new manifest into a folder or by
 * reading one from disk. A refused create or open returns before the manager's state is touched,
 * so the playbook shown until then stays. Once the manifest is written or read, both paths take
 * the same steps: stop file work, replace the playbook and its folder, reset the selection, switch
 * the database, list it as recent and set the flags that the closing question reads. A lone
 * playlist goes through the create path first and is then imported into the new playbook.
 */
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
    // Reached when no path is remembered or nothing exists there now; a folder that exists but
    // fails to open has already returned above.
    createDefaultPlaybook(kDefaultName);
}

// The same id goes into the folder name and the manifest, which is why it is made here and not in
// finishCreatingPlaybook.
std::optional<std::filesystem::path> PlaybookSaving::createDefaultPlaybook(const std::string& name) {
    const auto id = newUuidString();
    return finishCreatingPlaybook(name, id, playbook_.storage_.playbooksDirectory / defaultPlaybookFolderName(name, id), false);
}

// Passing true records the chosen folder as the saved place too, so confirmSaveBeforeClosing finds
// both paths equal and lets the window close without asking.
std::optional<std::filesystem::path> PlaybookSaving::createPlaybook(const std::string& name,
                                                                    const std::filesystem::path& at) {
    return finishCreatingPlaybook(name, newUuidString(), withPlaybookExtension(at), true);
}

std::optional<std::filesystem::path> PlaybookSaving::finishCreatingPlaybook(const std::string& name,
                                                                            const std::string& id,
                                                                            const std::filesystem::path& at,
                                                                            bool isExternalSave) {
    std::error_code ignored;
    // The test is for the manifest, not the folder: an existing folder without one is accepted,
    // since create_directories has no quarrel with it.
    if (std::filesystem::exists(at / PlaybookManifest::kFileName, ignored)) {
        // Its "playbook.json" replaced, the playbook there would lose every playlist it lists.
        logPlaybookError("Failed to create Playbook: the folder already holds a playbook");
        return std::nullopt;
    }
    PlaybookManifest manifest{id, name, wholeSecondNow(), {}, {}};
    // Copied instead of reading the clock again, so both dates agree even when a second ticks over
    // in between.
    manifest.modifiedAt = manifest.createdAt;
    try {
        std::filesystem::create_directories(at);
        playbook_.writeManifest(manifest, at);
    } catch (const std::filesystem::filesystem_error& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to create Playbook: " + logSafeDescription(failure.code()), kWriteHint);
        return std::nullopt;
    }
    // Work for the previous playbook is stopped while that one is still current; the new folder
    // and database take over after it.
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
    // Left empty for a playbook in the default folder, so a later save from the closing question
    // asks for a place instead of reusing one.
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
    // The read gives either a manifest or a reason; the reason goes into both the log and the text
    // shown to the user.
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
    // A copy is sorted for the list on show, while currentPlaybook keeps the order the manifest
    // had.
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

namespace {

// Parsing is not enough: other JSON may read without error, so the format mark has to match as
// well.
bool isPlaylistOfOurs(const std::expected<PlaylistFileManifest, JsonReadFailure>& manifest) {
    return manifest && manifest->format == PlaylistFileManifest::kFormat;
}

} // namespace

// Checks run from cheap to costly: the extension, then what lies at the path, then the manifest. A
// refusal fills openFailure_ and creates no playbook.
void PlaybookSaving::openPlaylistFile(const std::filesystem::path& at) {
    openFailure_.clear();
    const std::string shownName = at.filename().string();
    const auto refuse = [&](const std::string& logLine, const char* text) {
        logPlaybookError(logLine);
        openFailure_ = AppLanguage::string(text, std::nullopt, {shownName});
    };
    const auto extension = lowercasedExtension(at);
    // A name without an extension counts as a bundle, so a plain folder can be opened too. The
    // extension is already in lower case, so "A.JSON" takes the .json branch.
    const bool isBundle = extension.empty() || extension == std::string(".") + PlaylistFileManifest::kExtension;
    std::filesystem::path manifestFile;
    if (isBundle)
        manifestFile = at / PlaylistFileManifest::kManifestName;
    else if (extension == ".json")
        manifestFile = at;
    else {
        refuse("Unsupported file: " + logSafeName(at), "“%@” is not a Vantorel playlist.");
        return;
    }
    // What the command line or another launch hands over may be anything: a missing path, a pipe,
    // a device or a file with nothing in it makes no playbook, so that a few hundred of them
    // leave no trace but the one alert.
    std::error_code statusError;
    // status follows links, so a link to a folder counts as a folder. A path whose type cannot be
    // found out is neither folder nor regular file and is refused below.
    const auto kind = std::filesystem::status(at, statusError).type();
    if (kind == std::filesystem::file_type::not_found) {
        refuse("Failed to open playlist: nothing at " + logSafeName(at), "“%@” couldn't be opened: there is nothing at that path.");
        return;
    }
    const bool isFolder = kind == std::filesystem::file_type::directory;
    if (!isFolder && kind != std::filesystem::file_type::regular) {
        refuse("Failed to open playlist: not a file or folder: " + logSafeName(at),
               "“%@” couldn't be opened: it is neither a file nor a folder.");
        return;
    }
    // The playlist's own name is preferred. A bundle folder whose manifest is there but unreadable
    // falls back to its stem, "Corners" for "Corners.x". With a bundle's name on a regular file no
    // manifest can lie beneath it, so the file itself is read as the playlist and its stem is
    // used.
    std::string name;
    const auto manifest = PlaylistFileManifest::read(manifestFile);
    if (isPlaylistOfOurs(manifest))
        name = manifest->playlist.name;
    else if (!isBundle) {
        refuse("Not a valid Vantorel playlist file", "“%@” is not a Vantorel playlist.");
        return;
    } else if (!isFolder ? !isPlaylistOfOurs(PlaylistFileManifest::read(at))
                         : !std::filesystem::is_regular_file(manifestFile, statusError)) {
        // A bundle folder without its manifest, or a bundle's name on a file that is no playlist.
        refuse(".vantorel-playlist file could not be imported: " + logSafeName(at), "“%@” is not a Vantorel playlist.");
        return;
    } else
        name = at.stem().string();
    // The import adds to the current playbook, so the new one has to be in place first.
    if (!createDefaultPlaybook(name)) return;
    playbook_.playlistImport().importPlaylistAt(at);
    // These follow the import because creating the playbook reset them. Counting now makes the
    // imported playlist part of the baseline: with one imported the count is 1, and the closing
    // question speaks of imported playlists once there are 2.
    playbook_.isAutoCreatedFromPlaylist = true;
    playbook_.hasUnsavedChanges = false;
    playbook_.initialPlaylistCount_ = static_cast<int>(playbook_.playlists->size());
    // The import may have added nothing, and front() on an empty list is undefined.
    if (!playbook_.playlists->empty()) playbook_.loadPlaylistContent(playbook_.playlists->front());
}

} // namespace vantorel
