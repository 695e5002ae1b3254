#include "engines/annotation/FrameDimming.h"

#include "engines/annotation/CoverageFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>
#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {
namespace {

uint channelsTimes(uint x, uint a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return uint(t) | uint(t >> 24);
}

// Each channel times keep / 255 as the painter rounds it: (t + t / 256 + 128) / 256.
__m128i keepOf(__m128i d, __m128i keep) {
    const __m128i mask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, mask), keep);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), keep);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    return _mm_or_si128(rb, _mm_andnot_si128(mask, ag));
}

int blendSse2(uint* target, int count, uint s) {
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - qAlpha(s))), source = _mm_set1_epi32(static_cast<int>(s));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(target + i);
        _mm_storeu_si128(p, _mm_add_epi32(keepOf(_mm_loadu_si128(p), keep), source));
    }
    return i;
}

__attribute__((target("avx2"))) int blendAvx2(uint* target, int count, uint s) {
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(255 - qAlpha(s))), source = _mm256_set1_epi32(static_cast<int>(s));
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(target + i);
        const __m256i d = _mm256_loadu_si256(p);
        __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, mask), keep);
        __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep);
        rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
        ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
        _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_or_si256(rb, _mm256_andnot_si256(mask, ag)), source));
    }
    return i;
}

const bool kAvx2 = [] {
    __builtin_cpu_init(); // may run before the runtime has set it up
    return __builtin_cpu_supports("avx2") != 0;
}();

// target = s + target × (255 - alpha of s) / 255 over a run, rounded as the painter blends a
// premultiplied solid colour source over.
void blendSolidRun(uint* target, int count, uint s) {
    if (qAlpha(s) == 255) {
        std::fill_n(target, count, s);
        return;
    }
    const uint keep = 255 - qAlpha(s);
    // Whole steps of aligned pixels: a step across two cache lines costs more than two.
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(target + i) & 31) != 0; ++i) target[i] = s + channelsTimes(target[i], keep);
    i += kAvx2 ? blendAvx2(target + i, count - i, s) : 0;
    i += blendSse2(target + i, count - i, s);
    for (; i < count; ++i) target[i] = s + channelsTimes(target[i], keep);
}

// The premultiplied colour the painter fills with: `colour` at the painter's opacity.
uint painterColour(const QColor& colour, double opacity) {
    // The raster engine keeps the painter's opacity in 256ths, cut short, and works the colour
    // out at 16 bits a channel.
    QRgba64 c = colour.rgba64();
    const auto opacity256 = static_cast<uint>(std::clamp(opacity, 0.0, 1.0) * 256);
    if (opacity256 != 256) c.setAlpha(static_cast<quint16>((uint(c.alpha()) * opacity256) >> 8));
    return c.premultiplied().toArgb32();
}

} // namespace

QRect pixelBox(const QRectF& r, const QSize& size) {
    const auto clamped = [](double v, int high) { return std::isfinite(v) ? std::clamp(v, 0.0, double(high)) : 0.0; };
    const int left = static_cast<int>(clamped(std::floor(r.left()) - 1, size.width()));
    const int top = static_cast<int>(clamped(std::floor(r.top()) - 1, size.height()));
    const int right = static_cast<int>(clamped(std::ceil(r.right()) + 1, size.width()));
    const int bottom = static_cast<int>(clamped(std::ceil(r.bottom()) + 1, size.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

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
    for (int y = 0; y < box.height(); ++y) std::fill_n(reinterpret_cast<uint*>(mask_.scanLine(y)), box.width(), 0u);
    QPainter painter(&mask_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-box.left(), -box.top());
    fillShape(painter, placed, QColor(Qt::white)); // white at coverage c is c in every channel
}

bool fillAroundHole(QPainter& painter, const QRectF& area, const QPainterPath& hole, const QColor& colour) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1) return false;
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.testRenderHint(QPainter::Antialiasing) || painter.viewTransformEnabled())
        return false;
    const QTransform placement = painter.worldTransform();
    // A pixel to spare: the area's own edges must not reach the picture.
    if (placement.type() > QTransform::TxScale ||
        !placement.mapRect(area).contains(QRectF(image->rect()).adjusted(-1, -1, 1, 1)))
        return false;
    const uint s = painterColour(colour, painter.opacity());
    if (s == 0) return true;

    const QPainterPath placed = placement.map(hole);
    const QRect box = placed.isEmpty() ? QRect() : pixelBox(placed.controlPointRect(), image->size());
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(image->constBits())); // as the painter writes them
    const qsizetype line = image->bytesPerLine() / 4;
    const int width = image->width();
    ShapeCoverage& inHole = ShapeCoverage::shared();
    inHole.cover(placed, box);
    for (int y = 0; y < image->height(); ++y) {
        uint* row = pixels + y * line;
        if (box.isEmpty() || y < box.top() || y > box.bottom()) {
            blendSolidRun(row, width, s);
            continue;
        }
        blendSolidRun(row, box.left(), s);
        blendSolidRun(row + box.right() + 1, width - box.right() - 1, s);
        // Within the box the area covers what the hole leaves: runs clear of it whole, its
        // edge at the rest of the pixel.
        const uint* covered = inHole.row(y) - box.left();
        const int end = box.right() + 1;
        for (int x = box.left(); x < end;) {
            int clear = x;
            while (clear < end && covered[clear] == 0) ++clear;
            blendSolidRun(row + x, clear - x, s);
            for (x = clear; x < end && covered[x] != 0; ++x) {
                const uint h = qAlpha(covered[x]);
                if (h == 255) continue;
                const uint c = channelsTimes(s, 255 - h);
                row[x] = c + channelsTimes(row[x], 255 - qAlpha(c));
            }
        }
    }
    return true;
}

} // namespace vantorel
