/*
 * Times the lane assignment of TimelineRows for 10,000 and 100,000 heavily overlapping bars. The
 * bars are built once, outside the timed loop, in order of start time.
 */
#include <benchmark/benchmark.h>

#include "screens/timeline/TimelineRows.h"

using namespace vantorel;

// Bars that overlap so heavily that about 1,000 lanes stay open at once.
static std::vector<TimelineSegment> overlapping(int count, int lanes) {
    std::vector<TimelineSegment> bars;
    for (int i = 0; i < count; ++i) {
        TimelineSegment s;
        s.startTime = i * 0.1;
        // With 1,000 lanes bar 0 runs from 0 to 100, and bar 1,000 starts at about 100, just as it
        // ends.
        s.endTime = s.startTime + lanes * 0.1;
        bars.push_back(s);
    }
    return bars;
}

static void BM_AssignLanes1000Lanes(benchmark::State& state) {
    const auto bars = overlapping(static_cast<int>(state.range(0)), 1000);
    int maxLane = 0;
    for (auto _ : state) {
        auto laid = TimelineRows::assignLanes(bars);
        maxLane = laid.back().lane;
        benchmark::DoNotOptimize(laid.data());
    }
    state.counters["lanes"] = maxLane + 1;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssignLanes1000Lanes)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
