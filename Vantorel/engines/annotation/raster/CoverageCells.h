#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include "engines/annotation/raster/BitRuns.h"
#include "engines/annotation/raster/PixelLoopsAvx2.h"

class QPainterPath;
class QPen;
class QTransform;

namespace vantorel {

// Rows of a shape at most this wide are swept as one span without looking at the touched bits.
constexpr int kNarrowRow = 48;
// Untouched cells between two touched ones fewer than this are summed with them as one span.
constexpr int kGap = 16;
// The floats past a row's sums the pixel loops may read.
constexpr int kSumsSlack = 8;
// How many rows ahead of the pixels the sums are worked out.
constexpr int kSumsLead = 4;

// floor and ceil of a value at least 0, without the library's calls on baseline x86-64.
inline int floorOf(double v) {
    assert(v >= 0);
    return static_cast<int>(v);
}
inline int ceilOf(double v) {
    assert(v >= 0);
    const int t = static_cast<int>(v);
    return t + (t < v);
}

// A wide shape's rows wait on the picture's memory more than on their arithmetic: the rows this
// far below are fetched while one is put down.
constexpr int kRowsAhead = 4;

// Signed area coverage of a shape's edges over a window of its picture, one float a pixel and
// three spare columns on the right; each row keeps the columns it touched, and a bit for each
// cell an edge touched, so that the sweep steps from one edge's cells to the next instead of
// reading the cells between. The sweeps stay here, inline, as the fills and strokes hand them the
// lambdas they call for each span and run; the edge walk is in CoverageCells.cpp, the fills' AVX2
// sweeps in CoverageFill.cpp.
class Coverage {
    // The buffer's arrays and sizes, held in a local while a shape's edges are walked: the stores
    // to its cells and rows' bounds would otherwise have them read again for each row.
    struct Grid {
        float* cells;
        uint64_t* bits;
        int* firsts;
        int* lasts;
        size_t stride, words;
        double width;
        int height;
        float* row(int y) const { return cells + size_t(y) * stride; }
        uint64_t* bitsOf(int y) const { return bits + size_t(y) * words; }
    };

public:
    // `room`: the picture's pixels past the window's right edge on each row, which the AVX2 sweeps
    // may read and write back as they were.
    inline void reset(int width, int height, int room = 0);

    // The edges of closed subpaths, points[from … end - 1] for each of `ends` and back to the
    // first, less `origin`.
    inline void edges(const QPointF* points, const std::vector<int>& ends, QPointF origin);

    // Calls run(y, from, to, coverage) for each stretch of a row at one coverage (window
    // coordinates, coverage 1…255), and clears the buffer for the next shape.
    template <class Run>
    void sweep(bool winding, const Run& run) {
        for (int y = 0; y < height_; ++y) {
            if (first_[y] > last_[y]) continue;
            float* row = cells_.data() + size_t(y) * stride_;
            const uint64_t* bits = touched_.data() + size_t(y) * words_;
            const int end = std::min(last_[y] + 1, width_);
            float sum = 0;
            int x = first_[y];
            while (x < end) {
                // The stretches sumRow() sums, so that every sweep adds the same floats.
                int next = end;
                const int spanEnd = narrow(y, end) ? end : stretchEnd(bits, x, end, next);
                sum = runningSums(row, x, spanEnd, sum);
                // The cells up to the next one an edge touched keep the stretch's last coverage.
                int from = x;
                uint coverage = coverageOf(row[x], winding);
                for (int i = x + 1; i < spanEnd; ++i)
                    if (const uint c = coverageOf(row[i], winding); c != coverage) {
                        if (coverage) run(y, from, i, coverage);
                        from = i;
                        coverage = c;
                    }
                if (coverage) run(y, from, next, coverage);
                clearCells(row + x, row + spanEnd);
                x = next;
            }
            clearRow(y, end);
        }
    }

    // The same coverage as sweep() gives, handed over as spans(y, from, count, sums) for cells
    // edges touched, with the area sum of each (read up to seven floats past the last), and
    // run(y, from, to, coverage) for the stretches between them at one coverage (0…255). Each
    // row's sums are worked out in place a few rows before its pixels are put down, so that the
    // pixel loops' wide loads of them do not wait on the narrow stores that wrote them. With
    // `spansClear`, spans() leaves the sums it is handed cleared.
    template <bool spansClear = false, class Spans, class Run>
    void sweepSpans(bool winding, const Spans& spans, const Run& run) {
        for (int y = 0; y < height_ + kSumsLead; ++y) {
            if (y < height_) sumRow(y);
            if (y >= kSumsLead) putRow<spansClear>(y - kSumsLead, winding, spans, run);
        }
    }

    // ---- The AVX2 sweeps of fills: defined in CoverageFill.cpp, where the fills call them ----
    // Declared inline, as are reset() and edges(): each is defined in the one file that calls it,
    // which inlines it as it would a member defined in this class.

    // sweepSpans() and putRun() for a solid colour in AVX2, blending the spans at `origin` (rows
    // `line` apart) as it sums them, in one pass over the cells.
    inline void coverSolidAvx2(bool winding, uint* origin, qsizetype line, uint solid);

    // The same for a linear gradient, its colours in `table`: row y takes them from place
    // rows(y).first at its cell 0 on, rows(y).second a pixel (0: the row is one colour), as
    // fillGradient()'s spans and runs put them down.
    template <class Rows>
    inline void coverShadedAvx2(bool winding, uint* origin, qsizetype line, const uint* table, const Rows& rows);

    // coverShadedAvx2() for one fill rule. Every row steps alike: the Shades that step so are
    // chosen once, and each row's only held to the table's ends where its places leave it.
    template <bool winding, class Rows>
    inline VANTOREL_AVX2 void coverShadedAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows);

    // cover(x, count, room, free, sum) for each stretch of row y (`free`: the pixels from x on up
    // to the next stretch, or the stretch's own at the row's end), put(x, to, coverage) for the
    // runs between, as coverSolidAvx2() steps through them.
    template <bool winding, class Cover, class Put>
    [[gnu::always_inline]] inline VANTOREL_AVX2 void across(const uint64_t* bits, int first, int end, const Cover& cover, const Put& put) const;

    // Calls body(y, row's cells, its pixels, its bits, first touched cell, end) for each row with
    // cells, and clears the row after, for the gradient's row loops.
    template <class Body>
    [[gnu::always_inline]] inline VANTOREL_AVX2 void eachRowAvx2(uint* origin, qsizetype line, const Body& body);

    // The rows of a gradient of one colour a row.
    template <bool winding, class Rows>
    inline VANTOREL_AVX2 void coverFlatRowsAvx2(uint* origin, qsizetype line, const uint* table, const Rows& rows);

    // The rows of a gradient whose colours step along them, `steps` their Shades from place 0.
    template <bool winding, int reach, class Rows>
    inline VANTOREL_AVX2 void coverSteppedRowsAvx2(uint* origin, qsizetype line, const Shades<reach> steps, const Rows& rows);

    // A row of two stretches of at most eight cells each, the second the row's last, and the run
    // between them, put down as the sweep above puts them: each stretch's eight pixels from its
    // sums (the last's past its cells left as they are), the run from the first's eighth pixel
    // on. Both stretches in one pass, without a call for each. `ahead`, the pixels some rows
    // below, fetched along the run.
    template <bool winding, class Shade>
    [[gnu::always_inline]] inline VANTOREL_AVX2 void coverEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                                    Shade shades, const uint* ahead);

    // coverEdgesAvx2() for stretches of at most four cells each, the first's in the low half of
    // the vectors, the last's in the high, as coverShortPairAvx2() puts a solid colour's down:
    // the same sums and pixels, the first's pixels past its last cell from the run. False (nothing
    // done) where the first stretch's fourth sum, taken by those, rounds to another coverage than
    // its last, which the run takes.
    template <bool winding, class Shade>
    [[gnu::always_inline]] inline VANTOREL_AVX2 bool coverShortEdgesAvx2(uint* pixels, float* row, int x0, int count0, int x1, int count1,
                                                                         Shade shades, const uint* ahead);

private:
    static int nextTouched(const uint64_t* bits, int from, int end) { return nextBitWhere(bits, from, end, true); }
    static int nextUntouched(const uint64_t* bits, int from, int end) { return nextBitWhere(bits, from, end, false); }

    // A narrow row (a stroke's, mostly) is one span: its untouched cells hold nothing.
    bool narrow(int y, int end) const { return end - first_[y] <= kNarrowRow; }

    // The end of the stretch from touched cell x on that the sweeps sum as one span: touched cells
    // and the gaps of fewer than kGap cells between them (a stroke's width, mostly), which cost
    // less summed with them than put down as runs of their own; `next`, the touched cell after it.
    [[gnu::always_inline]] static int stretchEnd(const uint64_t* bits, int x, int end, int& next) {
        // Most stretches end within the 57 bits one load from x's byte holds: bit i of `near` is
        // set where a cell of i … i + 15 is touched, so its first clear bit is the stretch's end.
        static_assert(kGap == 16);
        constexpr int kHeld = 57, kSure = kHeld - kGap;
        uint64_t held;
        std::memcpy(&held, reinterpret_cast<const unsigned char*>(bits) + (x >> 3), sizeof held);
        held >>= x & 7;
        const int left = end - x;
        if (left < 64) held &= (uint64_t(1) << left) - 1;
        uint64_t near = held | (held >> 1);
        near |= near >> 2;
        near |= near >> 4;
        near |= near >> 8;
        const int gap = std::countr_zero(~near);
        if (gap <= kSure || left <= kHeld) {
            const uint64_t after = gap < 64 ? held >> gap : 0;
            next = after ? x + gap + std::countr_zero(after) : nextTouched(bits, std::min(x + kHeld, end), end);
            return std::min(x + gap, end);
        }
        int spanEnd = nextUntouched(bits, x, end);
        next = nextTouched(bits, spanEnd, end);
        while (next < end && next - spanEnd < kGap) {
            spanEnd = nextUntouched(bits, next, end);
            next = nextTouched(bits, spanEnd, end);
        }
        return spanEnd;
    }

    // coverSolidAvx2() for one fill rule.
    template <bool winding>
    inline VANTOREL_AVX2_BMI2 void coverSolidAvx2(uint* origin, qsizetype line, uint solid);

    // Clears `count` words of touched bits: a narrow shape's rows all at once cost less than each
    // row's few words found and cleared on its own. The empty asm keeps the compiler from making the
    // loop a call of the library's fill, dearer for the few hundred words most shapes take.
    inline VANTOREL_AVX2 static void clearWords(uint64_t* words, size_t count);

    // Row y's touched cells take their area sums.
    [[gnu::always_inline]] void sumRow(int y) {
        if (first_[y] > last_[y]) return;
        float* row = cells_.data() + size_t(y) * stride_;
        const uint64_t* bits = touched_.data() + size_t(y) * words_;
        const int end = std::min(last_[y] + 1, width_);
        float sum = 0;
        int x = first_[y];
        if (narrow(y, end)) {
            runningSums(row, x, end, sum);
            return;
        }
        // The spans found are kept for putRow(), which would otherwise look for them again.
        const int slot = y % kSpanRows;
        int* found = found_[slot].data();
        int n = 0;
        while (x < end) {
            int next = end;
            const int spanEnd = stretchEnd(bits, x, end, next);
            sum = runningSums(row, x, spanEnd, sum);
            found[n++] = x;
            found[n++] = spanEnd;
            x = next;
        }
        foundCount_[slot] = n;
    }

    // Cells from … to - 1 take their running sums from `sum` on, four at a time as
    // runningSums4() adds them (the AVX2 sweep adds them so too); the last sum. Reads up to three
    // cells past `to`.
    [[gnu::always_inline]] static float runningSums(float* row, int from, int to, float sum) {
        __m128 carry = _mm_set1_ps(sum);
        int x = from;
        for (; x + 4 <= to; x += 4) {
            const __m128 s = runningSums4(_mm_loadu_ps(row + x), carry);
            _mm_storeu_ps(row + x, s);
            carry = _mm_shuffle_ps(s, s, 0xff);
        }
        if (x == to) return _mm_cvtss_f32(carry);
        // One to three left, stored without reaching past `to`.
        const __m128 s = runningSums4(_mm_loadu_ps(row + x), carry);
        if (to - x == 1) {
            _mm_store_ss(row + x, s);
            return _mm_cvtss_f32(s);
        }
        _mm_storel_pi(reinterpret_cast<__m64*>(row + x), s);
        if (to - x == 2) return _mm_cvtss_f32(_mm_shuffle_ps(s, s, 0x55));
        const __m128 third = _mm_movehl_ps(s, s);
        _mm_store_ss(row + x + 2, third);
        return _mm_cvtss_f32(third);
    }

    // Clears cells from … to - 1; most stretches are a few cells, for which memset costs more.
    static void clearCells(float* from, float* to) {
        for (; from + 4 <= to; from += 4) _mm_storeu_ps(from, _mm_setzero_ps());
        if (to - from >= 2) {
            _mm_storel_pi(reinterpret_cast<__m64*>(from), _mm_setzero_ps());
            from += 2;
        }
        if (from < to) _mm_store_ss(from, _mm_setzero_ps());
    }

    // Row y's pixels from the sums sumRow() left; then clears the row.
    template <bool spansClear, class Spans, class Run>
    void putRow(int y, bool winding, const Spans& spans, const Run& run) {
        if (first_[y] > last_[y]) return;
        float* row = cells_.data() + size_t(y) * stride_;
        const int end = std::min(last_[y] + 1, width_);
        int x = first_[y];
        if (narrow(y, end)) {
            spans(y, x, end - x, row + x);
            if (!spansClear) clearCells(row + x, row + end);
        } else {
            // A wide row's bits are cleared where its spans lie, not across the whole row.
            uint64_t* bits = touched_.data() + size_t(y) * words_;
            const int slot = y % kSpanRows;
            const int* found = found_[slot].data();
            const int n = foundCount_[slot];
            for (int i = 0; i < n; i += 2) {
                x = found[i];
                const int spanEnd = found[i + 1];
                const float sum = row[spanEnd - 1];
                spans(y, x, spanEnd - x, row + x);
                if (!spansClear) clearCells(row + x, row + spanEnd);
                clearBits(bits, x, spanEnd - 1);
                if (spanEnd >= end) break;
                run(y, spanEnd, i + 2 < n ? found[i + 2] : end, coverageOf(sum, winding));
            }
            if (last_[y] >= end) clearBits(bits, end, last_[y]);
            clearSpare(y, end);
            return;
        }
        clearRow(y, end);
    }

    // Clears what the sweep of row y left: the spare cells past `end` and the row's bits.
    void clearRow(int y, int end) {
        clearSpare(y, end);
        clearBits(touched_.data() + size_t(y) * words_, first_[y], last_[y]);
    }

    // What lies past `end` is the spare cells alone, and those untouched hold nothing.
    void clearSpare(int y, int end) {
        if (last_[y] < end) return;
        float* spare = cells_.data() + size_t(y) * stride_ + width_;
        spare[0] = spare[1] = spare[2] = 0;
    }

    // Clears the words that hold the bits of cells from … to; the library's fill only past the
    // few words most rows take, its call costing more.
    static void clearBits(uint64_t* bits, int from, int to) {
        uint64_t* words = bits + (from >> 6);
        const int last = (to >> 6) - (from >> 6);
        words[0] = 0;
        words[last] = 0;
        if (last <= 1) return;
        words[1] = 0;
        if (last > 2) words[2] = 0;
        if (last > 3) std::fill(words + 3, words + last, uint64_t(0));
    }

    // The walk of a shape's edges into the cells (CoverageCells.cpp, with reset() and edges()).
    struct EdgeWalk;

    // The rows whose spans sumRow() keeps at once: those it has summed and putRow() not yet put.
    static constexpr int kSpanRows = kSumsLead + 1;

    int width_ = 0, stride_ = 0, words_ = 0, height_ = 0;
    int reach_ = 0; // the row's pixels from the window's left edge to the picture's right one
    std::vector<float> cells_;
    std::vector<uint64_t> touched_;
    std::vector<int> first_, last_;
    // Per kept row, each span's first cell and the cell past it, and how many ints that is.
    std::array<std::vector<int>, kSpanRows> found_;
    std::array<int, kSpanRows> foundCount_{};
};

// The picture's pixels a rectangle touches, `margin` more each side; worked out before rounding
// to whole pixels, so that a shape placed far off the picture cannot overflow.
QRect pixelsUnder(const QRectF& r, const QRect& picture, int margin);
uint* pixelsOf(QImage& image);

// Walks the edges of the path (its stroke with `pen` where one is given), placed on the picture by
// `transform` (whose scaleOf() is `scale`), into the thread's coverage buffer over `window`; null
// when it covers nothing.
Coverage* edgesOf(const QTransform& transform, double scale, const QImage& image, const QPainterPath& path, const QPen* pen,
                  QRect& window, bool& winding);

// Device pixels per unit of a placement: what outlines are flattened for and pens measured by.
inline double scaleOf(const QTransform& transform) { return std::sqrt(std::abs(transform.determinant())); }

// The same where the painter places the path.
Coverage* edgesOf(const QPainter& painter, const QImage& image, const QPainterPath& path, const QPen* pen, QRect& window,
                  bool& winding);

// Rasterises the path (its stroke with `pen` where one is given) as the painter would place it on
// the picture and calls run(pixel row, x from, x to, coverage) in picture coordinates; false when
// it covers nothing.
template <class Run>
bool rasterise(const QPainter& painter, const QImage& image, const QPainterPath& path, const QPen* pen, const Run& run) {
    QRect window;
    bool winding = false;
    Coverage* coverage = edgesOf(painter, image, path, pen, window, winding);
    if (!coverage) return false;
    coverage->sweep(winding, [&](int y, int x0, int x1, uint c) { run(window.top() + y, window.left() + x0, window.left() + x1, c); });
    return true;
}

} // namespace vantorel
