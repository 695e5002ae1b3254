#include "screens/playlists/KeptScrollBar.h"

#include <QPainter>

namespace vantorel {

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

bool KeptScrollBar::isKept() const { return !kept_.isNull() && kept_.size() == size() * devicePixelRatioF(); }

bool KeptScrollBar::event(QEvent* event) {
    // Hover, presses, resizes, palette, style and state changes all change what it shows; only
    // its paints, and what drawing the copy sends it, leave the copy as it is.
    if (event->type() != QEvent::Paint && !drawing_) forget();
    return QScrollBar::event(event);
}

void KeptScrollBar::sliderChange(SliderChange change) {
    forget();
    QScrollBar::sliderChange(change);
}

void KeptScrollBar::forget() {
    kept_ = QPixmap();
    if (keepQueued_) return;
    keepQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            keepQueued_ = false;
            keep();
        },
        Qt::QueuedConnection);
}

void KeptScrollBar::keep() {
    if (!isVisible() || size().isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    QPixmap copy(size() * ratio);
    copy.setDevicePixelRatio(ratio);
    copy.fill(Qt::transparent);
    drawing_ = true;
    render(&copy, {}, {}, RenderFlags());
    drawing_ = false;
    kept_ = copy;
}

void KeptScrollBar::paintEvent(QPaintEvent* event) {
    if (drawing_ || !isKept()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter(this).drawPixmap(0, 0, kept_);
}

} // namespace vantorel
