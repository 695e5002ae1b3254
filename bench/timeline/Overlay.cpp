/*
 * Compares two ways of finding the moment under a time: walking the bars row by row, and asking a
 * TimelineOverlayIndex. Both benchmarks build their bars through the same function and move the
 * time on by 0.1 a round, so they meet the same data and times.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "screens/timeline/TimelineOverlayIndex.h"
#include "screens/timeline/TimelineRows.h"

using namespace vantorel;

// 10k bars in twelve rows of a three-hour game.
static std::vector<TimelineTrack> rows() {
    // The fixed seed gives both benchmarks the same bars.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> start(0, 10'800), length(2, 25);
    std::vector<TimelineTrack> tracks;
    for (int r = 0; r < 12; ++r) {
        std::vector<TimelineSegment> bars;
        // The division is whole, so each row gets 833 bars and the twelve together 9,996.
        for (int i = 0; i < 10'000 / 12; ++i) {
            TimelineSegment s;
            s.startTime = start(random);
            s.endTime = s.startTime + length(random);
            s.momentId = std::to_string(r) + "-" + std::to_string(i);
            bars.push_back(s);
        }
        tracks.push_back({"row" + std::to_string(r), TimelineRows::assignLanes(bars), 0});
    }
    return tracks;
}

// The baseline: the first bar under the time by walking the rows (goal for a tick: under 1 ms).
static void BM_OverlayMomentScan(benchmark::State& state) {
    const auto tracks = rows();
    double t = 0;
    for (auto _ : state) {
        const std::string* found = nullptr;
        for (const auto& track : tracks) {
            for (const auto& s : track.segments)
                if (s.startTime <= t && t <= s.endTime) {
                    found = &*s.momentId;
                    // This leaves only the current row; the check after the inner loop ends the
                    // walk over the rows.
                    break;
                }
            if (found) break;
        }
        benchmark::DoNotOptimize(found);
        t = t > 10'800 ? 0 : t + 0.1;
    }
}
BENCHMARK(BM_OverlayMomentScan)->Unit(benchmark::kMicrosecond);

static void BM_OverlayMomentIndex(benchmark::State& state) {
    const auto tracks = rows();
    // Built before the loop, so the timings hold lookups only.
    const TimelineOverlayIndex index(tracks);
    double t = 0;
    for (auto _ : state) {
        auto found = index.momentAt(t, std::string("row5"));
        benchmark::DoNotOptimize(found);
        t = t > 10'800 ? 0 : t + 0.1;
    }
}
BENCHMARK(BM_OverlayMomentIndex)->Unit(benchmark::kMicrosecond);
