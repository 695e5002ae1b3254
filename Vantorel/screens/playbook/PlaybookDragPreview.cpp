/*
 * Paints a drag card into a pixmap: a rounded frame, a handle symbol, then the title, cut with an
 * ellipsis when it is too long. All measures are in logical units, and the pixel ratio only scales
 * the backing pixels.
 */
#include "screens/playbook/PlaybookDragPreview.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "ui/Symbols.h"

namespace vantorel::PlaybookDragPreview {

QPixmap image(const QString& title, const ThemeColors& theme, qreal devicePixelRatio) {
    constexpr int kPad = 10, kSymbol = 14, kGap = 8, kHeight = 32;
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    // 240 - 20 - 14 - 8 leaves 198 for the title.
    const int room = kMaxWidth - 2 * kPad - kSymbol - kGap;
    const QString shown = metrics.elidedText(title, Qt::ElideRight, room);
    // The card shrinks to short titles: a text 100 wide gives 144. A text filling all 198 would
    // give 242, so the limit brings it back to 240.
    const int width = std::min(kMaxWidth, 2 * kPad + kSymbol + kGap + metrics.horizontalAdvance(shown) + 2);
    QPixmap pixmap(QSize(width, kHeight) * devicePixelRatio);
    // Must be set before the painter opens, so that the drawing below can use logical coordinates.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.accent, 1.5));
    painter.setBrush(theme.secondaryBackground);
    // Half the pen width is inset on each side, which keeps the 1.5 stroke from being clipped at
    // the edges.
    painter.drawRoundedRect(QRectF(0.75, 0.75, width - 1.5, kHeight - 1.5), 8, 8);
    Symbols::tintedIcon(QStringLiteral("line.3.horizontal"), theme.quaternaryText)
        .paint(&painter, QRect(kPad, (kHeight - kSymbol) / 2, kSymbol, kSymbol));
    painter.setFont(font);
    painter.setPen(theme.primaryText);
    painter.drawText(QRect(kPad + kSymbol + kGap, 0, room, kHeight), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return pixmap;
}

} // namespace vantorel::PlaybookDragPreview
