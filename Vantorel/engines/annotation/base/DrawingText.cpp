#include "engines/annotation/base/DrawingText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

namespace vantorel {

namespace {

// Text is shaped at this pixel size and scaled to the asked size.
constexpr double kReferenceSize = 100;

const QFont& referenceFont() {
    static const QFont font = [] {
        QFont f = QGuiApplication::font();
        f.setPixelSize(static_cast<int>(kReferenceSize));
        f.setBold(true);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferAntialias);
        return f;
    }();
    return font;
}

constexpr qsizetype kMeasuredTexts = 4096;

struct MeasuredTextKey {
    QString text;
    double size, maxWidth, maxHeight;
    bool operator==(const MeasuredTextKey&) const = default;
};

size_t qHash(const MeasuredTextKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.size, key.maxWidth, key.maxHeight);
}

int flags(bool centred) { return Qt::TextWordWrap | (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop; }

} // namespace

QSizeF DrawingText::measure(const QString& text, double size, double maxWidth, double maxHeight) {
    if (size <= 0) return {0, 0};
    // Labels are measured again every frame; laying the text out is what costs, so the answers
    // are kept (one table per thread, emptied when it grows large).
    thread_local QHash<MeasuredTextKey, QSizeF> measured;
    const MeasuredTextKey key{text, size, maxWidth, maxHeight};
    if (const auto it = measured.constFind(key); it != measured.cend()) return *it;
    const double scale = size / kReferenceSize;
    static const QFontMetricsF metrics(referenceFont());
    const QRectF box(0, 0, maxWidth / scale, maxHeight / scale);
    const QRectF used = metrics.boundingRect(box, flags(false), text);
    const QSizeF answer(std::min(used.width(), box.width()) * scale, std::min(used.height(), box.height()) * scale);
    if (measured.size() >= kMeasuredTexts) measured.clear();
    measured.insert(key, answer);
    return answer;
}

void DrawingText::draw(QPainter& painter, const QString& text, double size, const QColor& color, const QRectF& rect,
                       bool centred) {
    if (size <= 0 || text.isEmpty()) return;
    const double scale = size / kReferenceSize;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    painter.setFont(referenceFont());
    painter.setPen(color);
    // A little room below so the last line's descenders are not cut by rounding.
    painter.drawText(QRectF(0, 0, rect.width() / scale, rect.height() / scale + kReferenceSize), flags(centred), text);
    painter.restore();
}

} // namespace vantorel
