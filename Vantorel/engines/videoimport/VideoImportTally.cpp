/*
 * Sums the done and total counts of one project's jobs. The tally comes into being at the first
 * matching job, so no match gives none, not 0 of 0.
 */
#include "engines/videoimport/VideoImportTally.h"

namespace vantorel {

std::optional<VideoImportTally> VideoImportTally::of(const std::vector<VideoImportJob>& jobs,
                                                     const std::optional<std::string>& projectId) {
    if (!projectId) return std::nullopt;
    std::optional<VideoImportTally> tally;
    for (const auto& job : jobs) {
        if (job.projectId != *projectId) continue;
        if (!tally) tally.emplace();
        tally->done += job.done;
        tally->total += job.total;
    }
    return tally;
}

} // namespace vantorel
