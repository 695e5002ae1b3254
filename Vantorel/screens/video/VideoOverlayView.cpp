/*
 * Lays out and paints a translucent text bar for one moment. Painting collects up to three rows
 * (main line, notes, player notes), wraps them to the available width and adds up their height
 * before anything is drawn, because the background goes under the text and a bottom bar's top edge
 * depends on that height. The row fonts and spacing are used once for measuring and again for
 * drawing, so both passes have to change together.
 */
#include "screens/video/VideoOverlayView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include "records/OverlayLines.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"

namespace vantorel {

namespace {

constexpr double kPadX = 12;
constexpr double kPadY = 8;
constexpr double kSpacing = 4;
constexpr double kPersonSymbol = 10;

} // namespace

// A custom title replaces the moment's category whenever it is set, even if it is an empty string.
std::vector<std::string> VideoOverlayView::mainTexts() const {
    if (!moment || config.fields.empty()) return {};
    const std::string title = customTitle.value_or(moment->momentCategory);
    return OverlayLines::lines(title, OverlayLines::layerEntries(moment->layers), config);
}

QStringList VideoOverlayView::shownLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    // The maxLines check also protects the end of the method: with 0 allowed lines the loop would
    // stop at once and lines.back() would be called on an empty list.
    if (text.isEmpty() || width <= 0 || maxLines < 1) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the bar is broken inside the word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // One line beyond the limit is created just to learn whether text remains. With maxLines 2
        // and text for three lines, the third pass finds two stored lines, sets more and leaves
        // lastStart at the second line.
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Elides everything from the last line's start, not just that line's text, which already fits
    // and would get no ellipsis.
    if (more) lines.back() = QFontMetricsF(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    return lines;
}

void VideoOverlayView::paint(QPainter& painter, const QRectF& area) const {
    if (!moment || config.fields.empty()) return;
    // Reading moment->notes relies on the early return above for a missing moment.
    const OverlayLines::NotesSource source{notes, momentNotes, notesOverride, moment->notes, playerScoped};
    QStringList parts;
    for (const auto& line : mainTexts()) parts << QString::fromStdString(line);
    const QString main = parts.join(QStringLiteral(", "));
    const QString notesText = QString::fromStdString(OverlayLines::notesText(source, config));
    const QString playerText = QString::fromStdString(OverlayLines::playerNotesText(source, config));
    struct Row {
        QStringList lines;
        QFont font;
        QColor colour;
        bool person = false; // the player-notes row leads with the person symbol
    };
    std::vector<Row> rows;
    QFont bold = scaledSystemFont(14, QFont::Bold);
    QFont italic = scaledSystemFont(12);
    italic.setItalic(true);
    const double width = area.width() - 2 * kPadX;
    const double personWidth = kPersonSymbol + kSpacing;
    if (!main.isEmpty()) rows.push_back({shownLines(main, bold, width, 2), bold, Qt::white});
    if (!notesText.isEmpty()) rows.push_back({shownLines(notesText, italic, width, 3), italic, QColor(255, 255, 255, 230)});
    // The symbol and its gap take 10 + 4 = 14 from the text width: an area 400 wide leaves 376 for
    // the other rows and 362 here.
    if (!playerText.isEmpty())
        rows.push_back({shownLines(playerText, italic, width - personWidth, 3), italic, HexColor::color("6db8ff"), true});
    double height = 2 * kPadY;
    for (const Row& row : rows) height += QFontMetricsF(row.font).lineSpacing() * static_cast<double>(row.lines.size());
    // The gap count is unsigned, so without the check zero rows would wrap around to a huge
    // height.
    if (!rows.empty()) height += kSpacing * static_cast<double>(rows.size() - 1);
    const bool bottom = config.position == OverlayConfig::OverlayPosition::bottom;
    const QRectF bar(area.left(), bottom ? area.bottom() - height : area.top(), area.width(), height);
    painter.fillRect(bar, QColor(0, 0, 0, 179));
    double y = bar.top() + kPadY;
    for (const Row& row : rows) {
        const QFontMetricsF metrics(row.font);
        double x = bar.left() + kPadX;
        if (row.person) {
            const QPixmap person = Symbols::tinted(QStringLiteral("person.fill"), static_cast<int>(kPersonSymbol), row.colour,
                                                   painter.device()->devicePixelRatioF());
            painter.drawPixmap(QPointF(x, y + (metrics.lineSpacing() - kPersonSymbol) / 2), person);
            x += personWidth;
        }
        painter.setFont(row.font);
        painter.setPen(row.colour);
        for (const QString& line : row.lines) {
            // drawText takes the baseline, hence the ascent added to the line's top. x stays fixed
            // within a row, so wrapped player notes line up beside the symbol.
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
        y += kSpacing;
    }
}

} // namespace vantorel
