// A 200-frame play read and written as JSON, against nlohmann's own parse and dump of the same
// text in the same run; the goal is a ratio under 3.
#include <chrono>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "PlayFixture.h"

using namespace vantorel;

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(auto&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ReadAndWriteDocument(benchmark::State& state) {
    const std::string text = nlohmann::json(bench::busyPlay(200)).dump();
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const double own = secondsOf([&] {
            const PlayDocument document = nlohmann::json::parse(text).get<PlayDocument>();
            benchmark::DoNotOptimize(nlohmann::json(document).dump());
        });
        baseline += secondsOf([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text).dump()); });
        ours += own;
        state.SetIterationTime(own);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["ratioToNlohmann"] = ours / baseline;
}
BENCHMARK(ReadAndWriteDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
