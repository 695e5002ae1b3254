#pragma once

#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "playlist/PlaylistFileManifest.h"
#include "records/OverlayConfig.h"

namespace vantorel {

class AnnotationCanvas;
class AnnotationToolbarPanel;
class DrawingLayerPlacement;
class LaserPointerOverlayView;
class MagnifierFrameSampler;
class MediaPlayer;
class PlaybookClipOverlay;
class PlaybookContent;
class PlaybookVideoPlayerView;

// The playbook stage's picture, bottom to top: the video, the clip's overlay bar, the laser shared
// with the audience, the drawing canvas with its hold pill and, in drawing mode, the toolbar on the
// trailing side. Follows the window's content; every action goes back to it.
class PlaybookStagePicture final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kToolbarInset = 12;

    explicit PlaybookStagePicture(PlaybookContent& content, QWidget* parent = nullptr);

    // The stage's player, or none while nothing is shown.
    void setPlayer(MediaPlayer* player);
    // Brings the layers in step with the content: surface, input, laser, toolbar, overlay bar.
    void refresh();

    PlaybookVideoPlayerView* video() const { return video_; }
    AnnotationCanvas* canvas() const { return canvas_; }
    LaserPointerOverlayView* laser() const { return laser_; }
    AnnotationToolbarPanel* toolbar() const { return toolbar_; }
    PlaybookClipOverlay* clipOverlay() const { return clipOverlay_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeToolbar();
    void refreshClipOverlay();

    PlaybookContent& content_;
    PlaybookVideoPlayerView* video_ = nullptr;
    QWidget* overlayHost_ = nullptr;
    PlaybookClipOverlay* clipOverlay_ = nullptr;
    std::optional<std::pair<PlaylistFileManifest::ClipInfo, OverlayConfig>> overlayShown_;
    LaserPointerOverlayView* laser_ = nullptr;
    DrawingLayerPlacement* drawingLayer_ = nullptr;
    AnnotationCanvas* canvas_ = nullptr;
    MagnifierFrameSampler* sampler_ = nullptr;
    AnnotationToolbarPanel* toolbar_ = nullptr;
};

} // namespace vantorel
