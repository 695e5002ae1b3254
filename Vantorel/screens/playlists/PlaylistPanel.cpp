#include "screens/playlists/PlaylistPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "ui/ThemeManager.h"

namespace vantorel {

void fillSheetRoundedRect(QPainter& painter, const QRect& box, int radius, const QColor& colour) {
    if (box.isEmpty()) return;
    if (radius <= 0 || 2 * radius > box.width() || 2 * radius > box.height()) {
        painter.fillRect(box, colour);
        return;
    }
    // Between the corners the outline covers whole pixels: plain rectangles there.
    const int r = radius;
    painter.fillRect(QRect(box.left() + r, box.top(), box.width() - 2 * r, r), colour);
    painter.fillRect(QRect(box.left(), box.top() + r, box.width(), box.height() - 2 * r), colour);
    painter.fillRect(QRect(box.left() + r, box.bottom() + 1 - r, box.width() - 2 * r, r), colour);
    // Each corner through a rounded square of twice the radius at that corner, clipped to the
    // corner: its arc there is the outline's own, so the corner's pixels come out the same, and
    // the outline is rasterised over its corner only, not over the whole height.
    const QSize square(2 * r, 2 * r);
    const int right = box.right() + 1, bottom = box.bottom() + 1;
    const QPoint corners[] = {box.topLeft(), {right - r, box.top()}, {box.left(), bottom - r}, {right - r, bottom - r}};
    const QPoint squares[] = {box.topLeft(), {right - 2 * r, box.top()}, {box.left(), bottom - 2 * r}, {right - 2 * r, bottom - 2 * r}};
    for (int i = 0; i < 4; ++i) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QRect(squares[i], square)), radius, radius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(QRect(corners[i], QSize(r, r)), Qt::IntersectClip);
        painter.fillPath(outline, colour);
        painter.restore();
    }
}

PlaylistPanel::PlaylistPanel(std::function<QColor(const ThemeColors&)> fill, int radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius) {
    followTheme(this, ThemeManager::shared(), [] {}); // a new theme repaints it in its colour
}

QColor PlaylistPanel::fill() const { return fill_(ThemeManager::shared().colors()); }

QRegion PlaylistPanel::filledRegion() const {
    if (fill().alpha() < 255) return {};
    const int r = radius_;
    if (r <= 0 || 2 * r > width() || 2 * r > height()) return QRegion(rect());
    return QRegion(rect().adjusted(r, 0, -r, 0)) + QRegion(rect().adjusted(0, r, 0, -r));
}

void PlaylistPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    fillSheetRoundedRect(painter, rect(), radius_, fill());
}

} // namespace vantorel
