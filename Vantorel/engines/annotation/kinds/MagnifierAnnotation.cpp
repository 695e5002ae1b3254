#include "engines/annotation/kinds/MagnifierAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/raster/CoverageFill.h"
#include "engines/annotation/raster/FrameDimming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kDimming = 0.4;
constexpr double kOuterRing = 2.5; // in stroke widths
constexpr double kInnerInset = 2;
constexpr double kInnerRing = 0.5;
constexpr double kCrosshairArm = 0.15; // of the radius

// The raster engine's fixed point for texture positions: 16 bits of fraction, a sample's
// position taken half a pixel back.
constexpr int kFixedScale = 1 << 16;
constexpr int kHalfPoint = 1 << 15;

// How much of pixel `p` (its left or top at p) lies between `from` and `to`.
double coveredPart(int p, double from, double to) {
    return std::clamp(std::min(to, p + 1.0) - std::max(from, double(p)), 0.0, 1.0);
}

// A row of the picture blended between two of its rows as the raster engine does for a simple
// enlargement: top × (256 - d) + bottom × d, cut short to 8 bits, red and blue apart from alpha
// and green.
void blendRows(const uint* top, const uint* bottom, int width, int d, uint* rb, uint* ag) {
    const uint keep = 256 - d;
    for (int x = 0; x < width; ++x) {
        const uint t = top[x], b = bottom[x];
        rb[x] = (((t & 0xff00ff) * keep + (b & 0xff00ff) * d) >> 8) & 0xff00ff;
        ag[x] = ((((t >> 8) & 0xff00ff) * keep + ((b >> 8) & 0xff00ff) * d) >> 8) & 0xff00ff;
    }
}

// `count` samples of a row blended by blendRows, from texture position `fx` on in steps of
// `step`: two neighbours mixed as the raster engine mixes them, cut short to 8 bits.
void sampleRow(uint* out, int count, int fx, int step, const uint* rb, const uint* ag, int width) {
    for (int i = 0; i < count; ++i, fx += step) {
        const int x1 = std::clamp(fx >> 16, 0, width - 1), x2 = std::clamp((fx >> 16) + 1, 0, width - 1);
        const uint d = (fx & 0xffff) >> 8, keep = 256 - d;
        out[i] = (((rb[x1] * keep + rb[x2] * d) & 0xff00ff00) >> 8) | ((ag[x1] * keep + ag[x2] * d) & 0xff00ff00);
    }
}

#define VANTOREL_AVX2 __attribute__((target("avx2")))

// The lens's loops eight pixels at a time where the pixel loops in use are AVX2 or wider, with
// the same integer arithmetic as the loops above.
VANTOREL_AVX2 void blendRowsAvx2(const uint* top, const uint* bottom, int width, int d, uint* rb, uint* ag) {
    const __m256i keep = _mm256_set1_epi32(256 - d), down = _mm256_set1_epi32(d), mask = _mm256_set1_epi32(0xff00ff);
    const auto mix = [&](__m256i t, __m256i b) VANTOREL_AVX2 {
        const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(t, mask), keep),
                                             _mm256_mullo_epi32(_mm256_and_si256(b, mask), down));
        return _mm256_and_si256(_mm256_srli_epi32(sum, 8), mask);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rb + x), mix(t, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ag + x), mix(_mm256_srli_epi32(t, 8), _mm256_srli_epi32(b, 8)));
    }
    blendRows(top + x, bottom + x, width - x, d, rb + x, ag + x);
}

VANTOREL_AVX2 void sampleRowAvx2(uint* out, int count, int fx, int step, const uint* rb, const uint* ag, int width) {
    __m256i at = _mm256_add_epi32(_mm256_set1_epi32(fx), _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i stride = _mm256_set1_epi32(8 * step), zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(width - 1),
                  one = _mm256_set1_epi32(1), whole = _mm256_set1_epi32(256), low = _mm256_set1_epi32(0xff),
                  high = _mm256_set1_epi32(static_cast<int>(0xff00ff00));
    const auto* rbs = reinterpret_cast<const int*>(rb);
    const auto* ags = reinterpret_cast<const int*>(ag);
    // Enlarged by 1.4 or more, eight samples' neighbours lie within eight pixels from the first
    // one's: they are picked out of eight loaded there, at less than the cost of gathering them.
    const bool near = 7 * step <= 5 * kFixedScale;
    int i = 0;
    for (; i + 8 <= count; i += 8, at = _mm256_add_epi32(at, stride)) {
        const __m256i whole1 = _mm256_srai_epi32(at, 16);
        const __m256i x1 = _mm256_min_epi32(_mm256_max_epi32(whole1, zero), last);
        const __m256i x2 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(whole1, one), zero), last);
        const __m256i d = _mm256_and_si256(_mm256_srli_epi32(at, 8), low), keep = _mm256_sub_epi32(whole, d);
        __m256i rb1, rb2, ag1, ag2;
        if (near) {
            const int first = _mm256_cvtsi256_si32(x1);
            const __m256i from = _mm256_set1_epi32(first), i1 = _mm256_sub_epi32(x1, from), i2 = _mm256_sub_epi32(x2, from);
            const __m256i rbs8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rbs + first));
            const __m256i ags8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ags + first));
            rb1 = _mm256_permutevar8x32_epi32(rbs8, i1);
            rb2 = _mm256_permutevar8x32_epi32(rbs8, i2);
            ag1 = _mm256_permutevar8x32_epi32(ags8, i1);
            ag2 = _mm256_permutevar8x32_epi32(ags8, i2);
        } else {
            rb1 = _mm256_i32gather_epi32(rbs, x1, 4);
            rb2 = _mm256_i32gather_epi32(rbs, x2, 4);
            ag1 = _mm256_i32gather_epi32(ags, x1, 4);
            ag2 = _mm256_i32gather_epi32(ags, x2, 4);
        }
        const __m256i rbMix = _mm256_add_epi32(_mm256_mullo_epi32(rb1, keep), _mm256_mullo_epi32(rb2, d));
        const __m256i agMix = _mm256_add_epi32(_mm256_mullo_epi32(ag1, keep), _mm256_mullo_epi32(ag2, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_srli_epi32(_mm256_and_si256(rbMix, high), 8), _mm256_and_si256(agMix, high)));
    }
    sampleRow(out + i, count - i, fx + i * step, step, rb, ag, width);
}

// A row's coverage, the circle's `inside` within the rectangle's `across` and `down`, in 255ths
// rounded as the scalar loop rounds them (a coverage of 255 keeps the other one as it is).
VANTOREL_AVX2 int lensCoverageAvx2(uint* cover, const uint* inside, const uint* across, uint down, int count) {
    const __m256i half = _mm256_set1_epi32(127), reciprocal = _mm256_set1_epi32(0x8081), downs = _mm256_set1_epi32(static_cast<int>(down));
    const auto div255 = [&](__m256i x) VANTOREL_AVX2 { return _mm256_srli_epi32(_mm256_mullo_epi32(x, reciprocal), 23); };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i c = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + i)), 24);
        const __m256i r = div255(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(across + i)), downs), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cover + i), div255(_mm256_add_epi32(_mm256_mullo_epi32(c, r), half)));
    }
    return i;
}

// The plain case of CoverageFill.h, at full opacity.
bool plainPainter(QPainter& painter) {
    return plainPicture(painter) && !painter.viewTransformEnabled() && painter.opacity() == 1;
}

} // namespace

MagnifierAnnotation::MagnifierAnnotation(AnnotationCommon common, std::vector<QPointF> c, double zoom)
    : Annotation(std::move(common)), corners(std::move(c)), zoomFactor(zoom) {}

MagnifierAnnotation::MagnifierAnnotation(AnnotationCommon common, QPointF c, double r, double zoom)
    : MagnifierAnnotation(std::move(common), {{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x() + r, c.y() + r},
                                              {c.x() - r, c.y() + r}}, zoom) {}

QPointF MagnifierAnnotation::lensCenter() const { return DrawingGeometry::pointsBounds(corners).center(); }

double MagnifierAnnotation::lensRadius() const { return DrawingGeometry::pointsBounds(corners).width() / 2; }

QRectF MagnifierAnnotation::lensSquare() const {
    const QPointF c = lensCenter();
    const double r = lensRadius();
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

QPainterPath MagnifierAnnotation::dimmingCutout() const {
    QPainterPath circle;
    // A lens without corners has no centre: its cut-out is empty and the frame is not dimmed.
    if (!corners.empty()) circle.addEllipse(lensSquare());
    return circle;
}

double MagnifierAnnotation::dimmingOpacity() const { return corners.empty() ? 0 : kDimming * opacity; }

std::shared_ptr<MagnifierAnnotation> MagnifierAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number;
    double zoom = kDefaultZoom;
    if (const auto z = number(member(data, "zoomFactor")); z && *z > 0) zoom = *z;
    const auto corners = drawing_data::storedCorners(data, [&]() -> std::optional<std::vector<QPointF>> {
        const auto position = point(member(data, "position"));
        if (!position) return std::nullopt;
        return squareAround(*position, number(member(data, "radius")).value_or(80));
    });
    return corners ? std::make_shared<MagnifierAnnotation>(std::move(common), *corners, zoom) : nullptr;
}

void MagnifierAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible || corners.empty()) return;
    const double w = strokeWidth;
    const QRectF square = lensSquare();
    QPainterPath outer;
    outer.addEllipse(square);
    strokeShape(painter, outer, FamilyStroke::pen(FamilyStroke::faded(color, opacity), kOuterRing * w, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath inner;
    const double inset = kInnerInset * w;
    inner.addEllipse(square.adjusted(inset, inset, -inset, -inset));
    strokeShape(painter, inner, FamilyStroke::pen(FamilyStroke::faded(color, 0.3 * opacity), kInnerRing * w, Qt::FlatCap, Qt::MiterJoin));
    const QPointF c = lensCenter();
    const double arm = kCrosshairArm * lensRadius();
    QPainterPath cross(QPointF(c.x() - arm, c.y()));
    cross.lineTo(c.x() + arm, c.y());
    cross.moveTo(c.x(), c.y() - arm);
    cross.lineTo(c.x(), c.y() + arm);
    strokeShape(painter, cross, FamilyStroke::pen(FamilyStroke::faded(color, 0.5 * opacity), kInnerRing * w, Qt::FlatCap, Qt::MiterJoin));
}

bool drawLensPicture(QPainter& painter, const QPainterPath& circle, const QImage& image, const QRectF& rect) {
    if (!plainPainter(painter) || image.isNull() || image.devicePixelRatio() != 1 ||
        (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32))
        return false;
    const QTransform world = painter.worldTransform();
    if (world.type() > QTransform::TxScale || rect.isEmpty()) return false;
    // As the raster engine places a picture drawn into a rectangle: over the rectangle, a
    // 65536th of a pixel over, then inverted.
    QTransform placement = world;
    placement.translate(rect.x(), rect.y());
    placement.scale(rect.width() / image.width(), rect.height() / image.height());
    if (placement.type() != QTransform::TxScale || placement.m11() <= 0 || placement.m22() <= 0) return false;
    const QTransform inverse = (QTransform::fromTranslate(1.0 / kFixedScale, 1.0 / kFixedScale) * placement).inverted();
    const int step = static_cast<int>(inverse.m11() * kFixedScale);
    // A reduction to less than half, an enlargement more than eightfold and positions past its
    // fixed-point range take other ways.
    auto& target = *static_cast<QImage*>(painter.device());
    if (step <= 0 || step > 2 * kFixedScale || inverse.m22() < 1.0 / 8 || target.width() > 8192 || target.height() > 8192 ||
        std::abs(inverse.dx()) > 8192 || std::abs(inverse.dy()) > 8192)
        return false;

    const QRectF placedRect = world.mapRect(rect);
    const QPainterPath placedCircle = world.map(circle);
    const QRect circleBox = pixelBox(placedCircle.controlPointRect(), target.size());
    const QRect box = circleBox & pixelBox(placedRect, target.size());
    if (box.isEmpty() || placedCircle.isEmpty()) return true;
    // The circle's coverage over its own box, as its darkening has just worked it out.
    ShapeCoverage& inCircle = ShapeCoverage::shared();
    inCircle.cover(placedCircle, circleBox);

    const int width = image.width(), height = image.height();
    // Eight to spare past the row: sampleRowAvx2 loads eight from any of its pixels.
    thread_local std::vector<uint> rb, ag;
    rb.resize(size_t(width) + 8);
    ag.resize(size_t(width) + 8);
    auto* pixels = reinterpret_cast<uint*>(const_cast<uchar*>(target.constBits())); // as the painter writes them
    const qsizetype line = target.bytesPerLine() / 4;
    const double top = placedRect.top(), bottom = placedRect.bottom();
    // The rectangle's coverage of each of the box's columns, in 255ths; the row's coverage.
    thread_local std::vector<uint> columns;
    thread_local std::vector<uint> coverage;
    columns.resize(size_t(box.width()));
    coverage.resize(size_t(box.width()));
    uint* const across = columns.data();
    uint* const cover = coverage.data();
    for (int i = 0; i < box.width(); ++i)
        across[i] = static_cast<uint>(std::lround(255 * coveredPart(box.left() + i, placedRect.left(), placedRect.right())));
    thread_local std::vector<uint> sampled;
    sampled.resize(size_t(box.width()));
    uint* const samples = sampled.data();
    uint* const rbRow = rb.data();
    uint* const agRow = ag.data();
    const double m11 = inverse.m11(), m22 = inverse.m22(), dx = inverse.dx(), dy = inverse.dy();
    const bool wide = widePixelLoops();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double rowCover = coveredPart(y, top, bottom);
        if (rowCover == 0) continue;
        const int fy = static_cast<int>((m22 * (y + 0.5) + dy) * kFixedScale) - kHalfPoint;
        int y1 = fy >> 16, y2 = y1 + 1;
        if (y1 < 0) y1 = y2 = 0;
        else if (y1 >= height - 1) y1 = y2 = height - 1;
        (wide ? blendRowsAvx2 : blendRows)(reinterpret_cast<const uint*>(image.constScanLine(y1)),
                                                   reinterpret_cast<const uint*>(image.constScanLine(y2)), width,
                                                   (fy & 0xffff) >> 8, rbRow, agRow);
        // The circle's coverage within the rectangle's: each run of one coverage is a span of
        // its own, its texture position worked out afresh at its first pixel.
        const uint* inside = inCircle.row(y) + (box.left() - circleBox.left());
        const auto down = static_cast<uint>(std::lround(rowCover * 255));
        for (int i = wide ? lensCoverageAvx2(cover, inside, across, down, box.width()) : 0; i < box.width(); ++i) {
            const uint c = qAlpha(inside[i]);
            const uint r = down == 255 ? across[i] : (across[i] * down + 127) / 255;
            cover[i] = r == 255 ? c : (c * r + 127) / 255;
        }
        uint* row = pixels + y * line;
        for (int i = 0; i < box.width();) {
            const uint c = cover[i];
            const int end = nextUnlike(cover, i + 1, box.width(), c);
            if (c == 0) {
                i = end;
                continue;
            }
            const int x = box.left() + i;
            const int fx = static_cast<int>((m11 * (x + 0.5) + dx) * kFixedScale) - kHalfPoint;
            (wide ? sampleRowAvx2 : sampleRow)(samples, end - i, fx, step, rbRow, agRow, width);
            if (c == 255) {
                blendPixels(row + x, samples, end - i);
            } else {
                for (int k = 0; k < end - i; ++k) row[x + k] = pixelOver(row[x + k], samples[k], c);
            }
            i = end;
        }
    }
    return true;
}

} // namespace vantorel
