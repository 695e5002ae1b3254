#pragma once

#include <algorithm>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>

namespace vantorel {

// A picture kept without its clear pixels: the runs of each row that hold lit pixels, one after
// another. Clear gaps a few pixels long stay within a run: a clear pixel put down leaves what lies
// beneath as it was, and a run costs more to put down than a few pixels. Long stretches of one
// pixel not opaque (a shape's tinted inside) are kept as that pixel and a length: put down as one
// colour, they need none of the picture's pixels read.
struct LitPixels {
    struct Run {
        int x = 0, y = 0, length = 0; // from the picture's top left
        int flats = 0;                // how many of its stretches are kept as flats
    };
    // A stretch of a run whose pixels are all `value` (not opaque), from `at` pixels into the run.
    struct Flat {
        int at = 0, length = 0;
        QRgb value = 0;
    };
    QSize size;
    std::vector<Run> runs;
    std::vector<Flat> flats;  // the runs' flats, run after run
    std::vector<QRgb> pixels; // the runs' other pixels, run after run

    // The lit pixels of the top left `size` of `image` (premultiplied).
    static LitPixels of(const QImage& image, QSize size);
    // The picture whole again, for a painter to put down.
    QImage image() const;
    qsizetype bytes() const;

    // The pixels of the part of `run` from `skip` on, `count` of them, a piece at a time, with
    // `flats` and `from` where the run's flats and other pixels start: lit(at, pixels, n) for
    // pixels kept as they are, flat(at, value, n) for a flat's, `at` counted from the run's start.
    // Where the next run's pixels start. Always inlined, with one call of each, for the pixel
    // loops' own lit and flat to be inlined in turn.
    template <class Lit, class FlatPut>
    [[gnu::always_inline]] static inline const QRgb* pieces(const Run& run, const Flat* flats, const QRgb* from, int skip,
                                                            int count, const Lit& lit, const FlatPut& flat) {
        const int end = skip + count;
        for (int k = 0, at = 0;; ++k) {
            const int to = k < run.flats ? flats[k].at : run.length;
            if (const int a = std::max(at, skip), b = std::min(to, end); a < b) lit(a, from + (a - at), b - a);
            from += to - at;
            if (k == run.flats) return from;
            const Flat& f = flats[k];
            if (const int a = std::max(f.at, skip), b = std::min(f.at + f.length, end); a < b) flat(a, f.value, b - a);
            at = f.at + f.length;
        }
    }
    // Calls put(run, its flats, its other pixels) for each run in order, which gives back where
    // the next run's pixels start.
    template <class Put> void forEachRunOfPieces(const Put& put) const {
        const QRgb* from = pixels.data();
        const Flat* flat = flats.data();
        for (const Run& run : runs) {
            from = put(run, flat, from);
            flat += run.flats;
        }
    }
    // Calls put(run, its pixels) for each run in order.
    template <class Put> void forEachRun(const Put& put) const {
        std::vector<QRgb> whole;
        forEachRunOfPieces([&](const Run& run, const Flat* flat, const QRgb* from) {
            if (run.flats == 0) {
                put(run, from);
                return from + run.length;
            }
            whole.resize(size_t(run.length));
            const QRgb* next = pieces(
                run, flat, from, 0, run.length, [&](int at, const QRgb* p, int n) { std::copy_n(p, n, whole.data() + at); },
                [&](int at, QRgb value, int n) { std::fill_n(whole.data() + at, n, value); });
            put(run, static_cast<const QRgb*>(whole.data()));
            return next;
        });
    }
    // Where a run's part within a picture `within` big falls, this one's top left put at
    // `origin`: the pixel it starts at, counted along the picture's rows `line` apart, and which
    // of its pixels; none where it lies off the picture.
    struct Placed {
        qsizetype at = 0;
        int skip = 0, count = 0;
    };
    static Placed placed(const Run& run, QPoint origin, QSize within, qsizetype line) {
        const int y = origin.y() + run.y;
        int x = origin.x() + run.x, length = run.length, skip = 0;
        if (x < 0) skip = -x;
        if (x + length > within.width()) length = within.width() - x;
        if (y < 0 || y >= within.height() || length <= skip) return {};
        return {y * line + x + skip, skip, length - skip};
    }
};

} // namespace vantorel
