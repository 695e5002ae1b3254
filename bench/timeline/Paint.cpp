#include <benchmark/benchmark.h>

#include <QImage>

#include "TimelineBenchSupport.h"
#include "screens/timeline/TimelineTrackArea.h"

using namespace vantorel;

// One frame of the visible viewport of a three-hour game at 10k moments (goal: under 8 ms),
// at the whole-game zoom and zoomed in.
static void BM_PaintVisibleViewport(benchmark::State& state) {
    bench::ensureGuiApplication();
    bench::GameFixture game(10'000);
    bench::SessionFixture fixture(game);
    fixture.session->applyLoaded(TimelineSession::readGame(game.path, game.gameId, game.projectId, {}));
    fixture.state.zoomLevel = static_cast<double>(state.range(0)) / 100;
    TimelineTrackArea area(*fixture.session);
    area.resize(1600, 600);
    area.show();
    QApplication::processEvents();
    area.centrePlayhead();
    QImage frame(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        area.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_PaintVisibleViewport)->Arg(0)->Arg(90)->Unit(benchmark::kMillisecond);
