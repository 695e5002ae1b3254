/*
 * Turns mouse input over a video picture into drag and tap callbacks, with positions relative to
 * the picture. A press starts drawing at once or, when the view yields to the screen, waits for
 * enough movement or is handed to a zoomed-in widget below. press_ and pressMoved_ carry that
 * decision through to the release, while movingPicture_ marks a gesture that belongs to the widget
 * below and isDragging_ one that draws. Starting a stroke hides the cursor and ending it restores
 * it, so release, disabling and hiding all go through endDrawing.
 */
#include "screens/laser/DragTrackingView.h"

#include <cmath>

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>

#include "platform/media/MediaPlayer.h"
#include "records/VideoGeometry.h"

namespace vantorel {

QRectF laserPictureRect(QSize videoSize, const QRectF& bounds) {
    const VideoRect r = videoFitRect({double(videoSize.width()), double(videoSize.height())},
                                     {bounds.x(), bounds.y(), bounds.width(), bounds.height()});
    return {r.x, r.y, r.width, r.height};
}

// With the picture at (0, 75) and 800 by 450 in size, the view point (400, 300) gives (0.5, 0.5),
// and (400, 30), above the picture, gives y = -0.1. The area checks keep the divisions away from
// zero.
std::optional<QPointF> laserNormalizedPoint(QPointF viewPoint, QSize videoSize, const QRectF& bounds) {
    if (bounds.width() <= 0 || bounds.height() <= 0) return std::nullopt;
    const QRectF v = laserPictureRect(videoSize, bounds);
    if (v.width() <= 0 || v.height() <= 0) return std::nullopt;
    return QPointF((viewPoint.x() - v.left()) / v.width(), (viewPoint.y() - v.top()) / v.height());
}

DragTrackingView::DragTrackingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dragTrackingView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // player_ is read at each call, so a player set later, or one already destroyed, needs no new
    // function here.
    videoSize = [this] { return player_ ? player_->displaySize() : QSize(); };
}

DragTrackingView::~DragTrackingView() { showCursor(); }

void DragTrackingView::setPlayer(MediaPlayer* player) { player_ = player; }

void DragTrackingView::setTrackingEnabled(bool enabled) {
    const bool was = isEnabled_;
    isEnabled_ = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    // A drag cut short by playback still ends its stroke, once.
    if (was && !enabled && isDragging_) endDrawing();
}

std::optional<QPointF> DragTrackingView::normalized(QPointF at) const {
    return laserNormalizedPoint(at, videoSize ? videoSize() : QSize(), QRectF(rect()));
}

// Qt stacks override cursors for the whole application. cursorHidden_ pairs one push with one pop;
// a second push would leave the pointer blank after the drag.
void DragTrackingView::hideCursor() {
    if (cursorHidden_) return;
    cursorHidden_ = true;
    QApplication::setOverrideCursor(Qt::BlankCursor);
}

void DragTrackingView::showCursor() {
    if (!cursorHidden_) return;
    cursorHidden_ = false;
    QApplication::restoreOverrideCursor();
}

void DragTrackingView::startDrawing(QPointF at) {
    isDragging_ = true;
    hideCursor();
    if (const auto p = normalized(at); p && onDragStart) onDragStart(*p);
}

void DragTrackingView::endDrawing() {
    // Cleared before the callback, so an onDragEnd that disables or hides this view does not end
    // the stroke a second time.
    isDragging_ = false;
    showCursor();
    if (onDragEnd) onDragEnd();
}

QWidget* DragTrackingView::viewUnderneath(QPointF at) const {
    QWidget* top = window();
    if (!top) return nullptr;
    const QPoint inTop = mapTo(top, at.toPoint());
    // Looked for with this view out of the way; the frontmost widget below it answers.
    auto* self = const_cast<DragTrackingView*>(this);
    const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    self->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* found = top->childAt(inTop);
    self->setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    while (found && qobject_cast<DragTrackingView*>(found)) found = found->parentWidget();
    return found;
}

void DragTrackingView::forward(QWidget* to, QEvent* event, QPointF at) {
    if (!to) return;
    const QPointF local = to->mapFrom(this, at.toPoint());
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
        // The receiver expects positions in its own coordinates, so it gets a copy. The
        // constructor takes no timestamp, which is why that is set separately.
        QMouseEvent copy(mouse->type(), local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                         mouse->modifiers());
        copy.setTimestamp(mouse->timestamp());
        QApplication::sendEvent(to, &copy);
        return;
    }
    QApplication::sendEvent(to, event);
}

void DragTrackingView::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled_) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    press_ = std::pair{at, static_cast<qint64>(event->timestamp())};
    pressMoved_ = false;
    if (!yieldsToTheScreen_) {
        startDrawing(at);
        return;
    }
    // The widget hit may be a child of the zoomable one, so its parents are searched too. The
    // nearest one with a zoomScale decides: above 1 it takes the gesture, otherwise the press
    // stays pending here.
    for (QWidget* w = viewUnderneath(at); w; w = w->parentWidget()) {
        const QVariant zoom = w->property("zoomScale");
        if (!zoom.isValid()) continue;
        if (zoom.toDouble() > 1) {
            movingPicture_ = w;
            forward(w, event, at);
        }
        break;
    }
}

void DragTrackingView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The flag stays set once raised, so returning to the start does not turn a drag back into a
    // tap. A move by (2, 2) is about 2.8 points and still counts as still; (3, 1) is about 3.2 and
    // does not.
    if (press_ && std::hypot(at.x() - press_->first.x(), at.y() - press_->first.y()) > kDragThreshold) pressMoved_ = true;
    if (movingPicture_) return forward(movingPicture_, event, at);
    if (!isEnabled_) return QWidget::mouseMoveEvent(event);
    if (isDragging_) {
        if (const auto p = normalized(at); p && onDragMoved) onDragMoved(*p);
    } else if (press_ && pressMoved_) {
        startDrawing(at);
    }
}

void DragTrackingView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (movingPicture_) {
        const bool moved = pressMoved_;
        // The gesture is taken out of the members before the release is sent, so whatever the
        // receiver triggers finds this view idle.
        QPointer<QWidget> picture = std::exchange(movingPicture_, nullptr);
        press_.reset();
        forward(picture, event, at);
        if (!moved && onTap) onTap();
        return;
    }
    if (!isEnabled_) return QWidget::mouseReleaseEvent(event);
    if (isDragging_) {
        // Drawing began with the press here, so a quick click both draws a dot and counts as a
        // tap. With an interval of 400 ms, a still press of 350 ms is a tap and one of 450 ms only
        // a stroke.
        const bool tap = press_ && !pressMoved_ &&
                         static_cast<qint64>(event->timestamp()) - press_->second <= QApplication::doubleClickInterval();
        press_.reset();
        endDrawing();
        if (tap && onTap) onTap();
        return;
    }
    // A pending press that did not become a drag is a tap, however long it was held.
    if (!press_) return QWidget::mouseReleaseEvent(event);
    press_.reset();
    if (onTap) onTap();
}

void DragTrackingView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicks reach the picture (it restores its zoom); no drag starts.
    if (QWidget* below = viewUnderneath(event->position())) {
        forward(below, event, event->position());
        return;
    }
    // With nothing below, the base class handles the double-click as a press.
    QWidget::mouseDoubleClickEvent(event);
}

bool DragTrackingView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (QWidget* below = viewUnderneath(gesture->position())) {
            forward(below, event, gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void DragTrackingView::hideEvent(QHideEvent* event) {
    // Hidden mid-drag: the stroke ends and the cursor comes back.
    if (isDragging_) endDrawing();
    QWidget::hideEvent(event);
}

} // namespace vantorel
