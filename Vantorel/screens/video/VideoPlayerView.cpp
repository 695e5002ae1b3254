/*
 * Paints the player's latest image fitted and centred, then magnified by the zoom's scale and pan.
 * Pinches and Ctrl+wheel meet in one pinch method, while drags pan through the mouse handlers; a
 * repaint follows only when the zoom reports a change. The press, move and release handlers share
 * the drag state that tells a click from a pan.
 */
#include "screens/video/VideoPlayerView.h"
#include "ui/ThemeColors.h"
#include "services/AppLanguage.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace vantorel {

namespace {

constexpr double kWheelZoomPerNotch = 0.1; // a wheel notch zooms like a small pinch

} // namespace

VideoPlayerView::VideoPlayerView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the widget before painting, so paintEvent must fill the whole rectangle
    // before any of its early returns.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    connect(&picture_, &PlayerPicture::changed, this, qOverload<>(&QWidget::update));
}

void VideoPlayerView::setPlayer(MediaPlayer* player) {
    picture_.show(player, onScreen_ && isVisible());
}

void VideoPlayerView::setOnScreen(bool onScreen) {
    onScreen_ = onScreen;
    setAttribute(Qt::WA_TransparentForMouseEvents, !onScreen);
}

void VideoPlayerView::setBackground(const QColor& color) {
    if (color == background_) return;
    background_ = color;
    update();
}

void VideoPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The target is in device pixels: a view of 800 by 400 at a ratio of 1.5 asks for 1200 by 600,
    // which keeps the picture sharp on a scaled display.
    picture_.setTargetSize(size() * devicePixelRatioF());
    zoom_.clamp(width(), height());
}

void VideoPlayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (picture_.hasNoPicture()) {
        // Rather than a blank: the user learns why and what brings the picture back.
        painter.setPen(ThemeColors::current().secondaryText);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                         AppLanguage::string("No picture for this angle. Open the screen again to show it."));
        return;
    }
    const QImage image = picture_.image();
    if (image.isNull() || width() == 0 || height() == 0) return;
    // The renderer draws the picture fitted at the view's size; the zoom magnifies about the centre.
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The last transform applies to a point first, so x lands at centre + pan + scale × (x −
    // centre). In a view 800 wide at scale 2 with no pan, x = 500 is drawn at 600. The pan is
    // therefore in view pixels, whatever the scale.
    painter.translate(centre + QPointF(zoom_.panX, zoom_.panY));
    painter.scale(zoom_.scale, zoom_.scale);
    painter.translate(-centre);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until the renderer has redrawn at a new size, the last picture keeps its shape.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 1920 by 1080 image in an 800 by 600 view is fitted to 800 by 450 and starts at y = 75.
    painter.drawImage(QRectF(QPointF(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2), fitted), image);
}

void VideoPlayerView::pinch(double magnification, QPointF at) {
    if (zoom_.pinch(magnification, at.x(), at.y(), width(), height())) update();
}

bool VideoPlayerView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            pinch(gesture->value(), mapFromGlobal(gesture->globalPosition()));
            return true;
        }
    }
    return QWidget::event(event);
}

void VideoPlayerView::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the event is passed on, so a scrolling parent still gets it.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    // The power makes notches compound: two up give 1.1² − 1 = 0.21, and one down gives about
    // −0.09, the inverse factor of one up.
    pinch(std::pow(1 + kWheelZoomPerNotch, notches) - 1, event->position());
    event->accept();
}

void VideoPlayerView::mousePressEvent(QMouseEvent* event) {
    dragFrom_ = event->position();
    dragged_ = false;
    event->accept();
}

void VideoPlayerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF delta = event->position() - dragFrom_;
    // Moves on with every event, so each delta covers one step and not the whole drag.
    dragFrom_ = event->position();
    if (zoom_.drag(delta.x(), delta.y(), width(), height())) {
        dragged_ = true;
        update();
    }
}

void VideoPlayerView::mouseReleaseEvent(QMouseEvent* event) {
    // A press that panned the picture is no click, nor is one released outside the view.
    if (!dragged_ && rect().contains(event->position().toPoint())) emit clicked();
    dragged_ = false;
}

void VideoPlayerView::mouseDoubleClickEvent(QMouseEvent* event) {
    zoom_.reset();
    update();
    event->ignore(); // still reaches the default handling
}

} // namespace vantorel
