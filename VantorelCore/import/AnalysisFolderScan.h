#pragma once

#include <filesystem>
#include <vector>

namespace vantorel {

// Which entries of an import folder (and its sub-folders one level down) are the game's videos
// and which are data files, by name alone.
namespace AnalysisFolderScan {

struct Layout {
    std::vector<std::filesystem::path> videos;    // in clip order
    std::vector<std::filesystem::path> dataFiles; // most preferred first
    bool operator==(const Layout&) const = default;
    // More than one video: one clip per video, laid end to end.
    bool isPerClip() const { return videos.size() > 1; }
};

// Never fails: a folder that cannot be listed gives an empty layout.
Layout scan(const std::filesystem::path& folder);
// `root`: the folder's entries; `sub`: those one level down; each in name order.
Layout plan(const std::vector<std::filesystem::path>& root, const std::vector<std::filesystem::path>& sub);

} // namespace AnalysisFolderScan
} // namespace vantorel
