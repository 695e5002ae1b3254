#pragma once

#include <vector>

#include <QImage>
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
};

} // namespace vantorel
