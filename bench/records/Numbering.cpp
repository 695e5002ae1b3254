// Running numbers for every moment of a large game, grouped by category.
#include "records/MomentLanes.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// Entries are prepared outside the timed loop, and eight categories share them evenly.
void NumberMoments(benchmark::State& state) {
    static const char* categories[] = {"Made Basket", "Missed Shot", "Defensive Rebound", "Steal", "Turnover",
                                       "Foul",        "Timeout",     "Assist"};
    std::vector<MomentNumbering::Entry> entries;
    // The multiplier shares no factor with the modulus, so the third values stay distinct here yet
    // arrive out of order: entry 631 gets 4,996,889 and entry 632 wraps to 4,808.
    for (int64_t i = 0; i < state.range(0); ++i)
        entries.push_back({std::to_string(i), categories[i % 8], (i * 7919) % 5'000'000});
    for (auto _ : state) benchmark::DoNotOptimize(MomentNumbering::numbers(entries));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NumberMoments)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

} // namespace
