#include "screens/video/VideoOverlayView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include "records/OverlayLines.h"
#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

constexpr double kPadX = 12;
constexpr double kPadY = 8;
constexpr double kSpacing = 4;

} // namespace

std::vector<std::string> VideoOverlayView::mainTexts() const {
    if (!moment || config.fields.empty()) return {};
    const std::string title = customTitle.value_or(moment->momentCategory);
    return OverlayLines::lines(title, OverlayLines::layerEntries(moment->layers), config);
}

void VideoOverlayView::paint(QPainter& painter, const QRectF& area) const {
    if (!moment || config.fields.empty()) return;
    const OverlayLines::NotesSource source{notes, momentNotes, notesOverride, moment->notes, playerScoped};
    QStringList parts;
    for (const auto& line : mainTexts()) parts << QString::fromStdString(line);
    const QString main = parts.join(QStringLiteral(", "));
    const QString notesText = QString::fromStdString(OverlayLines::notesText(source, config));
    const QString playerText = QString::fromStdString(OverlayLines::playerNotesText(source, config));
    struct Row {
        QString text;
        QFont font;
        QColor colour;
    };
    std::vector<Row> rows;
    QFont bold = scaledSystemFont(14, QFont::Bold);
    QFont italic = scaledSystemFont(12);
    italic.setItalic(true);
    if (!main.isEmpty()) rows.push_back({main, bold, Qt::white});
    if (!notesText.isEmpty()) rows.push_back({notesText, italic, QColor(255, 255, 255, 230)});
    if (!playerText.isEmpty()) rows.push_back({QStringLiteral("\U0001F464 ") + playerText, italic, QColor(0x6d, 0xb8, 0xff)});
    const double width = area.width() - 2 * kPadX;
    double height = 2 * kPadY;
    std::vector<double> heights;
    for (const Row& row : rows) {
        const QRectF bounds = QFontMetricsF(row.font).boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, row.text);
        heights.push_back(bounds.height());
        height += bounds.height();
    }
    if (!rows.empty()) height += kSpacing * static_cast<double>(rows.size() - 1);
    const bool bottom = config.position == OverlayConfig::OverlayPosition::bottom;
    const QRectF bar(area.left(), bottom ? area.bottom() - height : area.top(), area.width(), height);
    painter.fillRect(bar, QColor(0, 0, 0, 179));
    double y = bar.top() + kPadY;
    for (size_t i = 0; i < rows.size(); ++i) {
        painter.setFont(rows[i].font);
        painter.setPen(rows[i].colour);
        painter.drawText(QRectF(bar.left() + kPadX, y, width, heights[i]), Qt::TextWordWrap, rows[i].text);
        y += heights[i] + kSpacing;
    }
}

} // namespace vantorel
