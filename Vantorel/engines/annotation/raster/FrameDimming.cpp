#include "engines/annotation/raster/FrameDimming.h"

#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

QRect pixelBox(const QRectF& r, const QSize& size) {
    const auto clamped = [](double v, int high) { return std::isfinite(v) ? std::clamp(v, 0.0, double(high)) : 0.0; };
    const int left = static_cast<int>(clamped(std::floor(r.left()) - 1, size.width()));
    const int top = static_cast<int>(clamped(std::floor(r.top()) - 1, size.height()));
    const int right = static_cast<int>(clamped(std::ceil(r.right()) + 1, size.width()));
    const int bottom = static_cast<int>(clamped(std::ceil(r.bottom()) + 1, size.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

namespace {

#define VANTOREL_AVX2 __attribute__((target("avx2")))

VANTOREL_AVX2 int nextUnlikeAvx2(const uint* row, int from, int end, uint value) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    int x = from;
    for (; x + 8 <= end; x += 8) {
        const __m256i alike = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), v);
        if (const int unlike = ~_mm256_movemask_ps(_mm256_castsi256_ps(alike)) & 0xff)
            return x + std::countr_zero(unsigned(unlike));
    }
    while (x < end && row[x] == value) ++x;
    return x;
}

VANTOREL_AVX2 int lastUnlikeAvx2(const uint* row, int from, int end, uint value) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    int x = end;
    for (; x - 8 >= from; x -= 8) {
        const __m256i alike = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x - 8)), v);
        if (const int unlike = ~_mm256_movemask_ps(_mm256_castsi256_ps(alike)) & 0xff)
            return x - std::countl_zero(unsigned(unlike) << 24);
    }
    while (x > from && row[x - 1] == value) --x;
    return x;
}

} // namespace

int nextUnlike(const uint* row, int from, int end, uint value) {
    if (widePixelLoops()) return nextUnlikeAvx2(row, from, end, value);
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    int x = from;
    for (; x + 4 <= end; x += 4) {
        const __m128i alike = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), v);
        if (const int unlike = ~_mm_movemask_ps(_mm_castsi128_ps(alike)) & 0xf) return x + std::countr_zero(unsigned(unlike));
    }
    while (x < end && row[x] == value) ++x;
    return x;
}

ShapeCoverage& ShapeCoverage::shared() {
    thread_local ShapeCoverage coverage;
    return coverage;
}

namespace {

// The same points bit for bit (QPainterPath's own comparison allows a little): the same coverage.
bool samePoints(const QPainterPath& a, const QPainterPath& b) {
    const int n = a.elementCount();
    if (n != b.elementCount() || a.fillRule() != b.fillRule()) return false;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = a.elementAt(i), f = b.elementAt(i);
        if (e.type != f.type || std::bit_cast<uint64_t>(e.x) != std::bit_cast<uint64_t>(f.x) ||
            std::bit_cast<uint64_t>(e.y) != std::bit_cast<uint64_t>(f.y))
            return false;
    }
    return true;
}

// One past the last x before `end`, from `from` on, whose coverage is not `value` (`from` where
// there is none).
int lastUnlike(const uint* row, int from, int end, uint value) {
    if (widePixelLoops()) return lastUnlikeAvx2(row, from, end, value);
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    int x = end;
    for (; x - 4 >= from; x -= 4) {
        const __m128i alike = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 4)), v);
        if (const int unlike = ~_mm_movemask_ps(_mm_castsi128_ps(alike)) & 0xf) return x - std::countl_zero(unsigned(unlike) << 28);
    }
    while (x > from && row[x - 1] == value) --x;
    return x;
}

} // namespace

void ShapeCoverage::cover(const QPainterPath& placed, const QRect& box) {
    ++uses_;
    int oldest = 0;
    for (int i = 0; i < kKept; ++i) {
        Kept& k = kept_[i];
        if (k.box == box && !box.isEmpty() && samePoints(k.shape, placed)) {
            k.lastUse = uses_;
            current_ = i;
            return;
        }
        if (k.lastUse < kept_[oldest].lastUse) oldest = i;
    }
    current_ = oldest;
    Kept& k = kept_[oldest];
    k.lastUse = uses_;
    k.box = box;
    k.shape = placed;
    if (box.isEmpty()) return;
    if (k.mask.width() < box.width() || k.mask.height() < box.height())
        k.mask = QImage(box.size().expandedTo(k.mask.size()), QImage::Format_ARGB32_Premultiplied);
    // Holes are mostly a player's size: past a full-HD frame's worth of masks, as with a hole
    // the size of the picture, only the one in use is kept.
    qsizetype held = 0;
    for (const Kept& other : kept_) held += other.mask.sizeInBytes();
    if (held > kKeptBytes)
        for (int i = 0; i < kKept; ++i)
            if (i != oldest) kept_[i] = Kept{};
    for (int y = 0; y < box.height(); ++y) std::fill_n(reinterpret_cast<uint*>(k.mask.scanLine(y)), box.width(), 0u);
    QPainter painter(&k.mask);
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
    if (s == 0) return true;

    const QPainterPath placed = placement.map(hole);
    const QRect box = placed.isEmpty() ? QRect() : pixelBox(placed.controlPointRect(), image->size());
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(image->constBits())); // as the painter writes them
    const qsizetype line = image->bytesPerLine() / 4;
    const int width = image->width();
    ShapeCoverage& inHole = ShapeCoverage::shared();
    inHole.cover(placed, box);
    // Everything between one row's last pixel of the hole and the next row's first is darkened
    // whole: one run where the rows lie one after another. Pixels counted along the rows.
    const auto darken = [&](qsizetype from, qsizetype to) {
        if (line == width) return blendSolidOverFlat(pixels + from, to - from, s);
        for (qsizetype y = from / width; y * width < to; ++y) {
            const qsizetype left = std::max(from - y * width, qsizetype(0)), right = std::min(to - y * width, qsizetype(width));
            blendSolidOverFlat(pixels + y * line + left, right - left, s);
        }
    };
    const int above = box.isEmpty() ? image->height() : box.top();
    const int below = box.isEmpty() ? image->height() : box.bottom() + 1;
    qsizetype clearFrom = 0;
    for (int y = above; y < below; ++y) {
        // Within the box the area covers what the hole leaves: runs clear of it whole, its
        // edge at the rest of the pixel.
        const uint* covered = inHole.row(y) - box.left();
        const int end = box.right() + 1;
        const int first = nextUnlike(covered, box.left(), end, 0);
        if (first == end) continue;
        const int last = lastUnlike(covered, first, end, 0);
        darken(clearFrom, qsizetype(y) * width + first);
        clearFrom = qsizetype(y) * width + last;
        uint* row = pixels + y * line;
        for (int x = first; x < last;) {
            const int clear = nextUnlike(covered, x, last, 0);
            if (clear > x) blendSolid(row + x, clear - x, s);
            for (x = clear; x < last && covered[x] != 0;) {
                x = nextUnlike(covered, x, last, 0xffffffffu); // wholly inside
                if (x == last || covered[x] == 0) break;
                const uint h = qAlpha(covered[x]);
                if (h != 255) row[x] = pixelOver(row[x], s, 255 - h);
                ++x;
            }
        }
    }
    darken(clearFrom, qsizetype(image->height()) * width);
    return true;
}

} // namespace vantorel
