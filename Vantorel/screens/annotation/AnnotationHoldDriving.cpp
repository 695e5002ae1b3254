/*
 * Attaches the hold runtime to the playback engine while a view is visible and resets it when the
 * view hides. Show events, engine signals and the re-arm key all lead to arm(), which records the
 * angle and game it attached for; engineChanged compares against that record.
 */
#include "screens/annotation/AnnotationHoldDriving.h"

#include <QEvent>
#include <QWidget>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/AnnotationHoldRuntime.h"

namespace vantorel {

AnnotationHoldDriving::AnnotationHoldDriving(AnnotationHoldRuntime& runtime, AnnotationManager& manager,
                                             SyncedVideoPlayerManager& engine, QWidget* view,
                                             std::function<bool()> isEligible)
    : QObject(view), runtime_(&runtime), manager_(&manager), engine_(&engine), view_(view),
      isEligible_(std::move(isEligible)) {
    view->installEventFilter(this);
    connect(&engine, &SyncedVideoPlayerManager::stateChanged, this, &AnnotationHoldDriving::engineChanged);
    connect(&engine, &SyncedVideoPlayerManager::playersChanged, this, &AnnotationHoldDriving::engineChanged);
    // A view that is already visible sends no Show event, so it is attached here.
    if (view->isVisible()) arm();
}

void AnnotationHoldDriving::arm() {
    if (!runtime_ || !manager_ || !engine_) return;
    if (!view_ || !view_->isVisible()) {
        runtime_->reset();
        return;
    }
    // Recorded from the same values that configure receives, so engineChanged can tell a real
    // switch from other state changes.
    armedAngle_ = engine_->activeAngleId();
    armedGame_ = engine_->loadedGameId();
    runtime_->configure(*manager_, AnnotationHoldTransport::overEngine(*engine_), {armedAngle_, armedGame_}, isEligible_);
}

void AnnotationHoldDriving::setRearmKey(bool key) {
    // The value has no meaning of its own: a flip attaches again, and a repeat does nothing.
    if (key == rearmKey_) return;
    rearmKey_ = key;
    arm();
}

void AnnotationHoldDriving::engineChanged() {
    if (!engine_ || !view_ || !view_->isVisible()) return;
    if (engine_->activeAngleId() != armedAngle_ || engine_->loadedGameId() != armedGame_) arm();
}

bool AnnotationHoldDriving::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Show) arm();
        if (event->type() == QEvent::Hide && runtime_) runtime_->reset();
    }
    // The filter only observes; the view still gets its events.
    return QObject::eventFilter(watched, event);
}

} // namespace vantorel
