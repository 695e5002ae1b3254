// The coverage rasteriser against the painter on the shapes drawings are made of, each into a
// 1920 × 1080 picture: argument 0 is the painter, 1 the rasteriser, 2 the rasteriser held to its
// SSE2 pixel loops. The time is the process's CPU time, as the painter hands fills to its pool.
#include "engines/annotation/raster/CoverageFill.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

namespace vantorel {
namespace {

enum Way { painterWay = 0, oursWay = 1, sse2Way = 2 };

// Draws draw(painter, ours) into a half-clear full-HD picture, once an iteration.
template <class Draw>
void drawFrames(benchmark::State& state, const Draw& draw) {
    const auto way = static_cast<Way>(state.range(0));
    usePixelLoops(way == sse2Way ? PixelLoops::sse2 : PixelLoops::widest);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(70, 110, 60, 160));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, way != painterWay);
    }
    usePixelLoops(PixelLoops::widest);
}

// A spotlight's or a lens's dimming: the whole picture but a circle.
void DimOutsideACircle(benchmark::State& state) {
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, 1920, 1080));
    outside.addEllipse(QPointF(700.3, 420.6), 120, 120);
    const QColor dim(0, 0, 0, 140);
    drawFrames(state, [&](QPainter& p, bool ours) { ours ? fillShape(p, outside, dim) : p.fillPath(outside, dim); });
}
BENCHMARK(DimOutsideACircle)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// Fifty turned curves of a 6-pixel round pen, as arrows and curves are drawn.
void FiftyStrokedCurves(benchmark::State& state) {
    QPainterPath curve(QPointF(0, 0));
    curve.cubicTo(80, -140, 260, 160, 340, 20);
    const QPen pen(QColor(230, 40, 40, 230), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    drawFrames(state, [&](QPainter& p, bool ours) {
        for (int i = 0; i < 50; ++i) {
            p.save();
            p.translate(150 + (i % 10) * 160, 150 + (i / 10) * 190);
            p.rotate(i * 7.3);
            ours ? strokeShape(p, curve, pen) : p.strokePath(curve, pen);
            p.restore();
        }
    });
}
BENCHMARK(FiftyStrokedCurves)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// Fifty turned, filled polygons of twelve corners, 200 pixels across.
void FiftyFilledPolygons(benchmark::State& state) {
    QPolygonF corners;
    for (int k = 0; k < 12; ++k) corners << QPointF(100 * std::cos(k * 0.5236) * (k % 2 ? 0.6 : 1), 100 * std::sin(k * 0.5236));
    QPainterPath polygon;
    polygon.addPolygon(corners);
    polygon.closeSubpath();
    const QColor colour(40, 120, 230, 150);
    drawFrames(state, [&](QPainter& p, bool ours) {
        for (int i = 0; i < 50; ++i) {
            p.save();
            p.translate(150 + (i % 10) * 160, 150 + (i / 10) * 190);
            p.rotate(i * 11.1);
            ours ? fillShape(p, polygon, colour) : p.fillPath(polygon, colour);
            p.restore();
        }
    });
}
BENCHMARK(FiftyFilledPolygons)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vantorel
