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

// Coverage's AVX2 sweeps of fills, which blend the pixels as they sum the cells, in one pass: only
// the fills below call them, and the gradient's take its row lambda.

inline void Coverage::coverSolidAvx2(bool winding, uint* origin, qsizetype line, uint solid) {
    winding ? coverSolidAvx2<true>(origin, line, solid) : coverSolidAvx2<false>(origin, line, solid);
}

template <class Rows>
inline void Coverage::coverShadedAvx2(bool winding, uint* origin, qsizetype line, const uint* table, const Rows& rows) {
    winding ? coverShadedAvx2<true>(origin, line, table, rows) : coverShadedAvx2<false>(origin, line, table, rows);
}

template <bool winding, class Rows>
inline VANTOREL_AVX2 void Coverage::coverShadedAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows) {
    const int step = rows(0).second, size = std::abs(step);
    if (step == 0) return coverFlatRowsAvx2<winding>(origin, line, table, rows);
    if (size <= kFixedSize) return coverSteppedRowsAvx2<winding>(origin, line, Shades<8>(table, 0, step), rows);
    if (size <= 2 * kFixedSize) return coverSteppedRowsAvx2<winding>(origin, line, Shades<16>(table, 0, step), rows);
    coverSteppedRowsAvx2<winding>(origin, line, Shades<0>(table, 0, step), rows);
}

template <bool winding, class Cover, class Put>
[[gnu::always_inline]] inline VANTOREL_AVX2 void Coverage::across(const uint64_t* bits, int first, int end, const Cover& cover, const Put& put) const {
    if (end - first <= kNarrowRow) return void(cover(first, end - first, stride_ - first, end - first, 0.f));
    float sum = 0;
    for (int x = first; x < end;) {
        int next = end;
        const int spanEnd = stretchEnd(bits, x, end, next);
        sum = next < end ? cover(x, spanEnd - x, next - x, next - x, sum) : cover(x, spanEnd - x, stride_ - x, spanEnd - x, sum);
        if (spanEnd < end) put(spanEnd, next, coverageOf(sum, winding));
        x = next;
    }
}

template <class Body>
[[gnu::always_inline]] inline VANTOREL_AVX2 void Coverage::eachRowAvx2(uint* origin, qsizetype line, const Body& body) {
    for (int y = 0; y < height_; ++y) {
        const int first = first_[y], last = last_[y];
        if (first > last) continue;
        float* row = cells_.data() + size_t(y) * stride_;
        uint* pixels = origin + y * line;
        uint64_t* bits = touched_.data() + size_t(y) * words_;
        const int end = std::min(last + 1, width_);
        body(y, row, pixels, bits, first, end);
        // clearRow(), on the locals.
        clearBits(bits, first, last);
        if (last >= end) row[width_] = row[width_ + 1] = row[width_ + 2] = 0;
    }
}

template <bool winding, class Rows>
inline VANTOREL_AVX2 void Coverage::coverFlatRowsAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows) {
    eachRowAvx2(origin, line, [&](int y, float* row, uint* pixels, uint64_t* bits, int first, int end)
                                  VANTOREL_AVX2 __attribute__((always_inline)) {
        const uint solid = table[tableIndex(rows(y).first)];
        const __m256i source = _mm256_set1_epi32(static_cast<int>(solid)),
                      colour = _mm256_unpacklo_epi8(source, _mm256_setzero_si256());
        across<winding>(
            bits, first, end,
            [&](int x, int count, int room, int, float sum)
                VANTOREL_AVX2 { return coverCellsAvx2(pixels + x, row + x, count, room, reach_ - x, sum, colour, winding); },
            [&](int x, int to, uint coverage) VANTOREL_AVX2 { putRunAvx2(pixels + x, to - x, solid, source, coverage); });
    });
}

template <bool winding, int reach, class Rows>
inline VANTOREL_AVX2 void Coverage::coverSteppedRowsAvx2(uint* origin, qsizetype line, const Shades<reach> steps, const Rows& rows) {
    eachRowAvx2(origin, line, [&](int y, float* row, uint* pixels, uint64_t* bits, int first, int end)
                                  VANTOREL_AVX2 __attribute__((always_inline)) {
        const int fixed = rows(y).first;
        const bool ahead = y + kRowsAhead < height_;
        const auto put = [&](const auto shades) VANTOREL_AVX2 __attribute__((always_inline)) {
            if (end - first > kNarrowRow) {
                int next = end, after = end;
                const int spanEnd = stretchEnd(bits, first, end, next);
                if (next < end && spanEnd - first <= 8 && end - next <= 8 && next + 8 <= reach_ &&
                    stretchEnd(bits, next, end, after) >= end)
                    return coverEdgesAvx2<winding>(pixels, row, first, spanEnd - first, next, end - next, shades,
                                                   ahead ? pixels + kRowsAhead * line : nullptr);
            }
            // The pixels the last stretch's cells put down, past which its run starts.
            int done = 0;
            across<winding>(
                bits, first, end,
                [&](int x, int count, int room, int free, float sum) VANTOREL_AVX2 {
                    ShadeBrush<std::remove_cvref_t<decltype(shades)>> brush{shades};
                    brush.shades.skip(x);
                    // The row's pixels past the cells are written back as they were,
                    // sparing a stretch's last few the masked stores, slow here.
                    const float last = coverCellsAvx2(pixels + x, row + x, count, room, reach_ - x, free, sum, brush, winding, done);
                    done += x;
                    return last;
                },
                [&](int x, int to, uint coverage) VANTOREL_AVX2 {
                    x = std::max(x, done);
                    if (coverage == 0 || x >= to) return;
                    if (coverage == 255 && ahead)
                        for (int i = x; i < to; i += 16) __builtin_prefetch(pixels + kRowsAhead * line + i, 1);
                    auto from = shades;
                    from.skip(x);
                    shadeRunAvx2(pixels + x, from, to - x, coverage, reach_ - x);
                });
        };
        // The last eight lanes read reach seven pixels past the row; gathers read any place.
        if constexpr (reach > 0) {
            if (withinTable(fixed, steps.step, first, end + 7, reach)) put(steps.template from<false>(fixed));
            else put(steps.template from<true>(fixed));
        } else {
            put(steps.template from<true>(fixed));
        }
    });
}

template <bool winding, class Shade>
[[gnu::always_inline]] inline VANTOREL_AVX2 void Coverage::coverEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                                          Shade shades, const uint* ahead) {
    if constexpr (Shade::kReach == 8)
        if (count0 <= kShortStretch && count1 <= kShortStretch && coverShortEdgesAvx2<winding>(pixels, row, x0, count0, x1, count1, shades, ahead))
            return;
    const __m256 tail = _mm256_loadu_ps(row + x1);
    const __m256 left = runningSums8(_mm256_loadu_ps(row + x0), _mm256_setzero_ps());
    const __m256 carry = _mm256_permutevar8x32_ps(left, _mm256_set1_epi32(count0 - 1));
    const __m256 right = runningSums8(tail, carry);
    const __m256i lanes = firstLanes(count1);
    auto* at0 = reinterpret_cast<__m256i*>(pixels + x0);
    auto* at1 = reinterpret_cast<__m256i*>(pixels + x1);
    Shade from0 = shades, from1 = shades;
    from0.skip(x0);
    from1.skip(x1);
    ShadeBrush<Shade> brush0{from0}, brush1{from1};
    const __m256i d0 = _mm256_loadu_si256(at0), d1 = _mm256_loadu_si256(at1);
    _mm256_storeu_si256(at0, brush0.over(d0, coverageOf(left, winding)));
    _mm256_storeu_si256(at1, brush1.over(d1, _mm256_and_si256(coverageOf(right, winding), lanes)));
    _mm256_storeu_ps(row + x0, _mm256_setzero_ps());
    // The cells past the row's spare ones are the next row's, stored again as they were read.
    if (x1 + 8 <= stride_) _mm256_storeu_ps(row + x1, _mm256_setzero_ps());
    else _mm256_storeu_ps(row + x1, _mm256_andnot_ps(_mm256_castsi256_ps(lanes), tail));
    const uint coverage = coverageOf(_mm256_cvtss_f32(carry), winding);
    const int x = x0 + 8;
    if (coverage == 0) return;
    if (coverage == 255 && ahead)
        for (int i = x; i < x1; i += 16) __builtin_prefetch(ahead + i, 1);
    shades.skip(x);
    shadeRunAvx2(pixels + x, shades, x1 - x, coverage, reach_ - x);
}

template <bool winding, class Shade>
[[gnu::always_inline]] inline VANTOREL_AVX2 bool Coverage::coverShortEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                                               Shade shades, const uint* ahead) {
    const __m256 both = _mm256_set_m128(_mm_loadu_ps(row + x1), _mm_loadu_ps(row + x0));
    __m256 v = _mm256_add_ps(both, lanesUp<1>(both));
    v = _mm256_add_ps(v, lanesUp<2>(v));
    const __m256 carry = _mm256_permutevar8x32_ps(v, _mm256_set1_epi32(count0 - 1));
    const __m256 sums = _mm256_blend_ps(v, _mm256_add_ps(v, carry), 0xf0);
    const __m256i coverages = coverageOf(sums, winding);
    const uint coverage = coverageOf(_mm256_cvtss_f32(carry), winding);
    if (static_cast<uint>(_mm_cvtsi128_si32(_mm_shuffle_epi32(_mm256_castsi256_si128(coverages), 3))) != coverage) return false;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_setr_epi32(4, 4, 4, 4, count1, count1, count1, count1), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    auto* at0 = reinterpret_cast<__m128i*>(pixels + x0);
    auto* at1 = reinterpret_cast<__m128i*>(pixels + x1);
    const __m256i s = shades.fours(x0, x1), zero = _mm256_setzero_si256();
    const __m256i over = overCovered(_mm256_loadu2_m128i(at1, at0), _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero),
                                     _mm256_and_si256(coverages, lanes));
    _mm256_storeu2_m128i(at1, at0, over);
    _mm_storeu_ps(row + x0, _mm_setzero_ps());
    _mm_storeu_ps(row + x1, _mm_setzero_ps());
    const int x = x0 + kShortStretch;
    if (coverage == 0) return true;
    if (coverage == 255 && ahead)
        for (int i = x; i < x1; i += 16) __builtin_prefetch(ahead + i, 1);
    shades.skip(x);
    shadeRunAvx2(pixels + x, shades, x1 - x, coverage, reach_ - x);
    return true;
}

template <bool winding>
inline VANTOREL_AVX2_BMI2 void Coverage::coverSolidAvx2(uint* origin, qsizetype line, uint solid) {
    const __m256i source = _mm256_set1_epi32(static_cast<int>(solid)),
                  colour = _mm256_unpacklo_epi8(source, _mm256_setzero_si256());
    // In locals: the pixels' stores would otherwise have the rows' bounds read again.
    const int* firsts = first_.data();
    const int* lasts = last_.data();
    float* cells = cells_.data();
    uint64_t* touched = touched_.data();
    const int width = width_, stride = stride_, words = words_, height = height_, reach = reach_;
    float* row = cells;
    uint* pixels = origin;
    uint64_t* bits = touched;
    // A narrow shape's bits, a few words a row that its edges mostly touch, are cleared in one
    // pass after its rows; a wide one's row by row, sparing the words its edges left alone.
    const bool bulk = words <= 4;
    for (int y = 0; y < height; ++y, row += stride, pixels += line, bits += words) {
        const int first = firsts[y], last = lasts[y];
        if (first > last) continue;
        const int end = std::min(last + 1, width);
        // Cells past `end` up to the row's spare ones hold nothing, or are cleared after.
        if (end - first <= kNarrowRow) {
            coverCellsAvx2(pixels + first, row + first, end - first, stride - first, reach - first, 0, colour, winding);
        } else {
            float sum = 0;
            int x = first, next = end;
            int spanEnd = stretchEnd(bits, x, end, next);
            for (;;) {
                // The row's last stretch: its sums are wanted no further.
                if (spanEnd >= end) {
                    coverCellsAvx2(pixels + x, row + x, end - x, stride - x, reach - x, sum, colour, winding);
                    break;
                }
                // The stretch after this one, found ahead to see whether the two go at once.
                int after = end;
                const int afterEnd = next < end ? stretchEnd(bits, next, end, after) : end;
                if (spanEnd - x <= kShortStretch && next < end && afterEnd >= end && end - next <= kShortStretch) {
                    // Before the run, whose first pixels the first stretch's writes may reach.
                    sum = coverShortPairAvx2(pixels, row, x, spanEnd - x, next, end - next, reach - next, sum, colour, winding);
                    putRunAvx2(pixels + spanEnd, next - spanEnd, solid, source, coverageOf(sum, winding));
                    break;
                }
                // The cells up to the next stretch hold nothing.
                sum = coverCellsAvx2(pixels + x, row + x, spanEnd - x, next - x, next - x, sum, colour, winding);
                putRunAvx2(pixels + spanEnd, next - spanEnd, solid, source, coverageOf(sum, winding));
                if (next >= end) break;
                x = next;
                spanEnd = afterEnd;
                next = after;
            }
        }
        // clearRow(), on the locals.
        if (!bulk) clearBits(bits, first, last);
        if (last >= end) row[width] = row[width + 1] = row[width + 2] = 0;
    }
    if (bulk) clearWords(touched, size_t(words) * height);
}

inline VANTOREL_AVX2 void Coverage::clearWords(uint64_t* words, size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    auto* at = reinterpret_cast<__m256i*>(words);
    size_t i = 0;
    for (; i + 8 <= count; i += 8, at += 2) {
        _mm256_storeu_si256(at, zero);
        _mm256_storeu_si256(at + 1, zero);
        asm("" : "+r"(at));
    }
    for (; i < count; ++i) words[i] = 0;
}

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
