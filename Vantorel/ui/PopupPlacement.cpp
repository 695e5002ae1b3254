/*
 * Computes where a popup goes: below its anchor, flipped above if that suits better, then clamped
 * to the screen.
 */
#include "ui/PopupPlacement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

namespace vantorel {

QPoint popupPlacement(const QRect& anchor, QSize size, int offsetX, int gap, const QRect& room) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    QPoint at(anchor.left() + offsetX, anchor.bottom() + 1 + gap);
    if (room.isEmpty()) return at;
    const int roomBelow = room.bottom() + 1 - at.y();
    const int roomAbove = anchor.top() - gap - room.top();
    // Anchor top 700, height 20, gap 4, room 0 to 799: 76 below, 696 above, so a 200-high popup
    // opens at 496.
    if (size.height() > roomBelow && (size.height() <= roomAbove || roomAbove > roomBelow))
        at.setY(anchor.top() - gap - size.height());
    // The inner max keeps clamp's bounds in order; a popup wider than the room starts at its left
    // edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return at;
}

QPoint popupPosition(const QWidget& anchor, QSize size, int offsetX, int gap) {
    const QRect global(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const QScreen* screen = anchor.screen();
    return popupPlacement(global, size, offsetX, gap, screen ? screen->availableGeometry() : QRect());
}

} // namespace vantorel
