#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "project/ProjectSource.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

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
};

} // namespace vantorel
