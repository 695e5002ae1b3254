// What the presentation asks of the screen.
#include "screens/playlists/PlaylistView.h"

namespace vantorel {

// Gives the presentation a set of callbacks into this screen and its parts. They capture this
// directly, without a guarded pointer, so the view must outlive the returned object and its
// copies.
PlaylistPresentation::Screen PlaylistView::presentationScreen() {
    PlaylistPresentation::Screen screen;
    screen.refresh = [this] { refresh(); };
    screen.refreshTransport = [this] { refreshTransport(); };
    // Goes straight to the stage and not through the view's own showRow, which the row widgets
    // use.
    screen.showRow = [this](int64_t row, bool autoplay) { stage_->stageRow(row, autoplay); };
    screen.loadClip = [this](int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step) {
        loadClip(clipIndex, autoplay, step);
    };
    screen.loadCustomVideo = [this](const PlaylistCustomItem& item, bool autoplay) { loadCustomVideo(item, autoplay); };
    screen.leaveCustomItem = [this] { leaveCustomItem(); };
    screen.tearDownPlaybackObservers = [this] { tearDownPlaybackObservers(); };
    screen.detachCustomPicture = [this] { stage_->detachCustomPicture(); };
    screen.skip = [this](double seconds) { playlistTransport_->skip(seconds); };
    screen.stepFramesBySeconds = [this](double seconds) { playlistTransport_->stepFramesBySeconds(seconds); };
    screen.endDrawingEdits = [this] { stage_->endDrawingEdits(); };
    // Custom videos have no toggle of their own here: the call ends in the transport's general
    // play/pause.
    screen.toggleCustomVideoPlayback = [this] { playlistTransport_->togglePlayPause(); };
    return screen;
}

} // namespace vantorel
