// The presentation's own controls on the screen: the toolbar's Present button and the header's banner.
#include "screens/playlists/PlaylistView.h"

#include <QToolButton>

#include "engines/playlist/PlaylistManager.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/video/VideoOverlayView.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"

namespace vantorel {

PlaylistPresentation::Screen PlaylistView::presentationScreen() {
    PlaylistPresentation::Screen screen;
    screen.refresh = [this] { refresh(); };
    screen.refreshTransport = [this] { refreshTransport(); };
    screen.showRow = [this](int64_t row, bool autoplay) { showRow(row, autoplay); };
    screen.loadClip = [this](int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step) {
        loadClip(clipIndex, autoplay, step);
    };
    screen.loadCustomVideo = [this](const PlaylistCustomItem& item, bool autoplay) { loadCustomVideo(item, autoplay); };
    screen.leaveCustomItem = [this] { leaveCustomItem(); };
    screen.tearDownPlaybackObservers = [this] { tearDownPlaybackObservers(); };
    screen.detachCustomPicture = [this] { customPicture_->setPlayer(nullptr); };
    screen.skip = [this](double seconds) { playlistTransport_->skip(seconds); };
    screen.stepFramesBySeconds = [this](double seconds) { playlistTransport_->stepFramesBySeconds(seconds); };
    return screen;
}

VideoOverlayView PlaylistView::clipOverlay(const PlaylistClipWithMetadata& entry) const {
    return presentation_->clipOverlay(entry);
}

QToolButton* PlaylistView::presentButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("presentPlaylistButton"));
    button->setText(localized("Present"));
    button->setToolTip(localized("Present this playlist item by item on the audience display"));
    connect(button, &QToolButton::clicked, presentation_, &PlaylistPresentation::togglePresentation);
    return button;
}

void PlaylistView::refreshPresentationBanner() {
    const auto& mode = manager_.presentationMode.get();
    presentationBanner_->setVisible(mode.isEnabled && manager_.currentPlaylist->has_value());
    if (!mode.isEnabled) return;
    presentationBanner_->setPosition(presentation_->positionOf(mode.currentClipIndex));
}

} // namespace vantorel
