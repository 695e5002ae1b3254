#include "ui/PopupPlacement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

namespace vantorel {

QPoint popupPosition(const QWidget& anchor, QSize size, int offsetX, int gap) {
    const QPoint top = anchor.mapToGlobal(QPoint(0, 0));
    QPoint at(top.x() + offsetX, top.y() + anchor.height() + gap);
    const QScreen* screen = anchor.screen();
    if (!screen) return at;
    const QRect room = screen->availableGeometry();
    // Below when it fits, else above when that fits better; the screen's edges hold either way.
    if (at.y() + size.height() > room.bottom() + 1) {
        const int above = top.y() - gap - size.height();
        if (above >= room.top() || room.bottom() + 1 - at.y() < top.y() - room.top()) at.setY(above);
    }
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return at;
}

} // namespace vantorel
