/*
 * Prepares the "add to playlist" choice for a set of moments and later carries out the add for the
 * playlist that was picked. The request is built from the playlist store, while the add goes
 * through the playlist manager and its outcome is shown as a toast. Both steps ask env_ for the
 * current project anew, and both do nothing when there is none.
 */
#include "screens/playback/PlaybackController.h"

#include "log/DiagnosticLog.h"
#include "engines/playlist/MomentBatchAdd.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "screens/playlists/PlaylistSelectorRequest.h"
#include "support/Uuid.h"
#include "ui/ToastManager.h"

namespace vantorel {

PlaylistManager* PlaybackController::playlistManager() const {
    return env_.playlistManager ? env_.playlistManager() : nullptr;
}

std::optional<PlaylistSelectorRequest>
PlaybackController::makePlaylistSelectorRequest(const std::vector<Moment>& moments) {
    const auto projectId = env_.currentProjectId ? env_.currentProjectId() : std::nullopt;
    const PlaylistStore store = playlistStore();
    // A project with no playlists still gets a request, with an empty list; only a missing project
    // or store gives none.
    if (!projectId || !store) return std::nullopt;
    auto playlists = store.getPlaylists(*projectId);
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::playlist,
                       "add to playlist: " + std::to_string(playlists.size()) + " offered, bound=" +
                           (store.boundPath() ? "true" : "false"));
    PlaylistManager* manager = playlistManager();
    // An empty read leaves the manager's own list as it was.
    if (manager && !playlists.empty()) manager->playlists = playlists;
    PlaylistSelectorRequest request;
    request.id = newUuidString();
    request.projectId = *projectId;
    request.moments = moments;
    // Must come before the move below, which empties the local list.
    if (manager) request.alreadyAdded = manager->playlistIdsAlreadyHolding(moments, playlists);
    request.playlists = std::move(playlists);
    return request;
}

void PlaybackController::addMomentsToPlaylistBatch(const std::vector<Moment>& moments, const Playlist& playlist,
                                                   bool duplicateConfirmed) {
    const auto projectId = env_.currentProjectId ? env_.currentProjectId() : std::nullopt;
    if (!projectId) return;
    const auto message = addMomentBatch(playlistManager(), moments, playlist, *projectId, duplicateConfirmed);
    const ToastStyle style = ToastStyle::of(message.severity);
    emit session().toastRequested(ToastText::key(message.key, message.arguments), QString::fromLatin1(style.icon),
                                  QString::fromLatin1(style.tint));
}

} // namespace vantorel
