/*
 * Lets the user pick a playlist for a set of moments, with one sheet open at a time. A request
 * from the main window opens the sheet directly. One from a popped-out panel is first written to
 * the bridge, whose shown flag then brings showPanelPlaylistSelector to build the sheet over that
 * panel. On both routes a choice ends in the controller's addMomentsToPlaylistBatch, and choosing
 * or cancelling closes the sheet.
 */
#include "screens/playback/PlaybackView.h"

#include <QApplication>

#include "state/FloatingPanelBridge.h"
#include "screens/playlists/PlaylistSelectorSheet.h"

namespace vantorel {

namespace {

// Deletion is deferred because the sheet's own onSelect and onCancel lead here; deleting at once
// would destroy the callback while it runs. A null sheet is accepted, so callers need not check.
void closeSheet(PlaylistSelectorSheet* sheet) {
    if (!sheet) return;
    sheet->dismiss();
    sheet->deleteLater();
}

} // namespace

PlaylistSelectorSheet* PlaybackView::playlistSheet() const {
    return qobject_cast<PlaylistSelectorSheet*>(playlistSheet_.data());
}

void PlaybackView::offerPlaylistSelector(const std::vector<Moment>& moments) {
    // A popped-out panel asks from its own window; the sheet then shows over that panel.
    QWidget* active = QApplication::activeWindow();
    if (active && (active == momentsWindow_ || active == eventLogWindow_)) {
        offerPlaylistSelectorInPanel(moments);
        return;
    }
    if (auto request = controller_->makePlaylistSelectorRequest(moments)) showPlaylistRequest(*request);
}

void PlaybackView::showPlaylistRequest(const PlaylistSelectorRequest& request) {
    closeSheet(playlistSheet());
    auto* sheet = new PlaylistSelectorSheet(controller_->playlistManager(), request, window());
    playlistSheet_ = sheet;
    QPointer<PlaybackController> c(controller_.get());
    QPointer<PlaylistSelectorSheet> guard(sheet);
    // The request is captured by value, since the caller's reference ends with this call. The
    // controller and sheet are held weakly because either may be gone when the choice comes.
    sheet->onSelect = [c, guard, request](const Playlist& playlist) {
        if (c) c->addMomentsToPlaylistBatch(request.moments, playlist, request.alreadyAdded.contains(playlist.id));
        closeSheet(guard);
    };
    sheet->onCancel = [guard] { closeSheet(guard); };
    sheet->open();
}

void PlaybackView::offerPlaylistSelectorInPanel(const std::vector<Moment>& moments) {
    const auto request = controller_->makePlaylistSelectorRequest(moments);
    if (!request) return;
    FloatingPanelBridge& b = *bridge_;
    b.currentProjectId = request->projectId;
    b.availablePlaylists = request->playlists;
    b.momentsToAddToPlaylist = moments;
    b.alreadyAddedToPlaylistIds = request->alreadyAdded;
    QPointer<PlaybackController> c(controller_.get());
    const auto reset = [&b] {
        // Lowering the flag comes first and closes the sheet through
        // showPanelPlaylistSelector(false); the lists are emptied after that.
        b.setShowPlaylistSelector(false);
        b.momentsToAddToPlaylist.clear();
        b.alreadyAddedToPlaylistIds.clear();
    };
    // Moments and known ids are captured as copies, so the handler does not depend on the bridge's
    // lists, which reset empties.
    b.onPlaylistSelected = [c, &b, moments, alreadyAdded = request->alreadyAdded, reset](const Playlist& playlist) {
        if (c) c->addMomentsToPlaylistBatch(moments, playlist, alreadyAdded.contains(playlist.id));
        reset();
    };
    b.onPlaylistCancelled = reset;
    // Raised last: the sheet is built from the bridge fields and answers through the two callbacks
    // set above.
    b.setShowPlaylistSelector(true);
}

// The popped-out panels' sheet, shown over the panel window that is active while the bridge asks.
void PlaybackView::showPanelPlaylistSelector(bool shown) {
    if (!shown) {
        closeSheet(playlistSheet());
        return;
    }
    FloatingPanelBridge& b = *bridge_;
    PlaylistSelectorRequest request;
    request.projectId = b.currentProjectId;
    request.moments = b.momentsToAddToPlaylist;
    request.playlists = b.availablePlaylists;
    request.alreadyAdded = b.alreadyAddedToPlaylistIds;
    closeSheet(playlistSheet());
    // If no window of the application is active, the sheet falls back to the main window.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : window();
    auto* sheet = new PlaylistSelectorSheet(controller_->playlistManager(), request, over);
    playlistSheet_ = sheet;
    sheet->onSelect = [&b](const Playlist& playlist) { FloatingPanelBridge::call(b.onPlaylistSelected, playlist); };
    sheet->onCancel = [&b] { FloatingPanelBridge::call(b.onPlaylistCancelled); };
    sheet->open();
}

} // namespace vantorel
