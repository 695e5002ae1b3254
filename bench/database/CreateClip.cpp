// createClip on a game that already holds `stored` clips and as many finished moments, each with a
// player: each call looks for a clip of its range, inserts one and links the players of the moments
// it overlaps. A call should cost the same whatever the game holds: `x_smallest` is the time per
// call against the run with the fewest stored clips (goal: at most 1.5 at 100 000).
#include <map>

#include <benchmark/benchmark.h>

#include "BenchProject.h"

using namespace vantorel;

namespace {

constexpr int64_t kCalls = 5'000;
constexpr int64_t kSpacingMs = 1'000;

void seed(sqlite3* db, int64_t stored) {
    (void)Connection::execute(db, "BEGIN");
    Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                      "duration_ms, created_at, player_id) VALUES (?, 'G', 'Offense', ?, ?, 800, 0, ?)");
    Statement link(db, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, 0)");
    Statement clip(db, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                       "VALUES (?, 'G', ?, ?, 'Clip', 0)");
    for (int64_t i = 0; i < stored; ++i) {
        const std::string id = "M" + std::to_string(i);
        tag.reset();
        tag.bindText(1, id);
        tag.bindInt64(2, i * kSpacingMs);
        tag.bindInt64(3, i * kSpacingMs + 800);
        if (i % 4 == 0) tag.bindText(4, "P" + std::to_string(i % 7));
        else tag.bindNull(4);
        tag.step();
        link.reset();
        link.bindText(1, id);
        link.bindText(2, "P" + std::to_string(i % 12));
        link.step();
        clip.reset();
        clip.bindText(1, "C" + std::to_string(i));
        clip.bindInt64(2, i * kSpacingMs);
        clip.bindInt64(3, i * kSpacingMs + 800);
        clip.step();
    }
    (void)Connection::execute(db, "COMMIT");
}

std::map<int64_t, double> secondsPerCall;

void BM_CreateClip(benchmark::State& state) {
    const int64_t stored = state.range(0);
    bench::BenchProject project;
    project.onConnection([&](sqlite3* db) { seed(db, stored); });
    // One pass only: a second pass would reuse every clip instead of creating it.
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bench::QuietStdout quiet;
        // New ranges, none alike, spread over the whole game and each overlapping a stored moment.
        for (int64_t k = 0; k < kCalls; ++k) {
            const int64_t start = k * stored / kCalls * kSpacingMs + 100 + k % 97;
            auto clip = project.db().createClip("G", start, start + 700, "Clip", "", {"Offense"});
            if (!clip) state.SkipWithError("createClip failed");
            benchmark::DoNotOptimize(clip);
        }
    }
    const double perCall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / kCalls;
    secondsPerCall[stored] = perCall;
    state.counters["x_smallest"] = perCall / secondsPerCall.begin()->second;
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["clips"] = static_cast<double>(project.db().getClips("G").size());
}

} // namespace

BENCHMARK(BM_CreateClip)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
