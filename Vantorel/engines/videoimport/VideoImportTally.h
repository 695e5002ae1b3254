#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/VideoImportJob.h"

namespace vantorel {

// Files arrived and files in all running video imports of one analysis.
struct VideoImportTally {
    int done = 0;
    int total = 0;
    bool operator==(const VideoImportTally&) const = default;

    // None when the analysis has no running import, or when no analysis is given.
    static std::optional<VideoImportTally> of(const std::vector<VideoImportJob>& jobs,
                                              const std::optional<std::string>& projectId);
};

} // namespace vantorel
