/*
 * Adds drop and right-click handling to existing widgets through event filters, without
 * subclassing them. Each catcher is a child of its widget, so it lives no longer than the widget
 * does. DropCatcher answers drag events itself and lets perform decide whether a drop counts as
 * taken, while RightClickCatcher only observes presses. Hover state goes through setHover, which
 * reports changes only.
 */
#include "ui/EventCatchers.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace vantorel {

DropPayload DropPayload::of(const QMimeData& data) {
    // A source can announce URLs yet deliver an empty list, so both are tested before first() is
    // called.
    if (data.hasUrls() && !data.urls().isEmpty()) return {Kind::url, data.urls().first(), {}};
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        // Image data that does not convert to a QImage comes out null and counts as no payload.
        if (!image.isNull()) return {Kind::image, {}, image};
    }
    return {};
}

DropCatcher::DropCatcher(QWidget* widget, Callbacks callbacks)
    : QObject(widget), widget_(widget), callbacks_(std::move(callbacks)) {
    // Qt sends drag and drop events only to widgets that accept drops, so the filter depends on
    // this.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

void DropCatcher::setHover(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    if (callbacks_.onHoverChange) callbacks_.onHoverChange(hovering);
}

bool DropCatcher::perform(const QMimeData& data) {
    // A drop arrives without a DragLeave, so the highlight is cleared here, whether or not the
    // payload is taken.
    setHover(false);
    const DropPayload payload = DropPayload::of(data);
    switch (payload.kind) {
    case DropPayload::Kind::url:
        // The payload kind is settled before the callbacks are looked at: with a URL present, only
        // onDropURL can take the drop.
        if (!callbacks_.onDropURL) return false;
        callbacks_.onDropURL(payload.url);
        return true;
    case DropPayload::Kind::image:
        if (!callbacks_.onDropImage) return false;
        callbacks_.onDropImage(payload.image);
        return true;
    case DropPayload::Kind::none:
        return false;
    }
    return false;
}

bool DropCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Returning false leaves the drag to the widget's own handling, with no hover reported.
        if (!widget_->isVisible()) return false;
        setHover(true);
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        setHover(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (perform(*drop->mimeData())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore(); // the source learns the drop was not taken
        }
        return true;
    }
    // With this as its context, the timer call is dropped if the catcher is destroyed first.
    // Returning false lets the widget process its own hide.
    case QEvent::Hide:
        // A region hidden in mid-drag loses its highlight on the next turn.
        QTimer::singleShot(0, this, [this] { setHover(false); });
        return false;
    default:
        return false;
    }
}

RightClickCatcher::RightClickCatcher(QWidget* widget, std::function<void()> onRightClick,
                                     std::function<void(const QPointF&)> onRightClickAt)
    : QObject(widget), widget_(widget), onRightClick_(std::move(onRightClick)),
      onRightClickAt_(std::move(onRightClickAt)) {
    widget->installEventFilter(this);
}

bool RightClickCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_ || event->type() != QEvent::MouseButtonPress || !widget_->isVisible()) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    // Meta-click counts as a right click (the one-button-mouse convention).
    const bool controlClick = press->button() == Qt::LeftButton && (press->modifiers() & Qt::MetaModifier);
    if (press->button() == Qt::RightButton || controlClick) {
        if (onRightClick_) onRightClick_();
        if (onRightClickAt_) onRightClickAt_(press->position());
    }
    return false; // the click goes on as usual
}

} // namespace vantorel
