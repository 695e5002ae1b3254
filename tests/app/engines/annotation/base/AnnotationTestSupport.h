/*
 * Gives tests what they need to judge a drawing by its pixels: common fields to build one from, a
 * clear picture to paint on, and readers for the result. Drawings are painted antialiased at one
 * unit to the pixel, so a drawing's coordinates can be used directly to look up pixels.
 */
#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QImage>
#include <QPainter>

namespace vantorel::testing {

inline AnnotationCommon common(QColor color = Qt::red, double width = 4, double opacity = 1) {
    // Shared by all calls, so each gets its own id. Adding to 100000000000 keeps the last group at
    // twelve digits: the first call ends in 100000000001.
    static int counter = 0;
    return {"00000000-0000-4000-8000-" + std::to_string(100000000000 + ++counter), "Drawing", "angle_0", color, width,
            opacity, 1000, 0};
}

// A transparent picture whose pixel (x, y) covers drawing coordinates x…x+1, y…y+1.
inline QImage canvas(int width = 400, int height = 300, QColor fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

inline QImage drawn(const Annotation& annotation, double atMs = 1000, int width = 400, int height = 300) {
    QImage image = canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    annotation.draw(painter, atMs);
    return image;
}

// Coordinates are cut to whole pixels, so x = 33.6 reads pixel 33, which covers 33 to 34.
inline int alphaAt(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x), int(y))); }
inline QColor colorAt(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(y)); }

inline bool isEmpty(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

} // namespace vantorel::testing
