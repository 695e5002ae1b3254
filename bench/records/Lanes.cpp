// Lane assignment of a large timeline row: a typical game (short moments, little overlap) and the
// worst case, where every moment overlaps every other and each needs a lane of its own.
#include "records/MomentLanes.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

std::vector<MomentLanes::Entry> typicalRow(int64_t count) {
    std::vector<MomentLanes::Entry> entries;
    for (int64_t i = 0; i < count; ++i) entries.push_back({std::to_string(i), i * 3000, i * 3000 + 4000 + (i % 5) * 1000});
    return entries;
}

std::vector<MomentLanes::Entry> heavyOverlap(int64_t count) {
    std::vector<MomentLanes::Entry> entries;
    for (int64_t i = 0; i < count; ++i) entries.push_back({std::to_string(i), count - i, count * 10});
    return entries;
}

void AssignTypical(benchmark::State& state) {
    const auto entries = typicalRow(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(MomentLanes::assign(entries));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AssignTypical)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void AssignHeavyOverlap(benchmark::State& state) {
    const auto entries = heavyOverlap(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(MomentLanes::assign(entries));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AssignHeavyOverlap)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

} // namespace
