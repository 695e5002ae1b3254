#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "project/ProjectSource.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

class TaskCancellation;

// Writes a project's playlist as a playlist file. Keeps nothing between calls.
struct PlaylistFileExporter {
    // The reference form: the manifest alone, its clips pointing at the source project's games and
    // times. Reads the project's games and the playlist's override rows from `from`, then replaces
    // the file `to` in one step; its folder must exist. Throws PlaylistFileFailure when the file
    // cannot be written, and then writes nothing.
    static void exportReference(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                const std::map<std::string, int64_t>& momentNumbers,
                                const std::vector<PlaylistCustomItem>& customItems, const std::string& projectId,
                                const ProjectSource& from, const std::filesystem::path& to);

    // A status text and the fraction done, 0 to 1.
    using Progress = std::function<void(const std::string& status, double fraction)>;
    // The standalone form: the folder `to` with every clip's video it can write ("clips/clip_<i>.mov",
    // numbered by position), a copy of each custom item's media ("media/custom_<id>.<ext>", replacing
    // an earlier export's) and "manifest.json", written last. A clip that gets no video is listed
    // without a file and counted; the count is returned. Blocking: run it on a worker; `progress` is
    // called on that thread. Throws the file system's errors, a PlaylistFileFailure for the
    // manifest, and a clip write's error once `cancellation` is cancelled (no manifest is written).
    static int64_t exportStandalone(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                    const std::map<std::string, int64_t>& momentNumbers,
                                    const std::vector<PlaylistCustomItem>& customItems, const std::string& projectId,
                                    const ProjectSource& from, const std::filesystem::path& to,
                                    const Progress& progress, TaskCancellation* cancellation = nullptr);
    // The extracted copy an override names, when it may be read: a relative path inside the bundle,
    // or an absolute one inside the bundle or the application's data folder; and a file is there.
    static std::optional<std::filesystem::path> embeddedCopy(const std::string& storedPath,
                                                             const std::optional<ProjectBundle>& bundle);
};

} // namespace vantorel
