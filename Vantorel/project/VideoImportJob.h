#pragma once

#include <string>

namespace vantorel {

// A running video import shown as progress; kept by the video importer in ProjectManager.
struct VideoImportJob {
    std::string id;
    std::string projectId;
    int total = 0;
    std::string folder;
    int done = 0;
    bool operator==(const VideoImportJob&) const = default;
};

} // namespace vantorel
