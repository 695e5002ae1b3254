// Drawing a frame of drawings over playing video. Goals: 500 drawings of every kind (50
// floor-marked, 4 dimming the frame, 2 of them lenses, half keyframed) into a 1920 × 1080 picture
// under 16 ms a frame (median); 200 drawings into 960 × 540 under 8 ms. The time is the process's
// CPU time, so that fills Qt hands to its pool threads count too. Each runs two ways: as a
// surface draws a frame while the video plays (on a pool thread where fills stay inline, still
// drawings put down from the pictures kept in the frames before), and "Direct" (each drawing drawn
// anew from the calling thread), the baseline. "FirstFrames" times a surface's first three frames
// from nothing kept, which make the pictures the frames after put down.
#include "../BenchGoal.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/DrawingSpriteCache.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "engines/annotation/raster/InlineRaster.h"

#include <memory>
#include <random>

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace vantorel {
namespace {

using Scene = std::vector<std::unique_ptr<Annotation>>;

AnnotationCommon common(int i) {
    return {"bench-" + std::to_string(i), "Drawing", "angle_0", QColor::fromHsv((i * 37) % 360, 220, 255), 4, 0.8, 0, 0};
}

std::unique_ptr<Annotation> plain(int i, std::mt19937& random) {
    // Drawings the size coaches draw them: a player's run, a ring round a player.
    std::uniform_real_distribution<double> x(100, 1600), y(100, 800), r(30, 90), d(-250, 250);
    const QPointF p(x(random), y(random)), q = p + QPointF(d(random), d(random));
    switch (i % 12) {
    case 0: return std::make_unique<ArrowAnnotation>(common(i), p, q, EndCapStyle::rounded);
    case 1: return std::make_unique<CircleAnnotation>(common(i), p, r(random));
    case 2: return std::make_unique<RectangleAnnotation>(common(i), RectangleAnnotation::cornersFrom(p, q));
    case 3: return std::make_unique<CurveAnnotation>(common(i), p, q, CurveAnnotation::defaultControlPoint(p, q), std::nullopt, true, true);
    case 4: {
        std::vector<QPointF> stroke;
        for (int k = 0; k < 60; ++k) stroke.push_back(p + QPointF(k * 3, 30 * std::sin(k / 5.0)));
        return std::make_unique<FreehandAnnotation>(common(i), stroke);
    }
    case 5: return std::make_unique<PolygonAnnotation>(common(i), std::vector<QPointF>{p, q, (p + q) / 2 + QPointF(80, -60)}, true, 0.2);
    case 6: return std::make_unique<GridAnnotation>(common(i), RectangleAnnotation::cornersFrom(p, p + QPointF(200, 150)),
                                                    GridAnnotation::GridType::grid3x3);
    case 7: return std::make_unique<TextAnnotation>(common(i), p, "Close out " + std::to_string(i), 24);
    case 8: return std::make_unique<HighlightAnnotation>(common(i), p, r(random));
    case 9: return std::make_unique<RulerAnnotation>(common(i), p, q);
    case 10: return std::make_unique<LineOfSightAnnotation>(common(i), p, p + QPointF(200, 40), 1.2);
    default: return std::make_unique<PlayerMoveAnnotation>(common(i), std::vector<QPointF>{p, (p + q) / 2 + QPointF(50, 0), q}, 1500,
                                                           std::nullopt);
    }
}

// Moves the drawing by keyframes, as a coach moves a drawing along with play: drawn anew each frame.
void moveByKeyframes(Annotation& d) {
    d.keyframes = {Keyframe{"a", 0, {QPointF(900, 500), 1, 0, 1, std::nullopt}},
                   Keyframe{"b", 1000, {QPointF(1000, 520), 1.1, 10, 0.7, std::nullopt}},
                   Keyframe{"c", 2000, {QPointF(950, 600), 0.9, -5, 1, std::nullopt}}};
}

Scene scene(int count, int floorMarked, int spotlights, int lenses) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> x(100, 1800), y(100, 980);
    Scene drawings;
    for (int i = 0; i < floorMarked; ++i) {
        const QPointF p(x(random), y(random));
        if (i % 2 == 0)
            drawings.push_back(std::make_unique<PlayerIconAnnotation>(common(i), RectangleAnnotation::cornersFrom(p, p + QPointF(150, 60)),
                                                                      "23", FloorMarkerShape::ring, FloorMarkerSpin::medium));
        else
            drawings.push_back(std::make_unique<PlayerLinkAnnotation>(
                common(i), std::vector<PlayerLinkAnnotation::LinkNode>{{p, "1"}, {p + QPointF(300, 50), "2"}, {p + QPointF(150, 250), ""}},
                150, true, 0.2, FloorMarkerShape::hexagon, FloorMarkerSpin::off));
    }
    // Each drawing its own id, as stored drawings have: the kept pictures are found by it.
    const auto next = [&drawings] { return common(static_cast<int>(drawings.size())); };
    for (int i = 0; i < spotlights; ++i)
        drawings.push_back(std::make_unique<SpotlightAnnotation>(next(), QPointF(x(random), y(random)), 120));
    for (int i = 0; i < lenses; ++i)
        drawings.push_back(std::make_unique<MagnifierAnnotation>(next(), QPointF(x(random), y(random)), 120, 2));
    for (int i = static_cast<int>(drawings.size()); i < count; ++i) drawings.push_back(plain(i, random));
    for (size_t i = 0; i < drawings.size(); i += 2) moveByKeyframes(*drawings[i]);
    return drawings;
}

enum class Path { surface, direct, firstFrames };

// Frames a surface has drawn before the timed ones: a still drawing is pictured on its second.
constexpr int kFramesBefore = 3;

void renderFrames(benchmark::State& state, const Scene& drawings, QSize size, Path path, double goalMs = 0) {
    if (goalMs > 0) bench::goal(state, "goal_ms", goalMs);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    QImage video(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    video.fill(QColor(90, 120, 60));
    const FrameImageLensSource lens(video);
    DrawingSpriteCache sprites;
    int64_t clock = 0;
    // Each frame is the next of video at 60 a second: markers turn as far as a sixtieth of a
    // second turns them, however long the frame takes, so that every run draws the same frames.
    const Date start = Date::fromReferenceSeconds(0);
    int64_t framesDrawn = 0;
    const size_t layersBefore = FloorMarkerPictures::drawn();
    const auto paintFrame = [&] {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size.width() / 1920.0, size.height() / 1080.0);
        const DrawingFrame drawingFrame{clock, start.addingSeconds(static_cast<double>(framesDrawn) / 60), true, std::nullopt, {}};
        for (const auto& drawing : drawings)
            PlaylistDrawingBurnIn::draw(*drawing, painter, drawingFrame, nullptr, &lens, QSizeF(size),
                                        path == Path::direct ? nullptr : &sprites);
    };
    const auto nextFrame = [&] {
        if (path == Path::direct) paintFrame();
        else paintInline(paintFrame);
        clock = (clock + 17) % 2000;
        ++framesDrawn;
        benchmark::DoNotOptimize(frame.constBits());
    };
    if (path == Path::surface)
        for (int i = 0; i < kFramesBefore; ++i) nextFrame();
    for (auto _ : state) {
        if (path == Path::firstFrames) {
            state.PauseTiming();
            sprites.clear();
            FloorMarkerPictures::forget();
            state.ResumeTiming();
            for (int i = 0; i < kFramesBefore; ++i) nextFrame();
        } else {
            nextFrame();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(drawings.size()));
    if (path != Path::direct) {
        state.counters["kept_pictures"] = static_cast<double>(sprites.pictureCount());
        state.counters["kept_MB"] = static_cast<double>(sprites.bytes()) / (1024 * 1024);
    }
    state.counters["marker_layers_drawn"] = benchmark::Counter(static_cast<double>(FloorMarkerPictures::drawn() - layersBefore),
                                                               benchmark::Counter::kAvgIterations);
    state.counters["marker_pictures"] = static_cast<double>(FloorMarkerPictures::count());
    state.counters["marker_MB"] = static_cast<double>(FloorMarkerPictures::bytes()) / (1024 * 1024);
}

void FiveHundredDrawingsFullHD(benchmark::State& state) {
    static const Scene drawings = scene(500, 50, 2, 2);
    renderFrames(state, drawings, {1920, 1080}, Path::surface, 16);
}
BENCHMARK(FiveHundredDrawingsFullHD)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Fixed frame counts, for instruction counts under callgrind (load-independent): the difference
// between the two over twenty frames is what a frame costs once the pictures are kept.
BENCHMARK(FiveHundredDrawingsFullHD)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FiveHundredDrawingsFullHD)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(23);

void FiveHundredDrawingsFullHDFirstFrames(benchmark::State& state) {
    static const Scene drawings = scene(500, 50, 2, 2);
    renderFrames(state, drawings, {1920, 1080}, Path::firstFrames);
}
BENCHMARK(FiveHundredDrawingsFullHDFirstFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void FiveHundredDrawingsFullHDDirect(benchmark::State& state) {
    static const Scene drawings = scene(500, 50, 2, 2);
    renderFrames(state, drawings, {1920, 1080}, Path::direct);
}
BENCHMARK(FiveHundredDrawingsFullHDDirect)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void TwoHundredDrawingsHalfSize(benchmark::State& state) {
    static const Scene drawings = scene(200, 20, 1, 1);
    renderFrames(state, drawings, {960, 540}, Path::surface, 8);
}
BENCHMARK(TwoHundredDrawingsHalfSize)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(TwoHundredDrawingsHalfSize)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TwoHundredDrawingsHalfSize)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(23);

void TwoHundredDrawingsHalfSizeDirect(benchmark::State& state) {
    static const Scene drawings = scene(200, 20, 1, 1);
    renderFrames(state, drawings, {960, 540}, Path::direct);
}
BENCHMARK(TwoHundredDrawingsHalfSizeDirect)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Fifty drawings of one kind (the kinds in stored order), to see which kind costs what: drawn
// directly, through a surface that keeps still ones, or moving by keyframes through a surface (as
// half the drawings of the scenes above).
void FiftyOfOneKind(benchmark::State& state) {
    std::mt19937 random(7);
    Scene all = scene(16 * 12 + 32, 0, 0, 0);
    Scene drawings;
    const auto kind = static_cast<AnnotationKind>(state.range(0));
    std::uniform_real_distribution<double> x(100, 1800), y(100, 980);
    for (int i = 0; drawings.size() < 50 && i < 10000; ++i) {
        std::unique_ptr<Annotation> d;
        const QPointF p(x(random), y(random));
        switch (kind) {
        case AnnotationKind::spotlight: d = std::make_unique<SpotlightAnnotation>(common(i), p, 120); break;
        case AnnotationKind::magnifier: d = std::make_unique<MagnifierAnnotation>(common(i), p, 120, 2); break;
        case AnnotationKind::playerIcon:
            d = std::make_unique<PlayerIconAnnotation>(common(i), RectangleAnnotation::cornersFrom(p, p + QPointF(150, 60)), "23",
                                                       FloorMarkerShape::ring, FloorMarkerSpin::medium);
            break;
        case AnnotationKind::playerLink:
            d = std::make_unique<PlayerLinkAnnotation>(
                common(i), std::vector<PlayerLinkAnnotation::LinkNode>{{p, "1"}, {p + QPointF(300, 50), "2"}, {p + QPointF(150, 250), ""}},
                150, true, 0.2, FloorMarkerShape::hexagon, FloorMarkerSpin::off);
            break;
        default: d = plain(i, random);
        }
        if (d->kind() != kind) continue;
        if (state.range(1) == 2) moveByKeyframes(*d);
        drawings.push_back(std::move(d));
    }
    state.SetLabel(std::string(typeName(kind)));
    renderFrames(state, drawings, {1920, 1080}, state.range(1) ? Path::surface : Path::direct);
}
BENCHMARK(FiftyOfOneKind)->MeasureProcessCPUTime()->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantorel
