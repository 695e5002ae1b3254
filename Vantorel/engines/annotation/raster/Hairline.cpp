#include "engines/annotation/raster/Hairline.h"

#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

// The painter's hairline, as measured against its pixels: ends are cut to 64ths of a pixel; the
// line's place across its major axis is worked out in 16.16 fixed point at each column's centre
// and split between the two pixels whose centres lie either side of it; the first and last
// columns are covered as far as the line reaches into them; a square or round cap reaches half a
// pixel further along the major axis; a join is two segments' ends, each drawn whole.

namespace vantorel {
namespace {

// Device coordinates in 64ths of a pixel, cut toward zero (the picture holds no negative ones).
int sixtyFourths(double v) { return static_cast<int>(v * 64); }

// The painter halves a curve until each control point's distance from the chord, times the
// chord's length, is below a quarter of the chord's taxicab length, in device pixels.
constexpr double kFlatEnough = 0.25;
constexpr int kDeepestSplit = 16;

// Appends a cubic curve from `a` to `d` to `points` (which ends at `a`) as the painter flattens it.
void flatten(std::vector<QPointF>& points, QPointF a, QPointF b, QPointF c, QPointF d, int depth = 0) {
    const QPointF chord = d - a;
    const double reach = kFlatEnough * (std::abs(chord.x()) + std::abs(chord.y()));
    const auto off = [&](QPointF p) { return std::abs((p.x() - a.x()) * chord.y() - (p.y() - a.y()) * chord.x()); };
    if (depth >= kDeepestSplit || (off(b) < reach && off(c) < reach) || (a == b && b == c && c == d)) {
        points.push_back(d);
        return;
    }
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, cd = (c + d) / 2, abc = (ab + bc) / 2, bcd = (bc + cd) / 2,
                  mid = (abc + bcd) / 2;
    flatten(points, a, ab, abc, mid, depth + 1);
    flatten(points, mid, bcd, cd, d, depth + 1);
}

class Hairlines {
public:
    Hairlines(QImage& image, uint solid, int opacity, bool capped)
        : pixels_(reinterpret_cast<uint*>(image.bits())), line_(image.bytesPerLine() / 4), width_(image.width()),
          height_(image.height()), solid_(solid), opacity_(opacity), capped_(capped) {}

    // A subpath given as its points in device pixels; the painter caps only a subpath that does
    // not end where it starts.
    void subpath(const std::vector<QPointF>& points) {
        if (points.size() < 2) return;
        const bool caps = capped_ && points.front() != points.back();
        const std::size_t last = points.size() - 2;
        for (std::size_t i = 0; i <= last; ++i) segment(points[i], points[i + 1], caps && i == 0, caps && i == last);
    }

private:
    void put(int x, int y, uint coverage) {
        if (coverage == 0 || static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
            return;
        uint& pixel = pixels_[y * line_ + x];
        pixel = pixelOver(pixel, solid_, coverage);
    }

    // One segment from `a` to `b`, with a cap at either end where asked.
    void segment(QPointF a, QPointF b, bool capA, bool capB) {
        int major1 = sixtyFourths(a.x()), minor1 = sixtyFourths(a.y()), major2 = sixtyFourths(b.x()),
            minor2 = sixtyFourths(b.y());
        const bool steep = std::abs(minor2 - minor1) > std::abs(major2 - major1);
        if (steep) {
            std::swap(major1, minor1);
            std::swap(major2, minor2);
        }
        if (major1 > major2) {
            std::swap(major1, major2);
            std::swap(minor1, minor2);
            std::swap(capA, capB);
        }
        if (major1 == major2) return;
        // The minor coordinate in 16.16 per column, and at the first column's centre less half a
        // pixel, so that its whole part is the nearer pixel before the line. A cap moves the
        // first column back and the line by half a step.
        const int64_t slope = (int64_t(minor2 - minor1) << 16) / (major2 - major1);
        int64_t across = (int64_t(minor1) << 10) + (((32 - (major1 & 63)) * slope + 63) >> 6) - 32768;
        if (capA) {
            major1 -= 32;
            across -= slope >> 1;
        }
        if (capB) major2 += 32;
        steep ? walk<true>(major1, major2, across, slope) : walk<false>(major1, major2, across, slope);
    }

    // The columns from major1 to major2 (in 64ths), the first and last covered as far as the line
    // reaches into them.
    template <bool steep> void walk(int major1, int major2, int64_t across, int64_t slope) {
        const int first = major1 >> 6, last = (major2 - 1) >> 6;
        if (first == last) return column<steep>(first, across, (major2 - major1) * 4);
        column<steep>(first, across, (64 - (major1 & 63)) * 4);
        const int from = first + 1, to = last - 1;
        across += slope;
        const int64_t lastAcross = across + (to - from) * slope;
        // The path lies within the picture, so only a line within half a pixel of its edge
        // reaches past it, by a pixel.
        const int rowFrom = static_cast<int>(across >> 16), rowTo = static_cast<int>(lastAcross >> 16);
        if (std::min(rowFrom, rowTo) >= 0 && std::max(rowFrom, rowTo) + 1 < (steep ? width_ : height_)) {
            const qsizetype next = steep ? 1 : line_;
            for (int x = from; x <= to; ++x, across += slope) {
                const int row = static_cast<int>(across >> 16);
                const uint below = static_cast<uint>(across >> 8) & 0xff;
                uint* pixel = steep ? pixels_ + x * line_ + row : pixels_ + row * line_ + x;
                pixel[0] = pixelOver(pixel[0], solid_, ((255 - below) * opacity_) >> 8);
                pixel[next] = pixelOver(pixel[next], solid_, (below * opacity_) >> 8);
            }
        } else {
            for (int x = from; x <= to; ++x, across += slope) column<steep>(x, across, 256);
        }
        column<steep>(last, across, (((major2 - 1) & 63) + 1) * 4);
    }

    // One column's two pixels, the line reaching `reach` 256ths into it.
    template <bool steep> void column(int x, int64_t across, uint reach) {
        const int row = static_cast<int>(across >> 16);
        const uint below = static_cast<uint>(across >> 8) & 0xff;
        const uint upper = ((((255 - below) * reach) >> 8) * opacity_) >> 8, lower = (((below * reach) >> 8) * opacity_) >> 8;
        if (steep) {
            put(row, x, upper);
            put(row + 1, x, lower);
        } else {
            put(x, row, upper);
            put(x, row + 1, lower);
        }
    }

    uint* pixels_;
    qsizetype line_;
    int width_, height_;
    uint solid_;
    uint opacity_;
    bool capped_;
};

// The scale of a transform that turns, moves and scales alike in both directions, else 0: the
// painter draws a thin pen under any other transform by other rules.
double evenScale(const QTransform& t) {
    if (t.type() > QTransform::TxRotate) return 0;
    const double scale = std::hypot(t.m11(), t.m12()), fuzz = 1e-9 * scale;
    const bool turned = std::abs(t.m11() - t.m22()) <= fuzz && std::abs(t.m12() + t.m21()) <= fuzz;
    const bool mirrored = std::abs(t.m11() + t.m22()) <= fuzz && std::abs(t.m12() - t.m21()) <= fuzz;
    return turned || mirrored ? scale : 0;
}

} // namespace

bool strokeHairline(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.brush().style() != Qt::SolidPattern) return false;
    QImage* image = plainPicture(painter);
    if (!image) return false;
    const QTransform transform = painter.combinedTransform();
    const double width = pen.widthF() * evenScale(transform);
    if (width <= 0 || width > 1) return false;
    // The painter cuts a line at the picture's edge and starts it anew there, a little moved.
    const QRectF reach = transform.mapRect(path.controlPointRect());
    if (!(reach.left() >= 0 && reach.top() >= 0 && reach.right() <= image->width() && reach.bottom() <= image->height()))
        return false;
    const uint solid = painterSolid(pen.color(), painter.opacity());
    if (qAlpha(solid) == 0) return true;

    Hairlines lines(*image, solid, static_cast<int>(width * 256), pen.capStyle() != Qt::FlatCap);
    thread_local std::vector<QPointF> points;
    points.clear();
    const auto at = [&](int i) { return transform.map(QPointF(path.elementAt(i).x, path.elementAt(i).y)); };
    for (int i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            lines.subpath(points);
            points.clear();
            points.push_back(at(i));
            break;
        case QPainterPath::LineToElement: points.push_back(at(i)); break;
        default: // a curve's first control point, followed by its second and its end
            flatten(points, points.back(), at(i), at(i + 1), at(i + 2));
            i += 2;
        }
    }
    lines.subpath(points);
    return true;
}

} // namespace vantorel
