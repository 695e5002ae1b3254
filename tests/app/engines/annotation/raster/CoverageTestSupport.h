/*
 * Lets a test draw one scene through QPainter and through the rasteriser, then measure how far the
 * pixels part. The test's callable draws through stroke() or fill(), picture() runs it once for
 * each flag, and compare() takes both images.
 */
#pragma once

// The painter's pictures and the drawings' own side by side, for the rasteriser's tests.
#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace vantorel::testing {

struct Difference {
    int worst = 0;
    int over3 = 0;
};

// Walks the size of a, so b must be at least as large.
inline Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The widest channel gap stands for the pixel: gaps of 2, 5, 0 and 1 give 5, which
            // raises over3 by one.
            const int c = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.worst = std::max(d.worst, c);
            if (c > 3) ++d.over3;
        }
    return d;
}

using Draw = std::function<void(QPainter&, bool ours)>;

// Each call starts from the same fresh background, so results differ only by what draw does; the
// flag is merely passed on to it.
inline QImage picture(const Draw& draw, bool ours) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(70, 110, 60, 160)); // half transparent: blending onto what is there shows
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, ours);
    return image;
}

inline void stroke(QPainter& p, bool ours, const QPainterPath& path, const QPen& pen) {
    ours ? strokeShape(p, path, pen) : p.strokePath(path, pen);
}
inline void fill(QPainter& p, bool ours, const QPainterPath& path, const QColor& colour) {
    ours ? fillShape(p, path, colour) : p.fillPath(path, colour);
}

inline QPainterPath rect(QRectF r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

inline QPainterPath ellipseIn(QRectF r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

} // namespace vantorel::testing
