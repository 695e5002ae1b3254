#include "engines/annotation/raster/CoverageCells.h"

#include <cmath>
#include <limits>

#include <QPainterPath>
#include <QTransform>

#include "engines/annotation/raster/FlatOutlines.h"

namespace vantorel {

namespace {

// assign() fills one int at a time in the baseline build, and a frame resets a thousand
// coverages and more.
inline void filledWith(std::vector<int>& values, int count, int value) {
    values.resize(size_t(count));
    int* to = values.data();
    const __m128i four = _mm_set1_epi32(value);
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
    for (; i < count; ++i) to[i] = value;
}

} // namespace

// The edge walk: each edge of a shape adds its cover to the cells it crosses and marks them
// touched.
struct Coverage::EdgeWalk {
    [[gnu::always_inline]] static void touch(const Grid& grid, int y, int from, int to) {
        uint64_t* bits = grid.bitsOf(y);
        if (to - from < 24) return touchShort(grid.firsts[y], grid.lasts[y], bits, from, to);
        grid.firsts[y] = std::min(grid.firsts[y], from);
        grid.lasts[y] = std::max(grid.lasts[y], to);
        const int a = from >> 6, b = to >> 6;
        const uint64_t head = ~uint64_t(0) << (from & 63), tail = ~uint64_t(0) >> (63 - (to & 63));
        if (a == b) {
            bits[a] |= head & tail;
            return;
        }
        bits[a] |= head;
        for (int k = a + 1; k < b; ++k) bits[k] = ~uint64_t(0);
        bits[b] |= tail;
    }

    // touch(y, from, to) of a part across fewer than 24 cells, on the row's own first, last and
    // bits: they lie within four bytes, set at once as touchThreeBits() sets three.
    [[gnu::always_inline]] static void touchShort(int& first, int& last, uint64_t* bits, int from, int to) {
        first = std::min(first, from);
        last = std::max(last, to);
        unsigned char* at = reinterpret_cast<unsigned char*>(bits) + (from >> 3);
        uint32_t four;
        std::memcpy(&four, at, sizeof four);
        four |= ((uint32_t(2) << (to - from)) - 1) << (from & 7);
        std::memcpy(at, &four, sizeof four);
    }

    // touch(y, x, x + 2), on the row's own first, last and bits.
    static void touchThree(int& first, int& last, uint64_t* bits, int x) {
        first = std::min(first, x);
        last = std::max(last, x + 2);
        touchThreeBits(bits, x);
    }

    // The bits of touchThree(). The three lie within two bytes, set at once whatever word they
    // fall in; the second byte may be the first of the next row's bits, or of the spare word past
    // the last row, which it leaves as they are.
    static void touchThreeBits(uint64_t* bits, int x) { touchInPair(reinterpret_cast<unsigned char*>(bits) + (x >> 3), 7u << (x & 7)); }

    // Sets the bits of `mask` in the two bytes from `at` on, whatever word of the bits they lie in.
    [[gnu::always_inline]] static void touchInPair(unsigned char* at, unsigned mask) {
        uint16_t pair;
        std::memcpy(&pair, at, sizeof pair);
        pair = static_cast<uint16_t>(pair | mask);
        std::memcpy(at, &pair, sizeof pair);
    }

    // touch(y, x, x + 1), the one most rows of most edges need.
    static void touchPair(const Grid& grid, int y, int x) {
        grid.firsts[y] = std::min(grid.firsts[y], x);
        grid.lasts[y] = std::max(grid.lasts[y], x + 1);
        uint64_t* bits = grid.bitsOf(y);
        bits[x >> 6] |= uint64_t(1) << (x & 63);
        bits[(x + 1) >> 6] |= uint64_t(1) << ((x + 1) & 63);
    }

    // edges() in the baseline build and the AVX2 one, which give the same floats.
    static void walk(const Grid& grid, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        walkEdges<false>(grid, points, ends, origin);
    }
    VANTOREL_AVX2 static void walkAvx2(const Grid& grid, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        walkEdges<true>(grid, points, ends, origin);
    }

    // Four doubles, and their masks, worked on lane by lane as Lanes are.
    typedef double Doubles __attribute__((vector_size(32)));
    typedef long long Longs __attribute__((vector_size(32)));
    typedef int Ints __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(16)));

    // Edges are taken eight at a time: most are steep and cross a group of rows at most, and what
    // line() and steepStart() work out for them is worked out for four at once, by the same
    // operations; each is then put down in turn, in order, as edge() puts it down.
    static constexpr int kBatch = 8;
    struct EdgeBatch {
        alignas(32) double ax[kBatch], ay[kBatch], bx[kBatch], by[kBatch];
    };

    template <bool avx2>
    [[gnu::always_inline]] static void walkEdges(const Grid& shared, const QPointF* points, const std::vector<int>& ends, QPointF origin) {
        // A copy whose address the walk keeps to itself, handed by value to the calls it makes:
        // the stores to cells and bits could otherwise be to its members for all the compiler
        // knows, which it would load again for each edge.
        const Grid grid = shared;
        EdgeBatch batch;
        const Doubles shift = {origin.x(), origin.y(), origin.x(), origin.y()};
        int count = 0, from = 0;
        for (const int subpathEnd : ends) {
            // A closed subpath ends on its first point again: the edge back to it has no length and
            // covers nothing, yet would take a lane of the batch. The edge before it is the
            // subpath's last.
            const bool closed = subpathEnd - from > 1 && points[from].x() == points[subpathEnd - 1].x() &&
                                points[from].y() == points[subpathEnd - 1].y();
            const int end = closed ? subpathEnd - 1 : subpathEnd;
            for (int i = from; i < end;) {
                if (i + 4 < end && count + 4 <= kBatch) {
                    // Four edges whose ends lie within the subpath: two points a load, the same
                    // differences, taken apart into the batch's lanes.
                    Doubles a0, a1, b0, b1;
                    std::memcpy(&a0, points + i, sizeof a0);
                    std::memcpy(&a1, points + i + 2, sizeof a1);
                    std::memcpy(&b0, points + i + 1, sizeof b0);
                    std::memcpy(&b1, points + i + 3, sizeof b1);
                    a0 -= shift;
                    a1 -= shift;
                    b0 -= shift;
                    b1 -= shift;
                    const Doubles ax = __builtin_shufflevector(a0, a1, 0, 2, 4, 6), ay = __builtin_shufflevector(a0, a1, 1, 3, 5, 7);
                    const Doubles bx = __builtin_shufflevector(b0, b1, 0, 2, 4, 6), by = __builtin_shufflevector(b0, b1, 1, 3, 5, 7);
                    std::memcpy(batch.ax + count, &ax, sizeof ax);
                    std::memcpy(batch.ay + count, &ay, sizeof ay);
                    std::memcpy(batch.bx + count, &bx, sizeof bx);
                    std::memcpy(batch.by + count, &by, sizeof by);
                    i += 4;
                    count += 4;
                } else {
                    const QPointF a = points[i] - origin, b = points[i + 1 < end ? i + 1 : from] - origin;
                    batch.ax[count] = a.x();
                    batch.ay[count] = a.y();
                    batch.bx[count] = b.x();
                    batch.by[count] = b.y();
                    ++i;
                    ++count;
                }
                if (count == kBatch) {
                    edgeBatch<avx2>(grid, batch, count);
                    count = 0;
                }
            }
            from = subpathEnd;
        }
        if (count) edgeBatch<avx2>(grid, batch, count);
    }

    // What line() gives each edge of a batch within the window's sides, of some height and not
    // upright (kind 1), and steepStart() too where it is steep and crosses a group of rows at most
    // (kind 2); kind 0 is left to edge().
    struct BatchStarts {
        alignas(16) int kind[kBatch], firstRow[kBatch], rows[kBatch], base[kBatch];
        alignas(16) float entry[kBatch], exit[kBatch], x[kBatch], slope[kBatch], low[kBatch], high[kBatch], dir[kBatch];
        alignas(32) double xTop[kBatch], dxdy[kBatch], top[kBatch], bottom[kBatch];
    };

    // A mask of four doubles as four ints, their low halves: one permutation in AVX2, where the
    // conversion takes five instructions.
    template <bool avx2>
    [[gnu::always_inline]] static Ints narrowed(Longs mask) {
        if constexpr (avx2) {
            const auto halves = (IntLanes)mask;
            return __builtin_shufflevector(halves, halves, 0, 2, 4, 6);
        } else {
            return __builtin_convertvector(mask, Ints);
        }
    }

    // Edges at … at + 3 of the batch.
    template <bool avx2>
    [[gnu::always_inline]] static void batchStarts(const Grid& grid, const EdgeBatch& batch, BatchStarts& starts, int at, int count) {
        const Longs lane = Longs{0, 1, 2, 3} + at;
        const Doubles none = {}, w = none + grid.width, h = none + double(grid.height);
        Doubles ax, ay, bx, by;
        std::memcpy(&ax, batch.ax + at, sizeof ax);
        std::memcpy(&ay, batch.ay + at, sizeof ay);
        std::memcpy(&bx, batch.bx + at, sizeof bx);
        std::memcpy(&by, batch.by + at, sizeof by);
        // edge() and line(): edges within the window's sides, in order down, of some height.
        const Longs within = (ax >= none) & (ax <= w) & (bx >= none) & (bx <= w), down = ay > by;
        const Doubles x0 = down ? bx : ax, y0 = down ? by : ay, x1 = down ? ax : bx, y1 = down ? ay : by;
        const Doubles top = y0 < none ? none : y0, bottom = h < y1 ? h : y1;
        const Doubles dxdy = (x1 - x0) / (y1 - y0), x = x0 + (top - y0) * dxdy;
        const double most = std::numeric_limits<double>::max();
        const Longs finite = (x >= -most) & (x <= most) & (dxdy >= -most) & (dxdy <= most);
        const Longs walked = (lane < count) & (ay != by) & within & (top < bottom) & (x0 != x1) & finite;
        const Longs steep = walked & (dxdy >= -2.0) & (dxdy <= 2.0);
        // steepEdge()'s first group of rows, and steepStart() for it; held to nothing where the
        // edge is not steep, for the conversions to ints.
        const Doubles topS = steep ? top : none, bottomS = steep ? bottom : none, xS = steep ? x : none, slope = steep ? dxdy : none;
        const Ints y = __builtin_convertvector(topS, Ints), bt = __builtin_convertvector(bottomS, Ints);
        const Ints n = bt - narrowed<avx2>(__builtin_convertvector(bt, Doubles) < bottomS) - y;
        // Edges walked here, and of those, the steep ones of one group of rows.
        const Ints group = narrowed<avx2>(steep) & (n <= 8), kind = group ? Ints{} + 2 : narrowed<avx2>(walked) & 1;
        const Doubles yD = __builtin_convertvector(y, Doubles);
        const Doubles from = yD < topS ? topS : yD, xs = xS + (from - topS) * slope;
        const Ints base = __builtin_convertvector(xs > none ? (w < xs ? w : xs) : none, Ints);
        const Doubles baseD = __builtin_convertvector(base, Doubles), below = bottomS - yD;
        const Floats entry = __builtin_convertvector(from - yD, Floats), exit = __builtin_convertvector(8.0 < below ? none + 8.0 : below, Floats);
        const Floats xF = __builtin_convertvector(xs - baseD, Floats), slopeF = __builtin_convertvector(slope, Floats);
        const Floats low = __builtin_convertvector(-base, Floats), high = __builtin_convertvector(w - baseD, Floats);
        const Floats dir = __builtin_convertvector(down ? none - 1 : none + 1, Floats);
        std::memcpy(starts.kind + at, &kind, sizeof kind);
        std::memcpy(starts.firstRow + at, &y, sizeof y);
        std::memcpy(starts.rows + at, &n, sizeof n);
        std::memcpy(starts.base + at, &base, sizeof base);
        std::memcpy(starts.entry + at, &entry, sizeof entry);
        std::memcpy(starts.exit + at, &exit, sizeof exit);
        std::memcpy(starts.x + at, &xF, sizeof xF);
        std::memcpy(starts.slope + at, &slopeF, sizeof slopeF);
        std::memcpy(starts.low + at, &low, sizeof low);
        std::memcpy(starts.high + at, &high, sizeof high);
        std::memcpy(starts.dir + at, &dir, sizeof dir);
        std::memcpy(starts.xTop + at, &x, sizeof x);
        std::memcpy(starts.dxdy + at, &dxdy, sizeof dxdy);
        std::memcpy(starts.top + at, &top, sizeof top);
        std::memcpy(starts.bottom + at, &bottom, sizeof bottom);
    }

    template <bool avx2>
    [[gnu::always_inline]] static void edgeBatch(const Grid& grid, const EdgeBatch& batch, int count) {
        BatchStarts starts;
        batchStarts<avx2>(grid, batch, starts, 0, count);
        if (count > 4) batchStarts<avx2>(grid, batch, starts, 4, count);
        for (int j = 0; j < count; ++j) {
            // The direction, one either way, is whole in its float.
            const double x = starts.xTop[j], dxdy = starts.dxdy[j], top = starts.top[j], bottom = starts.bottom[j], dir = starts.dir[j];
            if (starts.kind[j] != 2) [[unlikely]] {
                if (starts.kind[j] == 0) edge<avx2>(grid, {batch.ax[j], batch.ay[j]}, {batch.bx[j], batch.by[j]});
                else if (std::abs(dxdy) <= 2) steepEdge(grid, x, dxdy, top, bottom, dir);
                else shallowRows(grid, x, dxdy, top, bottom, dir);
                continue;
            }
            const SteepStart start{starts.entry[j], starts.exit[j], starts.x[j], starts.slope[j], starts.low[j], starts.high[j], starts.dir[j], starts.base[j]};
            steepRows(grid, start, starts.firstRow[j], starts.rows[j], x, dxdy, top, bottom, dir);
        }
    }

    // An edge in window coordinates. Parts left of the window pass their cover to its first
    // column, parts right of it to the spare one.
    template <bool avx2>
    [[gnu::always_inline]] static void edge(const Grid& grid, QPointF a, QPointF b) {
        if (a.y() == b.y()) return;
        const double w = grid.width;
        if (a.x() >= 0 && a.x() <= w && b.x() >= 0 && b.x() <= w) return line(grid, a.x(), a.y(), b.x(), b.y());
        clipped<avx2>(grid, a, b);
    }

    // An edge that leaves the window's sides, in parts within them.
    template <bool avx2>
    [[gnu::noinline]] static void clipped(Grid grid, QPointF a, QPointF b) {
        const double w = grid.width;
        const auto line = avx2 ? &lineAvx2 : &lineOf;
        // Where the edge crosses the window's sides, in order along it.
        double cuts[4] = {0, 0, 0, 0};
        int n = 1;
        for (const double at : {0.0, w})
            if ((a.x() - at) * (b.x() - at) < 0) cuts[n++] = (at - a.x()) / (b.x() - a.x());
        if (n == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
        cuts[n++] = 1;
        for (int i = 0; i + 1 < n; ++i) {
            if (cuts[i + 1] <= cuts[i]) continue;
            QPointF p = a + cuts[i] * (b - a), q = a + cuts[i + 1] * (b - a);
            p.setX(std::clamp(p.x(), 0.0, w));
            q.setX(std::clamp(q.x(), 0.0, w));
            line(grid, p.x(), p.y(), q.x(), q.y());
        }
    }

    // line() on its own, in the baseline build and the AVX2 one, for the parts of cut edges.
    [[gnu::noinline]] static void lineOf(Grid grid, double x0, double y0, double x1, double y1) { line(grid, x0, y0, x1, y1); }
    [[gnu::noinline]] VANTOREL_AVX2 static void lineAvx2(Grid grid, double x0, double y0, double x1, double y1) {
        line(grid, x0, y0, x1, y1);
    }

    // An edge within the window's sides, by how far it moves a row.
    [[gnu::always_inline]] static void line(const Grid& grid, double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        double dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        const double top = std::max(y0, 0.0), bottom = std::min(y1, double(grid.height));
        if (!(top < bottom)) return;
        if (x0 == x1) return upright(grid, x0, top, bottom, dir);
        const double dxdy = (x1 - x0) / (y1 - y0);
        double x = x0 + (top - y0) * dxdy;
        // An edge of no height, or from a point at infinity, covers nothing it could place.
        if (!std::isfinite(x) || !std::isfinite(dxdy)) return;
        if (std::abs(dxdy) <= 2) return steepEdge(grid, x, dxdy, top, bottom, dir);
        shallowRows(grid, x, dxdy, top, bottom, dir);
    }

    // An edge that moves more than two cells a row, from x at top to bottom, a row at a time:
    // most rows' parts cross a few cells, put down at once. The buffer's members are held apart
    // from the cells and bits the rows store to, which could otherwise be them for all the
    // compiler knows, and loaded again every row.
    [[gnu::always_inline]] static void shallowRows(const Grid& grid, double x, double dxdy, double top, double bottom, double dir) {
        const int endRow = ceilOf(bottom), firstRow = floorOf(top);
        const double w = grid.width;
        const size_t stride = grid.stride, words = grid.words;
        int* const firsts = grid.firsts;
        int* const lasts = grid.lasts;
        float* row = grid.row(firstRow);
        uint64_t* bits = grid.bitsOf(firstRow);
        double rowTop = firstRow;
        for (int y = firstRow; y < endRow; ++y, row += stride, bits += words, rowTop += 1) {
            const double dy = std::min(rowTop + 1, bottom) - std::max(rowTop, top);
            const double next = x + dxdy * dy;
            const double a = std::clamp(std::min(x, next), 0.0, w), b = std::clamp(std::max(x, next), 0.0, w);
            x = next;
            const int ai = floorOf(a), bi = ceilOf(b);
            if (bi <= ai + 2) {
                twoCells(row, a, b, ai, bi, dy * dir);
                touchThree(firsts[y], lasts[y], bits, ai);
            } else if (bi < ai + 8) {
                fewCells(row + ai, float(a - ai), float(b - ai), float(dy * dir), bi - ai);
                touchShort(firsts[y], lasts[y], bits, ai, bi);
            } else {
                cellsAcross(grid, y, a, b, ai, bi, dy * dir);
            }
        }
    }

    // The cover of a row's part from a to b (from the cell it starts in), of height and direction
    // d, that crosses cells 0 … last - 1, three to seven of them, put into cells 0 … last at once:
    // each cell's share of the row to the right of the part, less the cell before's. Cells past
    // the last take zeros, the next row's first ones at most or the spare floats past the last row.
    [[gnu::always_inline]] static void fewCells(float* cells, float a, float b, float d, int last) {
        const IntLanes k = {0, 1, 2, 3, 4, 5, 6, 7};
        const Lanes zero = {}, to = __builtin_convertvector(k + 1, Lanes);
        const Lanes span = zero + (b - a), halfS = zero + 0.5f / (b - a);
        // The mean width between the part and each cell's right side, where the part lies to its
        // left; a cell's left side is the right one of the cell before, and the first cell's,
        // the part's own, has none (a zero, as its sum gives).
        Lanes t = to - a, u = to - b;
        t = t > zero ? t : zero;
        t = t < span ? t : span;
        u = u > zero ? u : zero;
        const Lanes toRight = halfS * t * t + u;
        const IntLanes shiftIn = {8, 0, 1, 2, 3, 4, 5, 6};
        const Lanes right = toRight - __builtin_shuffle(toRight, zero, shiftIn);
        const Lanes before = __builtin_shuffle(right, zero, shiftIn);
        const Lanes covers = k <= last ? d * (right - before) : zero;
        Lanes now;
        std::memcpy(&now, cells, sizeof now);
        now += covers;
        std::memcpy(cells, &now, sizeof now);
    }

    // The cover of a row's part from a to b, of height and direction d, that lies within cell ai
    // or crosses into the next (bi at most ai + 2), put into cells ai … ai + 2: both covers are
    // worked out and one is kept, without the branch between them, which no predictor guesses
    // for a slanted edge. The same floats as the one-cell sum and cellsAcross() give, to the bit.
    [[gnu::always_inline]] static void twoCells(float* row, double a, double b, int ai, int bi, double d) {
        const __m128d direction = _mm_set1_pd(d), half = _mm_set1_pd(0.5), one = _mm_set_sd(1);
        // Within one cell: d - d × mid and d × mid.
        const double mid = 0.5 * (a + b) - ai;
        const __m128d within = _mm_set_pd(d * mid, d - d * mid);
        // Across into the next: d × first, d × (1 - first - last) and d × last.
        const double s = 1 / (b - a), aFrac = a - ai, bFrac = b - bi + 1;
        const __m128d ends = _mm_set_pd(bFrac, 1 - aFrac);
        const __m128d parts = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(half, _mm_set1_pd(s)), ends), ends);
        const __m128d first = _mm_unpacklo_pd(parts, parts), last = _mm_unpackhi_pd(parts, parts);
        const __m128d middle = _mm_sub_sd(_mm_sub_sd(one, first), last);
        const __m128d across = _mm_mul_pd(direction, _mm_unpacklo_pd(first, middle));
        const __m128d onto = _mm_mul_sd(direction, last);
        const __m128d crosses = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(bi > ai + 1)));
        const __m128 pair = _mm_cvtpd_ps(_mm_or_pd(_mm_and_pd(crosses, across), _mm_andnot_pd(crosses, within)));
        auto* cells = reinterpret_cast<__m128i*>(row + ai);
        const __m128 now = _mm_castsi128_ps(_mm_loadl_epi64(cells));
        _mm_storel_epi64(cells, _mm_castps_si128(_mm_add_ps(now, pair)));
        row[ai + 2] += _mm_cvtss_f32(_mm_cvtpd_ps(_mm_and_pd(crosses, onto)));
    }

    // Eight floats or ints worked on lane by lane by the compiler's own vector arithmetic, which
    // gives the same floats in the baseline build and the AVX2 one: the same operations in order.
    typedef float Lanes __attribute__((vector_size(32)));
    typedef int IntLanes __attribute__((vector_size(32)));

    // Up to eight rows of an edge that moves at most two cells a row, a row a lane, worked out by
    // steepGroup() for steepEdge() to put down.
    struct SteepRows {
        alignas(32) float covers[32]; // each row's four cells' covers from its first
        alignas(32) int cells[8];     // each row's first cell, from the buffer's start
        alignas(32) int columns[8];   // its column
        alignas(32) int lasts[8];     // its last touched column
        alignas(32) int bytes[8];     // the byte its touched bits start in, from the bits' start
        alignas(32) int masks[8];     // its bits within the two bytes from there
        alignas(32) int wide[8];      // nonzero where rounding took a part across more cells: covers of zero
    };

    // Rows y … y + 7 of an edge that enters the rows at top (x there) and leaves at bottom, moving
    // dxdy a row, at most two, in floats from the cell where the edge enters row y, so that they
    // keep their precision however far along the edge and the row it is: where the edge enters
    // and leaves them from row y and its place there, and the window's sides, from `base`.
    struct SteepStart {
        float entry, exit, x, slope, low, high, dir;
        int base;
    };

    [[gnu::always_inline]] static SteepStart steepStart(const Grid& grid, int y, double xTop, double dxdy, double top, double bottom, double dir) {
        const double from = std::max(double(y), top);
        const double xs = xTop + (from - top) * dxdy;
        const int base = floorOf(xs > 0 ? std::min(xs, grid.width) : 0.0);
        return {float(from - y), float(std::min(bottom - y, 8.0)), float(xs - base), float(dxdy), float(-base), float(grid.width - base),
                float(dir), base};
    }

    // The n rows from row y on that `start` gives, a row a lane, and their first and last touched
    // columns.
    // Where `acrossThree` is false the edge moves at most a cell a row, and a part across three
    // cells can only be rounding's, left to wideRow(). True where any row is left to it.
    template <bool acrossThree>
    [[gnu::always_inline]] static bool steepGroup(const Grid& grid, SteepRows& rows, const SteepStart& start, int y, int n) {
        const int base = start.base;
        const auto stride = int(grid.stride), rowBytes = int(grid.words * 8);
        const IntLanes k = {0, 1, 2, 3, 4, 5, 6, 7};
        const Lanes zero = {}, one = zero + 1.f, kf = __builtin_convertvector(k, Lanes);
        const Lanes entry = zero + start.entry, exit = zero + start.exit;
        const float x = start.x, slope = start.slope;
        const Lanes low = zero + start.low, high = zero + start.high;
        // Each row's part: where it enters and leaves the row, and its ends in order, held to
        // the window (a NaN to its left side).
        const Lanes kTop = kf > entry ? kf : entry, kNext = kf + one, kBottom = kNext < exit ? kNext : exit;
        const Lanes xa = x + (kTop - entry) * slope, xb = x + (kBottom - entry) * slope;
        Lanes a = xa < xb ? xa : xb, b = xa < xb ? xb : xa;
        a = a > low ? a : low;
        a = a < high ? a : high;
        b = b > low ? b : low;
        b = b < high ? b : high;
        // floor(a) and ceil(b), truncation put right for either sign.
        const IntLanes at = __builtin_convertvector(a, IntLanes), bt = __builtin_convertvector(b, IntLanes);
        const IntLanes ai = at + (__builtin_convertvector(at, Lanes) > a), bi = bt - (__builtin_convertvector(bt, Lanes) < b);
        const Lanes aF = __builtin_convertvector(ai, Lanes), bF = __builtin_convertvector(bi, Lanes);
        const IntLanes within = bi <= ai + 1, three = acrossThree ? bi == ai + 3 : IntLanes{}, wide = bi > ai + (acrossThree ? 3 : 2);
        const Lanes d = wide ? zero : (kBottom - kTop) * start.dir;
        // Within one cell: d - d × mid and d × mid; across into the next: d × first,
        // d × (1 - first - last) and d × last; across three: d × first, d × (second - first),
        // d × (1 - second - last) and d × last.
        const Lanes dMid = d * (0.5f * (a + b) - aF);
        const Lanes s = one / (b - a), aFrac = a - aF, head = one - aFrac, tail = b - bF + one;
        const Lanes halfS = 0.5f * s, second = s * (1.5f - aFrac);
        const Lanes first = halfS * head * head, last = halfS * tail * tail;
        const Lanes c0 = within ? d - dMid : d * first;
        const Lanes c1 = within ? dMid : three ? d * (second - first) : d * (one - first - last);
        const Lanes c2 = within ? zero : three ? d * (one - second - last) : d * last;
        const Lanes c3 = three ? d * last : zero;
        // Rows side by side: each row's four covers.
        const IntLanes lowHalves = {0, 8, 1, 9, 2, 10, 3, 11}, highHalves = {4, 12, 5, 13, 6, 14, 7, 15};
        const IntLanes firstPair = {0, 1, 8, 9, 2, 3, 10, 11}, secondPair = {4, 5, 12, 13, 6, 7, 14, 15};
        const Lanes lo01 = __builtin_shuffle(c0, c1, lowHalves), lo23 = __builtin_shuffle(c2, c3, lowHalves);
        const Lanes hi01 = __builtin_shuffle(c0, c1, highHalves), hi23 = __builtin_shuffle(c2, c3, highHalves);
        const Lanes covers[4] = {__builtin_shuffle(lo01, lo23, firstPair), __builtin_shuffle(lo01, lo23, secondPair),
                                 __builtin_shuffle(hi01, hi23, firstPair), __builtin_shuffle(hi01, hi23, secondPair)};
        std::memcpy(rows.covers, covers, sizeof covers);
        // Three cells touched, four across three.
        const IntLanes column = ai + base, lastColumn = column + 2 - three;
        const IntLanes cells = column + (k * stride + y * stride), bytes = (column >> 3) + (k * rowBytes + y * rowBytes);
        const IntLanes masks = ((IntLanes{} + 7) | (three & 8)) << (column & 7);
        std::memcpy(rows.cells, &cells, sizeof cells);
        std::memcpy(rows.columns, &column, sizeof column);
        std::memcpy(rows.lasts, &lastColumn, sizeof lastColumn);
        std::memcpy(rows.bytes, &bytes, sizeof bytes);
        std::memcpy(rows.masks, &masks, sizeof masks);
        std::memcpy(rows.wide, &wide, sizeof wide);
        // The rows' first and last touched columns, eight at once where the rows' bounds reach.
        if (y + 8 <= grid.height) {
            IntLanes firsts, lasts;
            std::memcpy(&firsts, grid.firsts + y, sizeof firsts);
            std::memcpy(&lasts, grid.lasts + y, sizeof lasts);
            const IntLanes crossed = k < n;
            firsts = (crossed & (column < firsts)) ? column : firsts;
            lasts = (crossed & (lastColumn > lasts)) ? lastColumn : lasts;
            std::memcpy(grid.firsts + y, &firsts, sizeof firsts);
            std::memcpy(grid.lasts + y, &lasts, sizeof lasts);
        } else {
            for (int i = 0; i < n; ++i) {
                grid.firsts[y + i] = std::min(grid.firsts[y + i], rows.columns[i]);
                grid.lasts[y + i] = std::max(grid.lasts[y + i], rows.lasts[i]);
            }
        }
        // Lanes past the n rows are no rows of the edge.
        const IntLanes any = wide & (k < n);
        const Ints halves = __builtin_shufflevector(any, any, 0, 1, 2, 3) | __builtin_shufflevector(any, any, 4, 5, 6, 7);
        return _mm_movemask_epi8(__m128i(halves)) != 0;
    }

    // Row y + k of those `start` gives, on its own: what its lane in steepGroup() works out, by the
    // same operations, for the few rows of a short edge, which the lanes would cost more.
    // False, with nothing put down, where the row's part crosses more cells than four. The row's
    // cells, bits and bounds are handed over, which the stores to the bits would otherwise have
    // worked out again from the buffer's members.
    [[gnu::always_inline]] static bool steepRow(float* cells, uint64_t* bits, int& firstColumn, int& lastColumn, const SteepStart& start, int k) {
        const float kf = float(k), kNext = kf + 1.f;
        const float kTop = kf > start.entry ? kf : start.entry, kBottom = kNext < start.exit ? kNext : start.exit;
        const float xa = start.x + (kTop - start.entry) * start.slope, xb = start.x + (kBottom - start.entry) * start.slope;
        float a = xa < xb ? xa : xb, b = xa < xb ? xb : xa;
        a = a > start.low ? a : start.low;
        a = a < start.high ? a : start.high;
        b = b > start.low ? b : start.low;
        b = b < start.high ? b : start.high;
        const int at = static_cast<int>(a), bt = static_cast<int>(b);
        const int ai = at - (float(at) > a), bi = bt + (float(bt) < b);
        if (bi > ai + 3) [[unlikely]]
            return false;
        const float aF = float(ai), bF = float(bi), d = (kBottom - kTop) * start.dir;
        float c0, c1, c2 = 0, c3 = 0;
        if (bi <= ai + 1) {
            const float dMid = d * (0.5f * (a + b) - aF);
            c0 = d - dMid;
            c1 = dMid;
        } else {
            const float s = 1.f / (b - a), aFrac = a - aF, head = 1.f - aFrac, tail = b - bF + 1.f;
            const float halfS = 0.5f * s;
            const float first = halfS * head * head, last = halfS * tail * tail;
            c0 = d * first;
            if (bi == ai + 3) {
                const float second = s * (1.5f - aFrac);
                c1 = d * (second - first);
                c2 = d * (1.f - second - last);
                c3 = d * last;
            } else {
                c1 = d * (1.f - first - last);
                c2 = d * last;
            }
        }
        const int column = start.base + ai;
        float* into = cells + column;
        _mm_storeu_ps(into, _mm_add_ps(_mm_loadu_ps(into), _mm_setr_ps(c0, c1, c2, c3)));
        const int last = bi == ai + 3 ? column + 3 : column + 2;
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, last);
        touchInPair(reinterpret_cast<unsigned char*>(bits) + (column >> 3), ((2u << (last - column)) - 1) << (column & 7));
        return true;
    }

    // A row of an edge put down a cell at a time, where the floats of its lane took it wider.
    [[gnu::noinline]] static void wideRow(Grid grid, int y, double xTop, double dxdy, double top, double bottom, double dir) {
        const double from = std::max(double(y), top), to = std::min(double(y + 1), bottom);
        const double x = xTop + (from - top) * dxdy, next = xTop + (to - top) * dxdy;
        const double a = std::clamp(std::min(x, next), 0.0, grid.width), b = std::clamp(std::max(x, next), 0.0, grid.width);
        const int ai = floorOf(a), bi = ceilOf(b);
        if (bi <= ai + 2) {
            twoCells(grid.row(y), a, b, ai, bi, (to - from) * dir);
            touchThree(grid.firsts[y], grid.lasts[y], grid.bitsOf(y), ai);
        } else {
            cellsAcross(grid, y, a, b, ai, bi, (to - from) * dir);
        }
    }

    // Rows of a steep edge at most this many are worked out one by one.
    static constexpr int kFewRows = 2;

    // An edge that moves at most two cells a row, from x at top to bottom: eight rows at a time.
    // Each row's four cells from its first take their covers at once (past its last, zeros, into
    // the next row's first cells at most or the spare floats past the last row), and its bits are
    // set at once as touchThreeBits() sets three.
    [[gnu::always_inline]] static void steepEdge(const Grid& grid, double x, double dxdy, double top, double bottom, double dir) {
        const int endRow = ceilOf(bottom);
        for (int y = floorOf(top); y < endRow; y += 8)
            steepRows(grid, steepStart(grid, y, x, dxdy, top, bottom, dir), y, std::min(8, endRow - y), x, dxdy, top, bottom, dir);
    }

    // The n rows from row y on of such an edge, that `start` gives.
    [[gnu::always_inline]] static void steepRows(const Grid& grid, const SteepStart& start, int y, int n, double x, double dxdy, double top, double bottom,
                                                 double dir) {
        if (n <= kFewRows) {
            const size_t stride = grid.stride, words = grid.words;
            float* cells = grid.row(y);
            uint64_t* bits = grid.bitsOf(y);
            int* firsts = grid.firsts + y;
            int* lasts = grid.lasts + y;
            for (int k = 0; k < n; ++k, cells += stride, bits += words)
                if (!steepRow(cells, bits, firsts[k], lasts[k], start, k)) [[unlikely]]
                    wideRow(grid, y + k, x, dxdy, top, bottom, dir);
            return;
        }
        SteepRows rows;
        auto* bytes = reinterpret_cast<unsigned char*>(grid.bits);
        float* const cells = grid.cells;
        const bool wide = std::abs(dxdy) <= 1 ? steepGroup<false>(grid, rows, start, y, n) : steepGroup<true>(grid, rows, start, y, n);
        const auto put = [&](int k) __attribute__((always_inline)) {
            float* at = cells + rows.cells[k];
            _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), _mm_load_ps(rows.covers + 4 * k)));
            touchInPair(bytes + rows.bytes[k], static_cast<unsigned>(rows.masks[k]));
        };
        if (!wide) {
            // The whole groups of a long edge, most of its rows, in one run.
            if (n == 8) {
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) put(k);
            } else {
                for (int k = 0; k < n; ++k) put(k);
            }
            return;
        }
        for (int k = 0; k < n; ++k) {
            put(k);
            if (rows.wide[k]) [[unlikely]]
                wideRow(grid, y + k, x, dxdy, top, bottom, dir);
        }
    }

    // The cover of a row's part from a to b, of height and direction d, that crosses cells ai … bi - 1,
    // more than one.
    [[gnu::noinline]] static void cellsAcross(Grid grid, int y, double a, double b, int ai, int bi, double d) {
        float* row = grid.row(y);
        const double aFloor = ai, bCeil = bi;
        const double s = 1 / (b - a);
        const double aFrac = a - aFloor;
        const double first = 0.5 * s * (1 - aFrac) * (1 - aFrac);
        const double bFrac = b - bCeil + 1;
        const double lastPart = 0.5 * s * bFrac * bFrac;
        row[ai] += static_cast<float>(d * first);
        if (bi == ai + 2) {
            row[ai + 1] += static_cast<float>(d * (1 - first - lastPart));
        } else {
            const double second = s * (1.5 - aFrac);
            row[ai + 1] += static_cast<float>(d * (second - first));
            const auto step = static_cast<float>(d * s);
            // The cells between take the same step, four at a time: the baseline build this runs
            // in takes eight in two halves anyway, and most rows have a few past the last eight.
            const Floats steps = Floats{} + step;
            int xi = ai + 2;
            for (; xi + 4 <= bi - 1; xi += 4) {
                Floats now;
                std::memcpy(&now, row + xi, sizeof now);
                now += steps;
                std::memcpy(row + xi, &now, sizeof now);
            }
            for (; xi < bi - 1; ++xi) row[xi] += step;
            const double upTo = second + (bi - ai - 3) * s;
            row[bi - 1] += static_cast<float>(d * (1 - upTo - lastPart));
        }
        row[bi] += static_cast<float>(d * lastPart);
        touch(grid, y, ai, bi);
    }

    // An upright edge covers the same two cells of each row it crosses, by the same amounts in
    // every whole row: what line() works out for it, without working it out again each row.
    [[gnu::noinline]] static void upright(Grid grid, double x, double top, double bottom, double dir) {
        const double a = std::clamp(x, 0.0, grid.width);
        const int ai = floorOf(a);
        const double mid = a - ai;
        const auto left = static_cast<float>(dir - dir * mid), right = static_cast<float>(dir * mid);
        const int firstRow = floorOf(top);
        for (int y = firstRow; y < bottom; ++y) {
            float* row = grid.row(y);
            const double dy = std::min(double(y + 1), bottom) - std::max(double(y), top);
            if (dy == 1) {
                row[ai] += left;
                row[ai + 1] += right;
            } else {
                const double d = dy * dir;
                row[ai] += static_cast<float>(d - d * mid);
                row[ai + 1] += static_cast<float>(d * mid);
            }
            touchPair(grid, y, ai);
        }
    }
};

inline void Coverage::reset(int width, int height, int room) {
    width_ = width;
    reach_ = width + room;
    stride_ = width + 3;
    words_ = (stride_ + 63) / 64;
    height_ = height;
    const size_t cells = size_t(stride_) * height_;
    if (cells_.size() < cells + kSumsSlack) cells_.assign(cells + kSumsSlack, 0.f);
    const size_t words = size_t(words_) * height_;
    if (touched_.size() < words + 1) touched_.assign(words + 1, 0);
    filledWith(first_, height, std::numeric_limits<int>::max());
    filledWith(last_, height, -1);
    // Spans of a row are apart by a cell at least: two ints each fit in a row's width.
    for (std::vector<int>& found : found_)
        if (found.size() < size_t(stride_) + 2) found.resize(size_t(stride_) + 2);
}

inline void Coverage::edges(const QPointF* points, const std::vector<int>& ends, QPointF origin) {
    const Grid grid{cells_.data(), touched_.data(), first_.data(), last_.data(), size_t(stride_), size_t(words_), double(width_), height_};
    avx2Loops() ? EdgeWalk::walkAvx2(grid, points, ends, origin) : EdgeWalk::walk(grid, points, ends, origin);
}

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
