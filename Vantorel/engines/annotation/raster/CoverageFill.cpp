#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <vector>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "engines/annotation/raster/CoverageCells.h"
#include "engines/annotation/raster/PlainFill.h"

namespace vantorel {

QImage* plainPicture(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1) return nullptr;
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    return image;
}

QImage* plainTarget(QPainter& painter, const QPainterPath& path, const QTransform* inside, double reach) {
    QImage* image = plainPicture(painter);
    if (!image) return nullptr;
    if (inside && !QRectF(image->rect()).contains(inside->mapRect(path.controlPointRect().adjusted(-reach, -reach, reach, reach))))
        return nullptr;
    return image;
}

namespace {

// Sets a run of pixels to one colour, four at a time: the library's fill takes them one by one.
void fillPixels(uint* target, int count, uint colour) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), four);
    for (; i < count; ++i) target[i] = colour;
}

// A run of pixels at one coverage of the solid colour.
[[gnu::always_inline]] inline void putRun(uint* target, int count, uint solid, uint coverage) {
    if (coverage == 0) return;
    if (coverage == 255 && qAlpha(solid) == 255) {
        fillPixels(target, count, solid);
        return;
    }
    const uint s = byteMul(solid, coverage);
    // Most runs are a single pixel an edge crosses.
    if (count == 1) *target = s + byteMul(*target, qAlpha(~s));
    else blendRun(target, count, s, qAlpha(~s));
}

} // namespace

void fillPlain(QPainter& painter, QImage& image, const QPainterPath& path, const QPen* pen, const QColor& colour,
               const QTransform& transform, double scale) {
    const uint solid = painterSolid(colour, painter.opacity());
    if (qAlpha(solid) == 0) return;
    uint* pixels = pixelsOf(image);
    const qsizetype line = image.bytesPerLine() / 4;
    if (scalarLoops()) {
        rasterise(painter, image, path, pen, [&](int y, int from, int to, uint coverage) {
            putRun(pixels + y * line + from, to - from, solid, coverage);
        });
        return;
    }
    QRect window;
    bool winding = false;
    Coverage* coverage = edgesOf(transform, scale, image, path, pen, window, winding);
    if (!coverage) return;
    uint* origin = pixels + window.top() * line + window.left();
    if (avx2Loops()) return coverage->coverSolidAvx2(winding, origin, line, solid);
    const auto blend = coveredLoop<true>();
    coverage->sweepSpans<true>(
        winding, [&](int y, int from, int count, float* sums) { blend(origin + y * line + from, sums, count, solid, winding); },
        [&](int y, int from, int to, uint c) { putRun(origin + y * line + from, to - from, solid, c); });
}

namespace {

// A gradient: the brush's pixels are worked out where the shape covers them, then put down
// through the coverage, as the painter blends a gradient's pixels at each span's coverage.
void fillGradient(QPainter& painter, QImage& image, const QPainterPath& path, const QBrush& brush) {
    const QRect window = pixelsUnder(painter.combinedTransform().mapRect(path.controlPointRect()), image.rect(), 1);
    if (window.isEmpty()) return;
    const QTransform placement = painter.combinedTransform() * QTransform::fromTranslate(-window.left(), -window.top());
    thread_local LinearGradientShade linear;
    thread_local std::vector<uint> worked;
    const bool workedOut = linear.setUp(brush, placement, painter.opacity(), window.size());
    thread_local QImage shade;
    if (workedOut) {
        worked.resize(size_t(window.width()));
    } else {
        // Only the painter knows this brush's pixels: it paints them over the whole window.
        if (shade.width() < window.width() || shade.height() < window.height())
            shade = QImage(window.size().expandedTo(shade.size()), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&shade);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setOpacity(painter.opacity()); // the painter folds its opacity into the gradient's colours
        QBrush placed = brush;
        placed.setTransform(brush.transform() * placement);
        p.fillRect(QRect(QPoint(0, 0), window.size()), placed);
    }
    uint* pixels = pixelsOf(image);
    const qsizetype line = image.bytesPerLine() / 4;
    // The brush's pixels from..to - 1 of row y.
    const auto brushRow = [&](int y, int from, int to) -> const uint* {
        if (!workedOut) return reinterpret_cast<const uint*>(shade.constScanLine(y - window.top())) + (from - window.left());
        linear.row(worked.data(), from - window.left(), y - window.top(), to - from);
        return worked.data();
    };
    // Pixel x of row y's place in the brush's colour table and its step per pixel, worked out
    // once a row: a row is put down as several spans and runs.
    int steppedRow = -1;
    std::pair<int, int> rowStart;
    const auto along = [&](int y, int x) {
        if (y != steppedRow) {
            steppedRow = y;
            rowStart = linear.along(0, y - window.top());
        }
        return std::pair(rowStart.first + (x - window.left()) * rowStart.second, rowStart.second);
    };
    // A run of pixels at one coverage, within the window.
    const auto putRun = [&](int y, int from, int to, uint coverage) {
        if (coverage == 0 || y < window.top() || y > window.bottom()) return;
        from = std::max(from, window.left());
        to = std::min(to, window.right() + 1);
        if (from >= to) return;
        uint* target = pixels + y * line;
        if (coverage == 255 && workedOut) {
            // A row of one colour is a solid run; any other is worked out as it is put down.
            const auto [fixed, step] = along(y, from);
            if (step == 0) return blendSolid(target + from, to - from, linear.table()[tableIndex(fixed)]);
        }
        const uint* source = brushRow(y, from, to);
        if (coverage == 255) return blendPixels(target + from, source, to - from);
        for (int x = from; x < to; ++x) {
            const uint s = byteMul(source[x - from], coverage);
            target[x] = s + byteMul(target[x], qAlpha(~s));
        }
    };
    if (scalarLoops()) {
        rasterise(painter, image, path, nullptr, putRun);
        return;
    }
    QRect cover;
    bool winding = false;
    Coverage* coverage = edgesOf(painter, image, path, nullptr, cover, winding);
    if (!coverage) return;
    // The AVX2 loops shade and blend each row as they sum it, where the cells lie within the
    // window the shade is worked out for.
    if (workedOut && avx2Loops() && window.contains(cover)) {
        const int dx = cover.left() - window.left(), dy = cover.top() - window.top();
        // Through a pointer the compiler cannot trace to the thread's storage: it would otherwise
        // find the shade again there for every row, in a call that costs the pixel loops their
        // registers.
        const LinearGradientShade* shade = &linear;
        asm("" : "+r"(shade));
        return coverage->coverShadedAvx2(winding, pixels + cover.top() * line + cover.left(), line, shade->table(),
                                         [&](int y) { return shade->along(dx, y + dy); });
    }
    coverage->sweepSpans(
        winding,
        [&](int y, int from, int count, float* sums) {
            y += cover.top();
            from += cover.left();
            if (y < window.top() || y > window.bottom()) return;
            const int start = std::max(from, window.left()), to = std::min(from + count, window.right() + 1);
            if (start >= to) return;
            uint* target = pixels + y * line + start;
            float* covered = sums + (start - from);
            if (workedOut) {
                const auto [fixed, step] = along(y, start);
                if (step == 0) return blendCovered(target, covered, to - start, linear.table()[tableIndex(fixed)], winding);
            }
            blendShaded(target, brushRow(y, start, to), covered, to - start, winding);
        },
        [&](int y, int from, int to, uint c) { putRun(cover.top() + y, cover.left() + from, cover.left() + to, c); });
}

} // namespace

void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    const Qt::BrushStyle style = brush.style();
    const bool gradient = (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
                           style == Qt::ConicalGradientPattern) &&
                          brush.gradient()->coordinateMode() == QGradient::LogicalMode;
    QImage* image = style == Qt::SolidPattern || gradient ? plainTarget(painter, path) : nullptr;
    if (!image) return painter.fillPath(path, brush);
    if (gradient) return fillGradient(painter, *image, path, brush);
    const QTransform transform = painter.combinedTransform();
    fillPlain(painter, *image, path, nullptr, brush.color(), transform, scaleOf(transform));
}

} // namespace vantorel
