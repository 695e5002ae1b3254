/*
 * Stacks the stage's layers in one grid cell and keeps them in step with the content object. The
 * constructor builds the layers once, `setPlayer` hands one player to the four that follow
 * playback, and `refresh` reads the content's state again and pushes it into them. Actions travel
 * the other way, through callbacks that hold a guarded pointer to the content. The clip overlay is
 * rebuilt when its data changes, and the toolbar floats outside the grid, so it is placed by hand.
 */
#include "screens/playbook/PlaybookStagePicture.h"

#include <QGridLayout>

#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookVideoPlayerView.h"
#include "state/AnnotationHoldRuntime.h"

namespace vantorel {

PlaybookStagePicture::PlaybookStagePicture(PlaybookContent& content, QWidget* parent)
    : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("playbookStagePicture"));
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    // Later children lie above earlier ones.
    video_ = new PlaybookVideoPlayerView(nullptr, this);
    layers->addWidget(video_, 0, 0);
    overlayHost_ = new QWidget(this);
    overlayHost_->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QGridLayout(overlayHost_))->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(overlayHost_, 0, 0);
    laser_ = new LaserPointerOverlayView(this);
    laser_->setObjectName(QStringLiteral("playbookLaser"));
    laser_->setSharedState(&content_.laserState());
    laser_->setYieldsToTheScreen(false);
    layers->addWidget(laser_, 0, 0);
    drawingLayer_ = new DrawingLayerPlacement(this);
    canvas_ = new AnnotationCanvas(content_.manager().annotationManager(), DrawingHost::playbook);
    canvas_->setObjectName(QStringLiteral("playbookCanvas"));
    canvas_->setInteractive(false);
    canvas_->setHold(&content_.holdRuntime());
    // The callbacks below can outlive the content. The guarded pointer turns null when the content
    // is destroyed, so a late call does nothing.
    QPointer<PlaybookContent> owner(&content_);
    canvas_->onSeekToTimeMs = [owner](double ms) {
        if (owner) owner->seekStageToMs(ms);
    };
    sampler_ = new MagnifierFrameSampler(this);
    canvas_->setMagnifierSampler(sampler_);
    drawingLayer_->setContent(canvas_);
    layers->addWidget(drawingLayer_, 0, 0);
    auto* pillHost = new QWidget(this);
    // The pill's host covers the whole drawing layer. With this attribute it and its children get
    // no mouse events, so strokes still reach the canvas below.
    pillHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    new AnnotationHoldPill(content_.holdRuntime(), nullptr, pillHost);
    layers->addWidget(pillHost, 0, 0);
    // The toolbar is a child but not in the grid, which would stretch it over the picture.
    // `placeToolbar` sets its geometry instead.
    toolbar_ = new AnnotationToolbarPanel(content_.manager().annotationManager(), DrawingHost::playbook,
                                          AnnotationToolbarPanel::Density::compact,
                                          [owner] {
                                              if (owner) owner->endAnnotating();
                                          },
                                          {}, this);
    toolbar_->setObjectName(QStringLiteral("playbookDrawingToolbar"));
    toolbar_->hide();
    // Edit ▸ Undo takes back drawings while drawing mode is on.
    placeAnnotationUndoPublisher(content_.manager().annotationManager(), DrawingHost::playbook,
                                 [owner] { return owner && owner->isAnnotating(); }, this);
    // Must come last, since `refresh` uses the canvas, drawing layer, laser and toolbar without
    // null checks.
    refresh();
}

void PlaybookStagePicture::setPlayer(MediaPlayer* player) {
    video_->setPlayer(player);
    laser_->setPlayer(player);
    drawingLayer_->setPlayer(player);
    sampler_->attach(player);
}

void PlaybookStagePicture::refresh() {
    const bool annotating = content_.isAnnotating();
    const auto surface = content_.drawingSurface();
    if (canvas_->surface() != surface) canvas_->setSurface(surface);
    // Out of drawing mode the layer lets the pointer through to the laser beneath.
    const bool takesInput = content_.canvasTakesInput();
    drawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, !takesInput);
    canvas_->setInteractive(takesInput);
    // Drawing mode has the canvas take the pointer; the laser waits for a paused picture.
    laser_->setVideoPaused(!content_.stage().isPlaying() && !annotating);
    // `isVisible` is also false while a parent is hidden, so in drawing mode this branch runs
    // again on each refresh until the toolbar is really on screen.
    if (toolbar_->isVisible() != annotating) {
        toolbar_->setVisible(annotating);
        if (annotating) {
            toolbar_->raise();
            // Comes after `setVisible`, because `placeToolbar` returns early for a hidden toolbar.
            placeToolbar();
        }
    }
    refreshClipOverlay();
}

void PlaybookStagePicture::refreshClipOverlay() {
    // Only for a clip, and only while the overlay configuration shows something.
    std::optional<std::pair<PlaylistFileManifest::ClipInfo, OverlayConfig>> wanted;
    const OverlayConfig& config = content_.manager().currentOverlayConfig.get();
    const auto row = content_.selectedClipRow();
    const auto& clips = content_.manager().currentClips.get();
    if (!config.fields.empty() && !content_.selectedCustomItemKey() && row && *row < static_cast<int64_t>(clips.size()))
        wanted = std::pair(clips[static_cast<size_t>(*row)], config);
    // Clip and configuration are compared by value, so an edit to either rebuilds the overlay even
    // on the same row, while an unchanged refresh keeps the widget.
    if (wanted == overlayShown_) return;
    overlayShown_ = wanted;
    delete clipOverlay_;
    // Cleared before the early return below, so that `clipOverlay()` does not hand out the deleted
    // widget.
    clipOverlay_ = nullptr;
    if (!wanted) return;
    clipOverlay_ = new PlaybookClipOverlay(wanted->first, wanted->second, overlayHost_);
    overlayHost_->layout()->addWidget(clipOverlay_);
}

void PlaybookStagePicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeToolbar();
}

void PlaybookStagePicture::placeToolbar() {
    if (!toolbar_->isVisible()) return;
    // Bounded by the stage, so a small window shrinks the toolbar. On an 800 by 600 stage, a hint
    // of 60 by 400 puts it at x = 800 - 60 - 12 = 728 and y = 100.
    const QSize size = toolbar_->sizeHint().boundedTo(this->size());
    toolbar_->setGeometry(width() - size.width() - kToolbarInset, (height() - size.height()) / 2, size.width(),
                          size.height());
}

} // namespace vantorel
