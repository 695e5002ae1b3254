// The stage's drawing in place: the annotate toggle on the clip's card, the canvas taking the
// pointer, the drawing toolbar over the picture and the way to the full Annotation screen.
#include "screens/playlists/PlaylistStage.h"

#include <cmath>

#include <QEvent>
#include <QTimer>

#include "engines/annotation/AnnotationClipFocus.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Gap between a drawing toolbar and the right edge of its picture, in Qt's widget pixels; the
// clip's toolbar and the imported video's both use it.
constexpr int kDrawingToolbarInset = 12;

} // namespace

// The toolbar and the toggle fetch the staged clip at the moment of the click, so they need no
// rebuilding when another clip is staged, and do nothing without one.
void PlaylistStage::buildDrawingControls() {
    QPointer<PlaylistStage> self(this);
    drawingToolbar_ = new AnnotationToolbarPanel(
        windowAnnotationManager(context_), DrawingHost::playlist, AnnotationToolbarPanel::Density::compact,
        [self] {
            if (self) self->stopAnnotating();
        },
        [self] {
            if (!self) return;
            if (const PlaylistClipWithMetadata* clip = self->stagedClip()) self->openFullAnnotationSuite(*clip);
        },
        pictureHost_);
    drawingToolbar_->hide();
    pictureHost_->installEventFilter(this);
    annotateToggle_ = new AnnotateToggleButton(clipCard_);
    connect(annotateToggle_, &QAbstractButton::clicked, this, [this] {
        if (const PlaylistClipWithMetadata* clip = stagedClip()) toggleClipAnnotation(*clip);
    });
    clipCard_->addTrailing(annotateToggle_);
}

void PlaylistStage::toggleClipAnnotation(const PlaylistClipWithMetadata& clip) {
    if (annotatingClip_) return stopAnnotating();
    // Drawing starts on the clip's first frame, held still.
    auto& players = context_.playerManager();
    // The player takes seconds, so a clip starting at 4500 ms is sought at 4.5.
    players.seek(static_cast<double>(clip.effectiveStartMs()) / 1000.0, true);
    players.pause();
    startAnnotating();
}

void PlaylistStage::startAnnotating() {
    AnnotationManager& drawings = windowAnnotationManager(context_);
    // The select tool would leave the user with nothing to draw with, so the arrow takes its
    // place; another tool chosen earlier is kept.
    if (drawings.currentTool() == AnnotationToolType::select) drawings.setCurrentTool(AnnotationToolType::arrow);
    setAnnotatingClip(true);
}

// Saves what is pending, then drops the selection and half-placed clicks, but leaves drawing mode
// on. It acts only while the mode is on, so stopAnnotating must call it before clearing the flag.
void PlaylistStage::endDrawingEdits() {
    if (!annotatingClip_) return;
    AnnotationManager& drawings = windowAnnotationManager(context_);
    drawings.flushPendingSaves();
    drawings.setSelectedAnnotationId(std::nullopt);
    drawings.cancelPendingClicks(DrawingHost::playlist);
}

void PlaylistStage::stopAnnotating() {
    if (!annotatingClip_) return;
    endDrawingEdits();
    AnnotationManager& drawings = windowAnnotationManager(context_);
    if (drawings.toolLocked) {
        // The lock is a plain field and writing it announces nothing, hence the signal sent by
        // hand although the tool stays the same.
        drawings.toolLocked = false;
        emit drawings.toolChanged(drawings.currentTool()); // the toolbars show the lock let go
    }
    setAnnotatingClip(false);
}

void PlaylistStage::openFullAnnotationSuite(const PlaylistClipWithMetadata& clip) {
    // Read before drawing stops: the entry is the stage's and may change with it.
    const std::optional<AnnotationClipFocus> focus = manager_.annotationFocus(clip);
    // Pending strokes are saved before the Annotation screen reads the drawings.
    stopAnnotating();
    QPointer<NavigationState> navigation(&navigation_);
    // A zero timer lets the toolbar's click handler return before the screen changes. With the
    // stage as its context, the timer is dropped if the stage is destroyed first.
    QTimer::singleShot(0, this, [navigation, focus] {
        if (navigation) navigation->navigate(AppScreen::annotation, focus);
    });
}

void PlaylistStage::seekFromCanvas(double ms) {
    // Rejects NaN and infinity before llround, which has no defined result for them; 1250.4 then
    // becomes 1250 and is sought as 1.25 s.
    if (!std::isfinite(ms)) return;
    context_.playerManager().seek(static_cast<double>(std::llround(ms)) / 1000.0, true);
}

// Returns false when drawing is off, without asking the manager.
bool PlaylistStage::finishPendingDrawing(bool confirm) {
    if (!annotatingClip_) return false;
    return windowAnnotationManager(context_).finishPendingClicks(confirm, DrawingHost::playlist);
}

// The flag is set first because the refresh reads it, and the callback comes last so that it finds
// the controls up to date. Setting the same value again does neither.
void PlaylistStage::setAnnotatingClip(bool annotating) {
    if (annotating == annotatingClip_) return;
    annotatingClip_ = annotating;
    refreshDrawingMode();
    if (onAnnotatingChanged) onAnnotatingChanged();
}

void PlaylistStage::refreshDrawingMode() {
    // Out of drawing the layer lets the pointer through to the laser beneath.
    drawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, !annotatingClip_);
    drawingCanvas_->setInteractive(annotatingClip_);
    clipLaser_->setVideoPaused(playersPaused_ && !annotatingClip_);
    annotateToggle_->setAnnotating(annotatingClip_);
    drawingToolbar_->setVisible(annotatingClip_);
    if (annotatingClip_) {
        drawingToolbar_->raise();
        placeDrawingToolbar();
    }
    // Clips and imported videos share the one flag, so the imported video's controls have to
    // follow each change as well.
    refreshCustomVideo();
}

void PlaylistStage::placeDrawingToolbar() { placeToolbarOnTrailingEdge(drawingToolbar_, pictureHost_); }

void PlaylistStage::placeToolbarOnTrailingEdge(QWidget* toolbar, QWidget* picture) {
    if (!toolbar || !toolbar->isVisible()) return;
    // Centred top to bottom.
    const QSize area = picture->size();
    // An 800 by 450 picture and a 60 by 300 toolbar give x = 800 - 60 - 12 = 728 and y = 75. A
    // hint 600 high is cut to 450, which puts y at 0 and not above the picture.
    const QSize size = toolbar->sizeHint().boundedTo(area);
    toolbar->setGeometry(area.width() - size.width() - kDrawingToolbarInset, (area.height() - size.height()) / 2,
                         size.width(), size.height());
}

} // namespace vantorel
