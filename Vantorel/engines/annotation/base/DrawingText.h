#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace vantorel {

// Bold text of the application font at a size in drawing units. Laid out unhinted at one
// reference size and scaled, so that a caption wraps and measures the same on a small canvas,
// a large one and in exported video.
struct DrawingText {
    // The size of `text` wrapped within `maxWidth` (and cut at `maxHeight`).
    static QSizeF measure(const QString& text, double size, double maxWidth, double maxHeight);
    // Draws `text` wrapped within `rect`'s width, from its top-left, centred line by line when
    // `centred` (labels), left-aligned otherwise (captions).
    static void draw(QPainter& painter, const QString& text, double size, const QColor& color, const QRectF& rect,
                     bool centred);
};

} // namespace vantorel
