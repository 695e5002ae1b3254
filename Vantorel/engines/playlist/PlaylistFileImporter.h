#pragma once

#include <atomic>
#include <stdexcept>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "playlist/PlaylistFileManifest.h"
#include "project/ProjectSource.h"
#include "records/LocalizedFailure.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class DatabaseManager;

// What an import brought into the project.
struct PlaylistImportResult {
    std::string playlistName;
    int64_t clipsImported = 0;
    int64_t customItemsImported = 0;
    int64_t clipsSkipped = 0; // reference files only: clips whose game the project lacks

    // The toast that tells the user what arrived.
    ToastText summary() const;

    bool operator==(const PlaylistImportResult&) const = default;
};

// Why an import stopped: a domain and a code for the log, a localisation key for the user.
class PlaylistImportFailure : public LocalizedFailure {
public:
    static constexpr const char* kDomain = "PlaylistFileImporter";
    static constexpr const char* kReadDomain = "PlaylistFileReader"; // codes: JsonReadFailure::Kind + 1
    static constexpr const char* kFileSystemDomain = "POSIX";        // codes: errno values
    enum Code : int64_t { invalidFormat = 1, gameNotCreated = 2, playlistNotCreated = 3 };

    PlaylistImportFailure(std::string domain, int64_t code, std::string key, std::vector<std::string> arguments = {});

    static PlaylistImportFailure invalidFileFormat();
    static PlaylistImportFailure virtualGameNotCreated();
    static PlaylistImportFailure playlistNotStored(const std::string& reason);
    static PlaylistImportFailure unreadable(const std::filesystem::path& file, const JsonReadFailure& failure);
    static PlaylistImportFailure folderNotCreated(const std::error_code& error);

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }

private:
    std::string domain_;
    int64_t code_;
};

// An import stopped on request (the application quits); nothing of it is kept.
struct PlaylistImportStopped : std::runtime_error {
    PlaylistImportStopped() : std::runtime_error("the playlist import was stopped") {}
};

// Brings a playlist file into a project as a new playlist. Keeps nothing between calls; runs on the
// caller's thread, blocking on the database.
struct PlaylistFileImporter {
    static constexpr const char* kCreatedNotification = "PlaylistCreated"; // object: the playlist's id
    static constexpr const char* kGamePrefix = "Imported: ";
    static constexpr int64_t kGameDisplayOrder = 999;

    // A bundle folder (its "manifest.json") or a reference file, into the project `into` reads.
    // Throws PlaylistImportFailure when nothing could be imported. `stop`, when given and set from
    // another thread, ends a bundle's copying before its next file, takes back what the import
    // made and throws PlaylistImportStopped.
    static PlaylistImportResult importPlaylist(const std::filesystem::path& from, const std::string& projectId,
                                               const ProjectSource& into, const std::atomic<bool>* stop = nullptr);
    // A new game holds the clips; their videos are copied into the bundle's embedded clips.
    static PlaylistImportResult importStandalone(const PlaylistFileManifest& manifest,
                                                 const std::filesystem::path& from, const std::string& projectId,
                                                 const ProjectSource& into, const std::atomic<bool>* stop = nullptr);
    // The clips land in the project's games, found by id or by name, reusing clips of the same range.
    static PlaylistImportResult importReference(const PlaylistFileManifest& manifest, const std::string& projectId,
                                                const ProjectSource& into);
    // Stores the items at `positions` (by manifest index); how many were stored. From a bundle
    // folder an item brings its "media/" file when the manifest names it by a bare file name; the
    // copy goes into the project's media folder, and an item whose file cannot come arrives without.
    static int64_t importCustomItems(const std::vector<PlaylistFileManifest::CustomItemInfo>& items,
                                     const std::vector<int64_t>& positions, const std::string& playlistId,
                                     DatabaseManager& database,
                                     const std::optional<std::filesystem::path>& bundleFolder = std::nullopt);
};

} // namespace vantorel
