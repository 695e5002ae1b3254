// One million log calls from eight threads: what the callers pay, and how long the writer's
// queue then needs to reach the disk.
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "log/LogFileWriter.h"
#include "testing/TempDir.h"

using namespace vantorel;

// Measures LogFileWriter::write under contention: eight threads send the same event to one writer,
// and the time until all have been joined is the benchmark's result. The flush that follows is
// timed apart and reported only as a counter. Every iteration uses a new folder and a new writer.
static void BM_MillionLogCallsFromEightThreads(benchmark::State& state) {
    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 1'000'000 / kThreads;
    for (auto _ : state) {
        test::TempDir dir;
        // Declared after the folder, so the writer is destroyed first, while its folder still
        // exists.
        LogFileWriter writer({[&] { return std::optional(dir.path()); }, std::chrono::system_clock::now, "/home/coach"});
        const DiagnosticEvent event{DiagnosticSeverity::info, DiagnosticSubsystem::playback, "frame stepped",
                                    std::nullopt, "Vantorel/PlayerManager.cpp", "step(by:)", 120};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kCallsPerThread; ++i) writer.write(event);
            });
        for (auto& thread : threads) thread.join();
        const auto called = std::chrono::steady_clock::now();
        writer.flush();
        const auto written = std::chrono::steady_clock::now();
        const auto seconds = std::chrono::duration<double>(called - start).count();
        // Starting and joining the threads is part of this time; the flush is not.
        state.SetIterationTime(seconds);
        // Half a second for the 1,000,000 calls gives 500 ns. The counters are overwritten in each
        // iteration, so the last one is reported.
        state.counters["ns_per_call"] = seconds * 1e9 / (kThreads * kCallsPerThread);
        state.counters["drain_ms"] = std::chrono::duration<double, std::milli>(written - called).count();
    }
}
BENCHMARK(BM_MillionLogCallsFromEightThreads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
