/*
 * Fills the two hooks through which the timeline and the clip player ask for clips to be added to
 * a playlist. Each hook looks up the active context and its manager when it is called, not at
 * installation, so it follows the window in use then. If something needed is absent, it runs the
 * caller's closing callback at once; otherwise it hands that callback to the modal.
 */
#include "screens/playlists/TimelinePlaylistRoute.h"

#include <QPointer>

#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistAddSummary.h"
#include "screens/clipplayer/ClipPlayerPopup.h"
#include "screens/playlists/AddToPlaylistModal.h"
#include "screens/timeline/TimelineServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The active window's playlist manager and database, or none when no analysis is open.
PlaylistManager* activePlaylistManager() {
    ProjectContext* context = ProjectContext::active();
    return context ? context->services().playlistManager() : nullptr;
}

} // namespace

void installTimelinePlaylistRoute() {
    TimelineServices::shared().addToPlaylist = [](const Clip& clip, const std::string& projectId,
                                                  std::function<void()> finished) {
        ProjectContext* context = ProjectContext::active();
        PlaylistManager* manager = activePlaylistManager();
        // The callback runs even though no modal opens, so a caller waiting for the end is not
        // left hanging.
        if (!context || !manager || projectId.empty()) {
            if (finished) finished();
            return;
        }
        AddToPlaylistModal::Inputs inputs;
        inputs.clips = {clip};
        inputs.projectId = projectId;
        AddToPlaylistModal::present(context->window, context->playlistStore(), *manager, std::move(inputs),
                                    std::move(finished));
    };

    ClipPlayerPopup::addToPlaylist = [](QWidget* host, const std::vector<Clip>& clips, const std::string& projectId,
                                        const std::optional<std::string>& rosterPlayerId,
                                        ClipPlayerPopup::PlaylistAdded added, std::function<void()> closed) {
        ProjectContext* context = ProjectContext::active();
        PlaylistManager* manager = activePlaylistManager();
        // The modal sits over the given host here, so that must exist too; an empty project id is
        // not refused on this path.
        if (!context || !manager || !host) {
            if (closed) closed();
            return;
        }
        AddToPlaylistModal::Inputs inputs;
        inputs.clips = clips;
        inputs.projectId = projectId;
        inputs.rosterPlayerId = rosterPlayerId;
        // Keeps its own copy of `added`, as it runs after this function has returned. It turns the
        // counts into a toast text, a severity and a log entry.
        inputs.onSuccess = [added](const PlaylistAddCounts& counts, const std::string& name) {
            const auto message = PlaylistAddSummary::message(counts, name);
            if (added) added(ToastText::key(message.key, message.arguments), message.severity, message.log);
        };
        AddToPlaylistModal::present(host, context->playlistStore(), *manager, std::move(inputs), std::move(closed));
    };
}

} // namespace vantorel
