/*
 * Darkens a whole picture except for a hole by writing its pixels directly. fillAroundHole first
 * checks that the painter and placement allow this, then maps the hole to picture pixels, has the
 * thread's ShapeCoverage render it within its pixel box, and blends the colour in by the coverage
 * left over. That coverage stays cached, so an unmoved hole is not rendered again on the next
 * call.
 */
#include "engines/annotation/FrameDimming.h"

#include "engines/annotation/CoverageFill.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

// Widens the rectangle by a pixel beyond its rounded edges and clamps it to the picture;
// non-finite edges become 0. QRect's corner points are inclusive, hence the - 1: x from 10.3 to
// 20.6 in a width of 100 gives columns 9 to 21. A rectangle wholly off one side comes out empty.
QRect pixelBox(const QRectF& r, const QSize& size) {
    const auto clamped = [](double v, int high) { return std::isfinite(v) ? std::clamp(v, 0.0, double(high)) : 0.0; };
    const int left = static_cast<int>(clamped(std::floor(r.left()) - 1, size.width()));
    const int top = static_cast<int>(clamped(std::floor(r.top()) - 1, size.height()));
    const int right = static_cast<int>(clamped(std::ceil(r.right()) + 1, size.width()));
    const int bottom = static_cast<int>(clamped(std::ceil(r.bottom()) + 1, size.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// One mask per thread needs no lock, but the next cover() on the same thread overwrites what an
// earlier one left.
ShapeCoverage& ShapeCoverage::shared() {
    thread_local ShapeCoverage coverage;
    return coverage;
}

void ShapeCoverage::cover(const QPainterPath& placed, const QRect& box) {
    if (box == box_ && placed == shape_ && !box.isEmpty()) return;
    box_ = box;
    shape_ = placed;
    if (box.isEmpty()) return;
    if (mask_.width() < box.width() || mask_.height() < box.height())
        mask_ = QImage(box.size().expandedTo(mask_.size()), QImage::Format_ARGB32_Premultiplied);
    // The mask only grows, so it may hold an older shape or fresh, unset memory: the part about to
    // be used must be zeroed before painting.
    for (int y = 0; y < box.height(); ++y) std::fill_n(reinterpret_cast<uint*>(mask_.scanLine(y)), box.width(), 0u);
    QPainter painter(&mask_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-box.left(), -box.top());
    fillShape(painter, placed, QColor(Qt::white)); // white at coverage c is c in every channel
}

bool fillAroundHole(QPainter& painter, const QRectF& area, const QPainterPath& hole, const QColor& colour) {
    QImage* image = plainPicture(painter);
    if (!image || painter.viewTransformEnabled()) return false;
    const QTransform placement = painter.worldTransform();
    // A pixel to spare: the area's own edges must not reach the picture.
    if (placement.type() > QTransform::TxScale ||
        !placement.mapRect(area).contains(QRectF(image->rect()).adjusted(-1, -1, 1, 1)))
        return false;
    const uint s = painterSolid(colour, painter.opacity());
    // A colour that adds nothing is finished work, so the caller need not fall back to the
    // painter.
    if (s == 0) return true;

    const QPainterPath placed = placement.map(hole);
    const QRect box = placed.isEmpty() ? QRect() : pixelBox(placed.controlPointRect(), image->size());
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(image->constBits())); // as the painter writes them
    const qsizetype line = image->bytesPerLine() / 4;
    const int width = image->width();
    ShapeCoverage& inHole = ShapeCoverage::shared();
    inHole.cover(placed, box);
    // Rows clear of the hole's box one run where they lie one after another.
    const int above = box.isEmpty() ? image->height() : box.top();
    const int below = box.isEmpty() ? image->height() : box.bottom() + 1;
    const auto darkenRows = [&](int from, int to) {
        // One run is right only without padding between rows; otherwise each row is blended by
        // itself.
        if (line == width) return blendSolidOverFlat(pixels + from * line, qsizetype(to - from) * width, s);
        for (int y = from; y < to; ++y) blendSolidOverFlat(pixels + y * line, width, s);
    };
    darkenRows(0, above);
    darkenRows(below, image->height());
    for (int y = above; y < below; ++y) {
        uint* row = pixels + y * line;
        blendSolidOverFlat(row, box.left(), s);
        blendSolidOverFlat(row + box.right() + 1, width - box.right() - 1, s);
        // Within the box the area covers what the hole leaves: runs clear of it whole, its
        // edge at the rest of the pixel.
        const uint* covered = inHole.row(y) - box.left();
        const int end = box.right() + 1;
        for (int x = box.left(); x < end;) {
            int clear = x;
            while (clear < end && covered[clear] == 0) ++clear;
            blendSolid(row + x, clear - x, s);
            for (x = clear; x < end && covered[x] != 0; ++x) {
                // A hole coverage of 64 leaves 191 of 255 for the colour; at 255 the pixel keeps
                // its value.
                const uint h = qAlpha(covered[x]);
                if (h == 255) continue;
                row[x] = pixelOver(row[x], s, 255 - h);
            }
        }
    }
    return true;
}

} // namespace vantorel
