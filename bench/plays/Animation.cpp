// Tokens and the ball of a 12-frame play at 60 ticks a second over its whole timeline; the goal
// is under 1 ms a tick.
#include <benchmark/benchmark.h>

#include "PlayFixture.h"
#include "plays/PlayTiming.h"

using namespace vantorel;

namespace {

constexpr double kTickRate = 60;

// The schedules are made once per document, as a player animating it would.
void AnimateWholePlay(benchmark::State& state) {
    const PlayDocument document = bench::busyPlay(12);
    const CourtPoint rim = document.spec().rim();
    int64_t ticks = 0;
    for (auto _ : state) {
        const PlayTimeline timeline(document);
        ticks = 0;
        for (double t = 0; t <= timeline.duration; t += 1 / kTickRate, ++ticks) {
            const auto [step, local] = timeline.locate(t);
            benchmark::DoNotOptimize(timeline.steps[step].positions(local));
            benchmark::DoNotOptimize(timeline.steps[step].ball(local, rim));
        }
    }
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["perTick"] = benchmark::Counter(static_cast<double>(ticks),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(AnimateWholePlay)->Unit(benchmark::kMillisecond);

// The worst case: every tick schedules its frame afresh.
void AnimateRescheduling(benchmark::State& state) {
    const PlayDocument document = bench::busyPlay(12);
    const PlayTimeline timeline(document);
    const CourtPoint rim = document.spec().rim();
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks = 0;
        for (double t = 0; t <= timeline.duration; t += 1 / kTickRate, ++ticks) {
            const auto [step, local] = timeline.locate(t);
            const PlayStepTimeline schedule(document.frames[step]);
            benchmark::DoNotOptimize(schedule.positions(local));
            benchmark::DoNotOptimize(schedule.ball(local, rim));
        }
    }
    state.counters["perTick"] = benchmark::Counter(static_cast<double>(ticks),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(AnimateRescheduling)->Unit(benchmark::kMillisecond);

} // namespace
