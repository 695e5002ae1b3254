#include <benchmark/benchmark.h>

#include "../BenchGoal.h"
#include "TimelineBenchSupport.h"

using namespace vantorel;

// The part of a reload that runs off the main thread: reads and the row build.
static void BM_ReloadRead(benchmark::State& state) {
    bench::ensureGuiApplication();
    bench::GameFixture game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto loaded = TimelineSession::readGame(game.path, game.gameId, game.projectId, {});
        benchmark::DoNotOptimize(loaded.tracks.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReloadRead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part that runs on the main thread: adopting the results and recomputing the drawn rows.
static void BM_ReloadApply(benchmark::State& state) {
    bench::ensureGuiApplication();
    bench::GameFixture game(static_cast<int>(state.range(0)));
    bench::SessionFixture fixture(game);
    const auto loaded = TimelineSession::readGame(game.path, game.gameId, game.projectId, {});
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = loaded;
        state.ResumeTiming();
        fixture.session->applyLoaded(std::move(copy));
    }
    bench::goal(state, "goal_ms", 100); // on the main thread
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReloadApply)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
