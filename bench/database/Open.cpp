// Opening a project database: a new file runs the base script and every migration, an
// up-to-date one only walks the ledger.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

using namespace vantorel;
using namespace vantorel::bench;

// Times openOnQueue in its create mode and in its existing mode. Each open is paired with a
// closeOnQueue made while the timer is paused, so closing is not counted and the next open does
// not find the file still held.
static void BM_OpenFreshProject(benchmark::State& state) {
    benchContainer();
    test::TempDir dir;
    QuietStdout quiet;
    int n = 0;
    for (auto _ : state) {
        // The counter gives a new name each time, fresh-0.db and then fresh-1.db, because a
        // repeated name would find the earlier file.
        const auto file = dir / ("fresh-" + std::to_string(n++) + ".db");
        openOnQueue(file, DatabaseManager::OpenMode::create);
        state.PauseTiming();
        closeOnQueue(file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFreshProject)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_OpenUpToDateProject(benchmark::State& state) {
    benchContainer();
    test::TempDir dir;
    const auto file = dir / "project.db";
    QuietStdout quiet;
    // Prepares the file untimed, then closes it so that the first timed open starts from a closed
    // database like the later ones.
    openOnQueue(file, DatabaseManager::OpenMode::create);
    closeOnQueue(file);
    for (auto _ : state) {
        openOnQueue(file, DatabaseManager::OpenMode::existing);
        state.PauseTiming();
        closeOnQueue(file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUpToDateProject)->Unit(benchmark::kMillisecond)->UseRealTime();
