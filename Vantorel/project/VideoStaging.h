#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "project/StagedVideo.h"

namespace vantorel {

class DatabaseManager;
struct ProjectBundle;

// The file work of bringing videos into a bundle, synchronous so that it runs on whichever thread
// the caller picks: the import runs staging and discarding on worker threads, recording on the
// main thread.
struct VideoStaging {
    static constexpr const char* kIncomingFolder = "incoming";
    static constexpr const char* kThumbnailSuffix = "_thumb.jpg";
    static constexpr int kThumbnailJpegQuality = 70;

    // Copies or moves `source` to `destination` through "<name>.partial" (copy) or
    // "<name>.moving" (move) beside it. On failure the temporary file goes, unless the source is
    // gone: then it is the only copy of the user's video and stays.
    static std::error_code copyIntoStaging(const std::filesystem::path& source,
                                           const std::filesystem::path& destination,
                                           const std::filesystem::path& folder, const std::string& name,
                                           VideoImportMode mode);

    // The failure of a file the probe cannot read as media (a renamed text file): it is refused
    // before anything is copied or made for it. Sound alone is staged, as a recording's may be.
    static std::error_code notAVideo();
    // What the user is told of such a file, with its name.
    static constexpr const char* kNotAVideoText = "“%@” is not a video that can be played, so it was not added.";
    // What the user is told of a file that was added although no decoder here reads its picture:
    // its name and the codec.
    static constexpr const char* kNoDecoderText =
        "“%@” was added, but its picture cannot be shown: this computer has no decoder for its video codec (%@).";

    // Stages one file into `jobFolder`. With `existing` naming a file of identical content, that
    // file is used where it lies; a different file of the same name is staged under a free name.
    // A file that is not a video fails with notAVideo(); the other measurements never fail the
    // staging; a thumbnail is named only when it was written.
    static std::expected<StagedVideo, std::error_code>
    stageOne(const std::filesystem::path& source, const std::filesystem::path& jobFolder, VideoImportMode mode,
             const std::optional<std::filesystem::path>& existing, const std::filesystem::path& thumbnailsFolder);

    // Writes the upright frame near the start as JPEG; false when no frame could be made or saved.
    static bool writeThumbnail(const std::filesystem::path& video, const std::filesystem::path& destination);

    // Removes what unfinished imports left in the staging root: ".partial" files and the folders
    // that are then empty. Staged files and ".moving" files (a user's only copy) stay.
    static void clearAbandonedStaging(const std::filesystem::path& root, const std::set<std::filesystem::path>& keeping);

    // Puts staged videos back: copies are deleted, moved files return to their source unless
    // something now lies there. `placedAt` names where the caller has already put a video.
    static void discard(const std::vector<StagedVideo>& staged,
                        const std::map<size_t, std::filesystem::path>& placedAt);

    // Moves each staged video to "videos/<game id>-<file name>" (a free variant of the name when
    // another file holds it) and writes its row; each entry is the row's id, or none when the
    // video's move or row failed (its failure text is appended to `failures`). `placed` gets where
    // each video now lies in the bundle (empty when it did not move).
    static std::vector<std::optional<std::string>>
    recordEach(const std::vector<StagedVideo>& staged, const std::string& gameId, const ProjectBundle& bundle,
               DatabaseManager& database, std::optional<int64_t> sequenceOrder, std::vector<std::string>& failures,
               std::vector<std::filesystem::path>* placed = nullptr);

    static void removeEmptyStagingFolders(const std::vector<StagedVideo>& staged);
    // Byte-for-byte equality of two files (sizes first).
    static bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b);
};

} // namespace vantorel
