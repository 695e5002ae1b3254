#pragma once

#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>

namespace vantorel {

// A picture kept without its clear pixels: the runs of each row that hold lit pixels, one after
// another. Clear gaps a few pixels long stay within a run: a clear pixel put down leaves what lies
// beneath as it was, and a run costs more to put down than a few pixels.
struct LitPixels {
    struct Run {
        int x = 0, y = 0, length = 0; // from the picture's top left
    };
    QSize size;
    std::vector<Run> runs;
    std::vector<QRgb> pixels; // the runs' pixels, run after run

    // The lit pixels of the top left `size` of `image` (premultiplied).
    static LitPixels of(const QImage& image, QSize size);
    // The picture whole again, for a painter to put down.
    QImage image() const;
    qsizetype bytes() const;
    // Calls put(run, its pixels) for each run in order.
    template <class Put> void forEachRun(const Put& put) const {
        const QRgb* from = pixels.data();
        for (const Run& run : runs) {
            put(run, from);
            from += run.length;
        }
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
