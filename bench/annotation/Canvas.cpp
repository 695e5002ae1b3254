// The drawing surface at 1440 × 810 over 500 drawings. Goals: a still repaint within 1.2× of the
// renderer drawing the same drawings into a picture (measured here too) and within one frame
// (16 ms); an animated frame with 20 player links within a quarter frame (4 ms); a select drag
// step (pick, move, repaint) and a pen move on a 2 000-point stroke within one frame. The times
// are the process's CPU time: the surface paints on a pool thread. An animated frame repaints
// what the animation timer asks for, after the links' markers have turned through every look
// they have; the first round, where each marker picture is new, is timed apart.
#include "../BenchApplication.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "services/SettingsManager.h"
#include "testing/TempDir.h"

#include <chrono>
#include <random>

#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <benchmark/benchmark.h>

namespace vantorel::bench::canvasbench {

constexpr int kCanvasDrawings = 500;
constexpr QSize kCanvasSize(1440, 810);

struct Surface {
    test::TempDir dir;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<AnnotationManager> manager;
    std::unique_ptr<AnnotationCanvas> canvas;
    QImage target{kCanvasSize, QImage::Format_ARGB32_Premultiplied};

    explicit Surface(int links) {
        ensureGuiApplication();
        settings = std::make_unique<SettingsManager>(
            std::make_unique<QSettings>(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat));
        manager = std::make_unique<AnnotationManager>(nullptr, settings.get());
        const AnnotationToolType tools[] = {AnnotationToolType::arrow, AnnotationToolType::circle,
                                            AnnotationToolType::rectangle, AnnotationToolType::curve,
                                            AnnotationToolType::ruler, AnnotationToolType::text,
                                            AnnotationToolType::spotlight, AnnotationToolType::playerIcon};
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(0, 1800), y(0, 1000);
        std::vector<AnnotationPtr> drawings;
        for (int i = 0; i < kCanvasDrawings; ++i) {
            const bool link = i < links;
            manager->setCurrentTool(link ? AnnotationToolType::playerLink : tools[i % std::size(tools)]);
            const QPointF from(x(random), y(random));
            AnnotationPtr a;
            if (link) {
                AnnotationCommon common{"link" + std::to_string(i), "Link", "angle_0", Qt::yellow, 4, 1, 0, 0};
                a = std::make_shared<PlayerLinkAnnotation>(
                    common, std::vector<PlayerLinkAnnotation::LinkNode>{{from, ""}, {from + QPointF(120, 40), ""}},
                    PlayerLinkAnnotation::kNewIconSize, false, 0, FloorMarkerShape::ring, FloorMarkerSpin::off);
            } else {
                a = manager->createAnnotation("angle_0", from, from + QPointF(90, 60));
            }
            a->startTimeMs = 0;
            a->endTimeMs = 0;
            drawings.push_back(std::move(a));
        }
        manager->setAnnotations(std::move(drawings));
        manager->setCurrentTool(AnnotationToolType::select);
        canvas = std::make_unique<AnnotationCanvas>(*manager, DrawingHost::annotationTab);
        canvas->setSurface({"angle_0", std::nullopt});
        canvas->resize(kCanvasSize);
        canvas->show();
    }
    void paint() {
        target.fill(Qt::transparent);
        canvas->render(&target);
    }
    // One frame of the animation timer: the part of the canvas it repaints, over a cleared
    // background as the window's would be.
    void paintAnimationFrame() {
        const QRegion region = canvas->animationRegion();
        {
            QPainter clear(&target);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : region) clear.fillRect(r, Qt::transparent);
        }
        canvas->render(&target, region.boundingRect().topLeft(), region);
    }
};

// Long enough for a link's pulsing marker to show each of its looks (it looks alike again after
// an eighth of a turn, half a second).
constexpr auto kAnimationWarmUp = std::chrono::seconds(3);

// The baseline: the renderer alone drawing the same drawings into a picture.
void CanvasRendererBaseline(benchmark::State& state) {
    Surface s(0);
    const DrawingFrame frame{};
    const QSizeF space(1920, 1080);
    for (auto _ : state) {
        s.target.fill(Qt::transparent);
        QPainter p(&s.target);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kCanvasSize.width() / 1920.0, kCanvasSize.height() / 1080.0);
        for (const auto& a : s.manager->annotations()) {
            p.save();
            PlaylistDrawingBurnIn::draw(*a, p, frame, nullptr, nullptr, space);
            p.restore();
        }
    }
}
BENCHMARK(CanvasRendererBaseline)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A still repaint after a change: the cached picture is drawn anew.
void CanvasStaticRepaint(benchmark::State& state) {
    Surface s(0);
    int64_t t = 0;
    for (auto _ : state) {
        s.manager->setCurrentTimeMs(t += 40); // a new step of the clock: a new still picture
        s.paint();
    }
}
BENCHMARK(CanvasStaticRepaint)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// An animated frame: the still picture is reused, the 20 links are drawn where they stand.
void CanvasAnimatedFrame(benchmark::State& state) {
    Surface s(20);
    s.paint();
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kAnimationWarmUp;)
        s.paintAnimationFrame();
    for (auto _ : state) s.paintAnimationFrame();
}
BENCHMARK(CanvasAnimatedFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// An animated frame where every marker picture is new, as in the first half second of the
// links' pulse.
void CanvasAnimatedFrameFirstRound(benchmark::State& state) {
    Surface s(20);
    s.paint();
    for (int i = 0; i < 10; ++i) s.paintAnimationFrame();
    for (auto _ : state) {
        state.PauseTiming();
        FloorMarkerPictures::forget();
        state.ResumeTiming();
        s.paintAnimationFrame();
    }
}
BENCHMARK(CanvasAnimatedFrameFirstRound)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One select drag step: the pointer moves the selected drawing and the surface repaints.
void CanvasSelectDragStep(benchmark::State& state) {
    Surface s(0);
    const auto& a = *s.manager->annotations()[kCanvasDrawings / 2];
    s.manager->setSelectedAnnotationId(a.id());
    const QPointF at = QPointF(DrawingGeometry::bounds(a).center().x() * 0.75, DrawingGeometry::bounds(a).center().y() * 0.75);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.canvas.get(), &press);
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 200 ? 0 : dx + 5;
        const QPointF to = at + QPointF(dx + 5, 0);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.canvas.get(), &move);
        s.paint();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.canvas.get(), &release);
}
BENCHMARK(CanvasSelectDragStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A pen move at the end of a 2 000-point stroke.
void CanvasPenMove(benchmark::State& state) {
    Surface s(0);
    s.manager->setCurrentTool(AnnotationToolType::pen);
    QPointF at(100, 100);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.canvas.get(), &press);
    for (int i = 0; i < 2000; ++i) {
        at = QPointF(100 + (i % 1000) * 1.2, 100 + (i / 1000) * 300 + (i % 7));
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.canvas.get(), &move);
    }
    s.paint();
    int i = 0;
    for (auto _ : state) {
        at = QPointF(100 + (++i % 1000) * 1.2, 700);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.canvas.get(), &move);
        s.paint();
    }
}
BENCHMARK(CanvasPenMove)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace vantorel::bench::canvasbench
