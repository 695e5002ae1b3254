#include "engines/annotation/raster/CoverageCells.h"

#include <cmath>
#include <limits>

#include <QPainterPath>
#include <QTransform>

#include "engines/annotation/raster/FlatOutlines.h"

namespace vantorel {

QRect pixelsUnder(const QRectF& r, const QRect& picture, int margin) {
    // Held within a pixel past the bounds first, a value's floor and ceiling are those of its
    // integer part, without the library's calls; a value not finite takes the low bound.
    // The floor, or with `up` the ceiling.
    const auto rounded = [](double v, int low, int high, bool up) {
        if (!std::isfinite(v)) return low;
        const double held = std::clamp(v, double(low) - 1, double(high) + 1);
        const int whole = static_cast<int>(held);
        return std::clamp(up ? whole + (held > whole) : whole - (held < whole), low, high);
    };
    const int left = rounded(r.left(), picture.left() + margin, picture.right() + 1 + margin, false) - margin;
    const int top = rounded(r.top(), picture.top() + margin, picture.bottom() + 1 + margin, false) - margin;
    const int right = rounded(r.right(), picture.left() - margin, picture.right() + 1 - margin, true) + margin;
    const int bottom = rounded(r.bottom(), picture.top() - margin, picture.bottom() + 1 - margin, true) + margin;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

uint* pixelsOf(QImage& image) {
    // The raster engine writes into the picture's pixels as it paints; so does this.
    return reinterpret_cast<uint*>(const_cast<uchar*>(image.constBits()));
}

namespace {

// A point placed by an affine transform, x and y side by side: m11 x + m21 y + dx and
// m12 x + m22 y + dy (`byX` holds m11 and m12, `byY` m21 and m22); the least and greatest so far
// take it as std::min and std::max would.
[[gnu::always_inline]] inline void placePoint(const QPointF* from, QPointF* to, __m128d byX, __m128d byY, __m128d shift,
                                              __m128d& low, __m128d& high) {
    const __m128d p = _mm_loadu_pd(reinterpret_cast<const double*>(from));
    const __m128d q = _mm_add_pd(_mm_add_pd(_mm_mul_pd(byX, _mm_unpacklo_pd(p, p)), _mm_mul_pd(byY, _mm_unpackhi_pd(p, p))), shift);
    _mm_storeu_pd(reinterpret_cast<double*>(to), q);
    low = _mm_min_pd(q, low);
    high = _mm_max_pd(q, high);
}

// The same for `count` points, two at a time: the same products and sums, lane by lane.
VANTOREL_AVX2 void placePointsAvx2(const QPointF* from, QPointF* to, size_t count, __m128d byX, __m128d byY, __m128d shift,
                                   __m128d& low, __m128d& high) {
    const __m256d byX2 = _mm256_set_m128d(byX, byX), byY2 = _mm256_set_m128d(byY, byY), shift2 = _mm256_set_m128d(shift, shift);
    __m256d low2 = _mm256_set_m128d(low, low), high2 = _mm256_set_m128d(high, high);
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256d p = _mm256_loadu_pd(reinterpret_cast<const double*>(from + i));
        const __m256d q = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(byX2, _mm256_unpacklo_pd(p, p)), _mm256_mul_pd(byY2, _mm256_unpackhi_pd(p, p))), shift2);
        _mm256_storeu_pd(reinterpret_cast<double*>(to + i), q);
        low2 = _mm256_min_pd(q, low2);
        high2 = _mm256_max_pd(q, high2);
    }
    low = _mm_min_pd(_mm256_castpd256_pd128(low2), _mm256_extractf128_pd(low2, 1));
    high = _mm_max_pd(_mm256_castpd256_pd128(high2), _mm256_extractf128_pd(high2, 1));
    if (i < count) placePoint(from + i, to + i, byX, byY, shift, low, high);
}

} // namespace

Coverage* edgesOf(const QTransform& transform, double scale, const QImage& image, const QPainterPath& path, const QPen* pen,
                  QRect& window, bool& winding) {
    freshRegisters();
    const FlatOutline& outline = flatOutline(path, pen, scale);
    if (outline.points.empty()) return nullptr;
    // The outline's points placed on the picture.
    thread_local std::vector<QPointF> placed;
    const size_t count = outline.points.size();
    placed.resize(count);
    const QPointF* from = outline.points.data();
    QPointF* to = placed.data();
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    if (transform.type() == QTransform::TxProject) {
        for (size_t i = 0; i < count; ++i) {
            const QPointF q = transform.map(from[i]);
            to[i] = q;
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            top = std::min(top, q.y());
            bottom = std::max(bottom, q.y());
        }
    } else {
        const __m128d byX = _mm_set_pd(transform.m12(), transform.m11()), byY = _mm_set_pd(transform.m22(), transform.m21()),
                      shift = _mm_set_pd(transform.dy(), transform.dx());
        __m128d low = _mm_set1_pd(left), high = _mm_set1_pd(right);
        if (avx2Loops()) placePointsAvx2(from, to, count, byX, byY, shift, low, high);
        else
            for (size_t i = 0; i < count; ++i) placePoint(from + i, to + i, byX, byY, shift, low, high);
        left = _mm_cvtsd_f64(low);
        top = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        right = _mm_cvtsd_f64(high);
        bottom = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
    if (!(left <= right && top <= bottom)) return nullptr;
    window = pixelsUnder(QRectF(QPointF(left, top), QPointF(right, bottom)), image.rect(), 1);
    if (window.isEmpty()) return nullptr;
    thread_local Coverage coverage;
    coverage.reset(window.width(), window.height(), image.width() - 1 - window.right());
    coverage.edges(placed.data(), outline.ends, QPointF(window.left(), window.top()));
    winding = outline.winding;
    return &coverage;
}

Coverage* edgesOf(const QPainter& painter, const QImage& image, const QPainterPath& path, const QPen* pen, QRect& window,
                  bool& winding) {
    const QTransform transform = painter.combinedTransform();
    return edgesOf(transform, scaleOf(transform), image, path, pen, window, winding);
}

} // namespace vantorel
