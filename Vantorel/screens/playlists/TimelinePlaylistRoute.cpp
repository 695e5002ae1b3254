#include "screens/playlists/TimelinePlaylistRoute.h"

#include <QPointer>

#include "database/DatabaseManager.h"
#include "engines/playlist/MomentBatchAdd.h"
#include "engines/playlist/PlaylistManager.h"
#include "window/ProjectContext.h"
#include "screens/playlists/PlaylistSelectorSheet.h"
#include "screens/timeline/TimelineServices.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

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
            const auto message = addMomentBatch(manager, request.moments, playlist, request.projectId,
                                                request.alreadyAdded.contains(playlist.id));
            postGlobalToast(ToastText::key(message.key, message.arguments), message.severity);
            close();
        };
        sheet->onCancel = close;
        sheet->open();
    };
}

} // namespace vantorel
