// Holds, cut-outs, lenses and the laser. Goals: a hold clock tick over 5 000 drawings within 2× of
// the cue's stop search over the same drawings (measured here too); a seed cut in a 1080p frame
// within 3× of the GrabCut segmentation of its window alone; a live 1080p magnifier frame and a
// 600-point laser stroke on the main thread within a quarter frame (4 ms).
#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/cutout/VisionPlayerCutter.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "platform/vision/PersonSegmenter.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "services/SettingsManager.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/LaserPointerState.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace vantorel::bench::holdbench {

constexpr int kDrawings = 5000;

std::vector<AnnotationPtr> manyDrawings() {
    std::vector<AnnotationPtr> all;
    for (int i = 0; i < kDrawings; ++i) {
        AnnotationCommon c{"00000000-0000-4000-8000-" + std::to_string(100000000000 + i), "A", "angle_0", Qt::red, 4, 1,
                           int64_t(i) * 997 % 3'600'000, 0};
        auto a = std::make_shared<ArrowAnnotation>(c, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
        a->holdMs = i % 3 ? 0 : 2000;
        all.push_back(a);
    }
    return all;
}

void BM_HoldCueScan(benchmark::State& state) {
    const auto drawings = manyDrawings();
    int64_t t = 0;
    for (auto _ : state) {
        std::vector<AnnotationHoldCue::Candidate> candidates;
        candidates.reserve(drawings.size());
        for (const auto& d : drawings) candidates.emplace_back(*d, true);
        benchmark::DoNotOptimize(AnnotationHoldCue::stop(t, t + 33, true, candidates));
        t = (t + 33) % 3'000'000;
    }
}
BENCHMARK(BM_HoldCueScan)->Unit(benchmark::kMicrosecond);

void BM_HoldClockTick(benchmark::State& state) {
    ensureGuiApplication();
    AnnotationManager manager(nullptr);
    manager.setAnnotations(manyDrawings());
    AnnotationHoldRuntime runtime;
    int64_t t = 0;
    QObject engine;
    AnnotationHoldTransport transport;
    transport.timeMs = [&t] { return t; };
    transport.isPlaying = [] { return true; };
    transport.target = AnnotationHoldTransport::Target{&engine, 0, std::nullopt};
    runtime.configure(manager, transport, {"angle_0", std::nullopt}, [] { return true; });
    runtime.playStraightThrough = false;
    for (auto _ : state) {
        t = (t + 33) % 3'000'000;
        runtime.observeClock();
        if (runtime.hold.get()) runtime.dismissHold(); // keep measuring the watching tick
    }
    goal(state, "goal_x_cue_scan", 2);
}
BENCHMARK(BM_HoldClockTick)->Unit(benchmark::kMicrosecond);

// A broadcast-like frame: a court with a few upright figures.
QImage courtFrame() {
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(190, 140, 90));
    QPainter p(&frame);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        const double x = 300 + i * 240, y = 380 + (i % 2) * 120;
        p.setBrush(QColor(30, 30, 120));
        p.drawEllipse(QRectF(x + 10, y, 30, 34));
        p.drawRoundedRect(QRectF(x, y + 36, 50, 110), 10, 10);
        p.drawRect(QRectF(x + 5, y + 146, 15, 80));
        p.drawRect(QRectF(x + 30, y + 146, 15, 80));
    }
    return frame;
}

// The baseline: the segmentation of the very picture the cut segments (the seed's window scaled
// by 2), its people found and refined by GrabCut.
void BM_SegmentSeedWindow(benchmark::State& state) {
    ensureGuiApplication();
    const QImage frame = courtFrame();
    const QImage working = VisionPlayerCutter::workingImage(frame, VisionPlayerCutter::seedWindow({565, 500}, frame.size()));
    for (auto _ : state) benchmark::DoNotOptimize(PersonSegmenter::shared()->instances(working));
}
BENCHMARK(BM_SegmentSeedWindow)->Unit(benchmark::kMillisecond);

// A window of a real game holds several people: the seed's own person is refined alone, not each
// one found (four boxes side by side here; the baseline refines them all).
void peopleMap(benchmark::State& state, bool aroundSeed) {
    ensureGuiApplication();
    const QImage frame = courtFrame();
    const QRect window = VisionPlayerCutter::seedWindow({565, 500}, frame.size());
    const QImage working = VisionPlayerCutter::workingImage(frame, window);
    std::vector<QRect> boxes;
    for (int i = 0; i < 4; ++i) boxes.emplace_back(20 + i * 230, 300, 200, 500);
    const std::vector<QPoint> seed{QPoint(120, 550)};
    for (auto _ : state) benchmark::DoNotOptimize(personMapFromBoxes(working, boxes, aroundSeed ? seed : std::vector<QPoint>{}));
}
void BM_PeopleMapOfFour(benchmark::State& state) { peopleMap(state, false); }
void BM_PeopleMapAroundASeedAmongFour(benchmark::State& state) { peopleMap(state, true); }
BENCHMARK(BM_PeopleMapOfFour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeopleMapAroundASeedAmongFour)->Unit(benchmark::kMillisecond);

// A re-cut keeps the floor depth of the cut it replaces; the hold's cut-out cache measures it on
// the frame.
void seedCut(benchmark::State& state, std::optional<FloorDepth> depth) {
    ensureGuiApplication();
    const QImage frame = courtFrame();
    const VisionPlayerCutter cutter;
    for (auto _ : state) benchmark::DoNotOptimize(cutter.cutAroundSeed({565, 500}, std::nullopt, depth, frame));
    goal(state, "goal_x_segmentation", 3);
}
void BM_SeedCut(benchmark::State& state) { seedCut(state, FloorDepth{}); }
void BM_SeedCutMeasuringFloor(benchmark::State& state) { seedCut(state, std::nullopt); }
BENCHMARK(BM_SeedCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeedCutMeasuringFloor)->Unit(benchmark::kMillisecond);

// A click on the empty floor below the players: nobody is found there, so no floor is measured
// and the answer comes after the window's search alone.
void BM_SeedCutMeasuringFloorFindingNobody(benchmark::State& state) {
    ensureGuiApplication();
    const QImage frame = courtFrame();
    const VisionPlayerCutter cutter;
    for (auto _ : state)
        if (cutter.cutAroundSeed({565, 950}, std::nullopt, std::nullopt, frame)) state.SkipWithError("someone was found");
}
BENCHMARK(BM_SeedCutMeasuringFloorFindingNobody)->Unit(benchmark::kMillisecond);

void BM_MagnifierLiveFrame(benchmark::State& state) {
    ensureGuiApplication();
    MagnifierFrameSampler sampler;
    QImage frame = courtFrame();
    uint64_t count = 0;
    double time = 0;
    sampler.liveFrame = [&] { return std::pair{frame, ++count}; };
    sampler.itemTime = [&] { return std::optional<double>(time += 1.0 / 60); };
    sampler.requestStill = [](double, std::function<void(QImage)>) {};
    QImage canvas(1440, 810, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        sampler.tick();
        const auto lens = sampler.lensContent(QRectF(800, 400, 300, 300), 2.5, QSizeF(1920, 1080));
        QPainter p(&canvas);
        p.scale(1440.0 / 1920, 810.0 / 1080);
        if (lens) p.drawImage(lens->rect, lens->image);
    }
    goal(state, "goal_ms", 4);
}
BENCHMARK(BM_MagnifierLiveFrame)->Unit(benchmark::kMillisecond);

// The stroke being drawn, painted as the overlay paints it (kept between paints), and drawn whole
// each time (the baseline).
void laserStroke600(benchmark::State& state, bool kept) {
    ensureGuiApplication();
    LaserPointerState laser;
    laser.beginStroke({0.1, 0.1});
    for (int i = 0; i < 600; ++i) laser.continueStroke({0.1 + 0.0013 * i, 0.1 + 0.3 * std::sin(i / 40.0) + 0.3});
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    LaserStrokeLayers layers;
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        paintLaser(p, laser, SettingsManager::shared(), QSize(1920, 1080), QRectF(0, 0, 1920, 1080), laser.now(),
                   kept ? &layers : nullptr);
    }
    laser.clear();
    if (kept) goal(state, "goal_ms", 4);
}
void BM_LaserStroke600(benchmark::State& state) { laserStroke600(state, true); }
void BM_LaserStroke600DrawnWhole(benchmark::State& state) { laserStroke600(state, false); }
BENCHMARK(BM_LaserStroke600DrawnWhole)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A paint per new point while the stroke grows to 600 points: the figure is the paint of a frame.
void BM_LaserStrokeGrowingTo600(benchmark::State& state) {
    ensureGuiApplication();
    LaserPointerState laser;
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    LaserStrokeLayers layers;
    int i = 600;
    for (auto _ : state) {
        if (i == 600) {
            state.PauseTiming();
            laser.clear();
            laser.beginStroke({0.1, 0.1});
            i = 0;
            state.ResumeTiming();
        }
        laser.continueStroke({0.1 + 0.0013 * i, 0.1 + 0.3 * std::sin(i / 40.0) + 0.3});
        ++i;
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        paintLaser(p, laser, SettingsManager::shared(), QSize(1920, 1080), QRectF(0, 0, 1920, 1080), laser.now(), &layers);
    }
    laser.clear();
    goal(state, "goal_ms", 4);
}
BENCHMARK(BM_LaserStrokeGrowingTo600)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaserStroke600)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace vantorel::bench::holdbench
