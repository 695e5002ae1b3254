/*
 * Adds a batch of moments to a playlist and turns the outcome into one message. The per-moment
 * counts are summed, or all moments are counted as failed without a manager, and both ways end in
 * the same summary.
 */
#include "engines/playlist/MomentBatchAdd.h"

#include "log/DiagnosticLog.h"
#include "engines/playlist/PlaylistManager.h"

namespace vantorel {

PlaylistAddSummary::Message addMomentBatch(PlaylistManager* manager, const std::vector<Moment>& moments,
                                           const Playlist& playlist, const std::string& projectId,
                                           bool duplicateConfirmed) {
    PlaylistAddCounts counts;
    if (manager) {
        // A moment that could not become a clip counts as failed.
        for (const auto& [moment, result] : manager->addMomentEntries(moments, playlist.id, projectId, duplicateConfirmed))
            counts += result.value_or(PlaylistAddCounts{0, 0, 1});
    } else {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "Add to playlist: no window playlist manager");
        // Three moments without a manager give a failed count of 3, so the user still gets a
        // message.
        counts.failed = static_cast<int64_t>(moments.size());
    }
    auto message = PlaylistAddSummary::message(counts, playlist.name);
    // A summary of debug severity is returned to the caller but not logged.
    if (message.severity != DiagnosticSeverity::debug)
        DiagnosticLog::log(message.severity, DiagnosticSubsystem::playlist, message.log);
    return message;
}

} // namespace vantorel
