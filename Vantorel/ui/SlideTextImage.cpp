/*
 * Turns a title and notes into a picture in two passes. The layout pass trims the texts, derives
 * margins and font sizes from the picture's size, measures the wrapped heights and places two
 * rectangles. The drawing pass paints into those rectangles. Both passes must share the same font
 * helper, alignment flags and dots per metre, or the measured heights no longer fit the drawn
 * text.
 */
#include "ui/SlideTextImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace vantorel {

namespace {

// Drawn at 72 dots per inch, so that a point of the layout is a pixel of the picture.
constexpr int kSlideDotsPerMeter = 2835;
constexpr int kSlideTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

QFont slideFont(double size, QFont::Weight weight) {
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

// Height of the wrapped text at this width. The one-pixel image is never drawn on; it only lends
// its resolution to the metrics, so points convert as they do in the final picture. The huge
// rectangle height leaves wrapping bound by width alone.
double textHeight(const QString& text, const QFont& font, double width) {
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(kSlideDotsPerMeter);
    probe.setDotsPerMeterY(kSlideDotsPerMeter);
    const QFontMetricsF metrics(font, &probe);
    return metrics.boundingRect(QRectF(0, 0, width, std::numeric_limits<double>::max() / 4), kSlideTextFlags, text).height();
}

} // namespace

// For 1600 by 900 the margin is 128, the text width 1344 and the gap 40.5. With measured heights
// of 80 and 200, top is (320.5 + 900) / 2 = 610.25 from the bottom, so the title starts at y
// 289.75 and the notes at 410.25, leaving 289.75 free below.
SlideTextLayout SlideTextLayout::of(const QString& title, const QString& notes, QSizeF size) {
    SlideTextLayout layout;
    const double W = size.width(), H = size.height();
    layout.margin = 0.08 * W;
    layout.textWidth = W - 2 * layout.margin;
    layout.titleSize = 0.075 * H;
    layout.notesSize = 0.042 * H;
    layout.title = title.trimmed();
    layout.notes = notes.trimmed();
    const bool hasTitle = !layout.title.isEmpty(), hasNotes = !layout.notes.isEmpty();
    layout.gap = hasTitle && hasNotes ? 0.045 * H : 0;
    const double tH = hasTitle ? textHeight(layout.title, slideFont(layout.titleSize, QFont::DemiBold), layout.textWidth) : 0;
    const double nH = hasNotes ? textHeight(layout.notes, slideFont(layout.notesSize, QFont::Normal), layout.textWidth) : 0;
    // Laid out with y up from the bottom edge, as the block is centred, then turned y down.
    const double top = std::min((tH + layout.gap + nH + H) * 0.5, H - layout.margin);
    double y0 = top;
    if (hasTitle) {
        layout.titleRect = QRectF(layout.margin, H - top, layout.textWidth, tH);
        y0 = top - tH - layout.gap;
    }
    if (hasNotes) {
        const double yN = std::max(layout.margin, y0 - nH);
        layout.notesRect = QRectF(layout.margin, H - (yN + nH), layout.textWidth, nH);
    }
    return layout;
}

QImage renderSlideTextImage(const QString& title, const QString& notes, QSizeF size) {
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    const int width = std::max(1, static_cast<int>(std::lround(size.width())));
    const int height = std::max(1, static_cast<int>(std::lround(size.height())));
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(kSlideDotsPerMeter);
    picture.setDotsPerMeterY(kSlideDotsPerMeter);
    // A new QImage holds uninitialised pixels, so the fill has to come before any text.
    picture.fill(QColor::fromRgbF(0.05f, 0.05f, 0.05f));
    const auto layout = SlideTextLayout::of(title, notes, size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!layout.title.isEmpty()) {
        painter.setFont(slideFont(layout.titleSize, QFont::DemiBold));
        painter.setPen(Qt::white);
        painter.drawText(layout.titleRect, kSlideTextFlags | Qt::TextDontClip, layout.title);
    }
    if (!layout.notes.isEmpty()) {
        painter.setFont(slideFont(layout.notesSize, QFont::Normal));
        painter.setPen(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
        painter.drawText(layout.notesRect, kSlideTextFlags | Qt::TextDontClip, layout.notes);
    }
    return picture;
}

} // namespace vantorel
