#include "screens/playlists/TimelinePlaylistRoute.h"

#include <QPointer>

#include "database/DatabaseManager.h"
#include "diagnostics/DiagnosticLog.h"
#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistAddSummary.h"
#include "project/ProjectContext.h"
#include "screens/playlists/PlaylistSelectorSheet.h"
#include "screens/timeline/TimelineServices.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

void addAndSumUp(const QPointer<PlaylistManager>& manager, const std::vector<Moment>& moments,
                 const Playlist& playlist, const std::string& projectId, bool duplicateConfirmed) {
    PlaylistAddCounts counts;
    if (manager) {
        for (const auto& [moment, result] : manager->addMomentEntries(moments, playlist.id, projectId, duplicateConfirmed))
            counts += result.value_or(PlaylistAddCounts{0, 0, 1});
    } else {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "Add to playlist: no window playlist manager");
        counts.failed = static_cast<int64_t>(moments.size());
    }
    const auto message = PlaylistAddSummary::message(counts, playlist.name);
    if (message.severity != DiagnosticSeverity::debug)
        DiagnosticLog::log(message.severity, DiagnosticSubsystem::playlist, message.log);
    postGlobalToast(ToastText::key(message.key, message.arguments), message.severity);
}

} // namespace

void installTimelinePlaylistRoute() {
    TimelineServices::shared().addToPlaylist = [](const Clip& clip, const std::string& projectId,
                                                  std::function<void()> finished) {
        const auto done = [finished] {
            if (finished) finished();
        };
        ProjectContext* context = ProjectContext::active();
        const auto moment = context && !projectId.empty() ? context->database().getMoment(clip.id) : std::nullopt;
        if (!moment) {
            done();
            return;
        }
        QPointer<PlaylistManager> manager(context->services().playlistManager());
        PlaylistSelectorRequest request;
        request.id = newUuidString();
        request.projectId = projectId;
        request.moments = {*moment};
        request.playlists = context->database().getPlaylists(projectId);
        if (manager) {
            if (!request.playlists.empty()) manager->playlists = request.playlists;
            request.alreadyAdded = manager->playlistIdsAlreadyHolding(request.moments, request.playlists);
        }
        auto* sheet = new PlaylistSelectorSheet(manager, request, context->window);
        QPointer<PlaylistSelectorSheet> guard(sheet);
        const auto close = [guard, done] {
            if (guard) {
                guard->dismiss();
                guard->deleteLater();
            }
            done();
        };
        sheet->onSelect = [manager, request, close](const Playlist& playlist) {
            addAndSumUp(manager, request.moments, playlist, request.projectId,
                        request.alreadyAdded.contains(playlist.id));
            close();
        };
        sheet->onCancel = close;
        sheet->open();
    };
}

} // namespace vantorel
