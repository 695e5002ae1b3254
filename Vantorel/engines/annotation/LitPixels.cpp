#include "engines/annotation/LitPixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vantorel {
namespace {

// Clear pixels between two lit stretches of a row that are kept with them, as one run.
constexpr int kJoinedClearGap = 16;

// The first lit pixel of a row from x on (w where there is none): most of a picture is clear,
// and its clear pixels are passed over eight at a time.
int nextLitPixel(const QRgb* row, int x, int w) {
    for (; x + 8 <= w; x += 8) {
        uint64_t pairs[4];
        std::memcpy(pairs, row + x, sizeof(pairs));
        if ((pairs[0] | pairs[1] | pairs[2] | pairs[3]) != 0) break;
    }
    while (x < w && row[x] == 0) ++x;
    return x;
}

} // namespace

LitPixels LitPixels::of(const QImage& image, QSize size) {
    LitPixels lit;
    lit.size = size;
    const int w = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w;) {
            x = nextLitPixel(row, x, w);
            const int from = x;
            for (;;) {
                while (x < w && row[x] != 0) ++x;
                int next = x;
                while (next < w && next - x < kJoinedClearGap && row[next] == 0) ++next;
                if (next == w || row[next] == 0) break;
                x = next;
            }
            if (x == from) continue;
            lit.runs.push_back({from, y, x - from});
            lit.pixels.insert(lit.pixels.end(), row + from, row + x);
        }
    }
    lit.runs.shrink_to_fit();
    lit.pixels.shrink_to_fit();
    return lit;
}

QImage LitPixels::image() const {
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    forEachRun([&](const Run& run, const QRgb* from) {
        std::copy_n(from, run.length, reinterpret_cast<QRgb*>(whole.scanLine(run.y)) + run.x);
    });
    return whole;
}

qsizetype LitPixels::bytes() const {
    return qsizetype(sizeof(LitPixels) + runs.capacity() * sizeof(Run) + pixels.capacity() * sizeof(QRgb));
}

} // namespace vantorel
