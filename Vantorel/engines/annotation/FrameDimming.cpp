#include "engines/annotation/FrameDimming.h"

#include "engines/annotation/CoverageFill.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

#define VANTOREL_AVX2 __attribute__((target("avx2")))

const bool darkenWithAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}();

// 16-bit lanes x × f / 255, rounded as the painter's blend rounds.
VANTOREL_AVX2 __m256i darkenMulRound(__m256i x, __m256i f) {
    x = _mm256_mullo_epi16(x, f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(0x80)), 8);
}

// blendSolid's pixels over a run of a picture that is mostly flat (clear, or darkened before):
// pixels alike the last one worked out take its result without the arithmetic.
VANTOREL_AVX2 void darkenRunAvx2(uint* target, qsizetype count, uint s) {
    const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi16(static_cast<short>(qAlpha(~s))),
                  source = _mm256_set1_epi32(static_cast<int>(s)), last = _mm256_set1_epi32(7);
    const auto blend = [&](__m256i d) VANTOREL_AVX2 {
        const __m256i lo = darkenMulRound(_mm256_unpacklo_epi8(d, zero), factor), hi = darkenMulRound(_mm256_unpackhi_epi8(d, zero), factor);
        return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), source);
    };
    __m256i before = _mm256_set1_epi32(static_cast<int>(target[0])), after = blend(before);
    const __m256i all = _mm256_set1_epi32(-1);
    const auto darken8 = [&](__m256i* at, __m256i d) VANTOREL_AVX2 {
        if (_mm256_testc_si256(_mm256_cmpeq_epi32(d, before), all)) return _mm256_storeu_si256(at, after);
        const __m256i r = blend(d);
        _mm256_storeu_si256(at, r);
        before = _mm256_permutevar8x32_epi32(d, last);
        after = _mm256_permutevar8x32_epi32(r, last);
    };
    qsizetype i = 0;
    for (; i + 32 <= count; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i d0 = _mm256_loadu_si256(at), d1 = _mm256_loadu_si256(at + 1), d2 = _mm256_loadu_si256(at + 2),
                      d3 = _mm256_loadu_si256(at + 3);
        const __m256i alike = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(d0, before), _mm256_cmpeq_epi32(d1, before)),
                                               _mm256_and_si256(_mm256_cmpeq_epi32(d2, before), _mm256_cmpeq_epi32(d3, before)));
        if (_mm256_testc_si256(alike, all)) {
            for (int k = 0; k < 4; ++k) _mm256_storeu_si256(at + k, after);
            continue;
        }
        darken8(at, d0);
        darken8(at + 1, d1);
        darken8(at + 2, d2);
        darken8(at + 3, d3);
    }
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        darken8(at, _mm256_loadu_si256(at));
    }
    if (i < count) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto* at = reinterpret_cast<int*>(target + i);
        _mm256_maskstore_epi32(at, lanes, blend(_mm256_maskload_epi32(at, lanes)));
    }
    _mm256_zeroupper();
}

// As blendSolid, for the long runs of a darkening.
void darkenRun(uint* target, qsizetype count, uint s) {
    if (count <= 0) return;
    if (!darkenWithAvx2 || qAlpha(s) == 255 || count < 16) return blendSolid(target, static_cast<int>(count), s);
    darkenRunAvx2(target, count, s);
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
    // Rows clear of the hole's box one run where they lie one after another.
    const int above = box.isEmpty() ? image->height() : box.top();
    const int below = box.isEmpty() ? image->height() : box.bottom() + 1;
    const auto darkenRows = [&](int from, int to) {
        if (line == width) return darkenRun(pixels + from * line, qsizetype(to - from) * width, s);
        for (int y = from; y < to; ++y) darkenRun(pixels + y * line, width, s);
    };
    darkenRows(0, above);
    darkenRows(below, image->height());
    for (int y = above; y < below; ++y) {
        uint* row = pixels + y * line;
        darkenRun(row, box.left(), s);
        darkenRun(row + box.right() + 1, width - box.right() - 1, s);
        // Within the box the area covers what the hole leaves: runs clear of it whole, its
        // edge at the rest of the pixel.
        const uint* covered = inHole.row(y) - box.left();
        const int end = box.right() + 1;
        for (int x = box.left(); x < end;) {
            int clear = x;
            while (clear < end && covered[clear] == 0) ++clear;
            blendSolid(row + x, clear - x, s);
            for (x = clear; x < end && covered[x] != 0; ++x) {
                const uint h = qAlpha(covered[x]);
                if (h == 255) continue;
                row[x] = pixelOver(row[x], s, 255 - h);
            }
        }
    }
    return true;
}

} // namespace vantorel
