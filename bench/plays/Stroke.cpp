// One drawn stroke interpreted on a busy frame: simplified, fitted and inferred; the goal is
// under 5 ms a stroke.
#include <cmath>

#include <benchmark/benchmark.h>

#include "PlayFixture.h"
#include "plays/PlayActionInference.h"

using namespace vantorel;

namespace {

// A hand-drawn, slightly shaky bow from the ball handler toward a wing, 200 samples.
std::vector<CourtPoint> drawnStroke(CourtPoint from, CourtPoint to) {
    std::vector<CourtPoint> points;
    for (int i = 0; i < 200; ++i) {
        const double t = i / 199.0;
        const double bow = 5 * std::sin(M_PI * t) + 0.08 * std::sin(i * 1.7);
        points.push_back({from.x + t * (to.x - from.x) - bow * 0.3, from.y + t * (to.y - from.y) + bow});
    }
    return points;
}

void InterpretStroke(benchmark::State& state) {
    const PlayDocument document = bench::busyPlay(1);
    const PlayFrame& frame = document.frames.front();
    const auto ends = PlayFrameAdvance::spotsAfter(frame);
    const auto stroke = drawnStroke(ends.at(document.tokens[3].id), {-18, 20});
    if (!PlayActionInference::infer(stroke, frame, document)) state.SkipWithError("the stroke found no actor");
    for (auto _ : state) benchmark::DoNotOptimize(PlayActionInference::infer(stroke, frame, document));
}
BENCHMARK(InterpretStroke)->Unit(benchmark::kMillisecond);

void CleanFreehandStroke(benchmark::State& state) {
    const PlayDocument document = bench::busyPlay(1);
    const auto stroke = drawnStroke({-20, 10}, {15, 30});
    if (!PlayStroke::cleaned(stroke, std::nullopt, document).isCleanLine) state.SkipWithError("not a clean line");
    for (auto _ : state) benchmark::DoNotOptimize(PlayStroke::cleaned(stroke, std::nullopt, document));
}
BENCHMARK(CleanFreehandStroke)->Unit(benchmark::kMillisecond);

} // namespace
