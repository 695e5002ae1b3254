// 10 000 createClip calls on a game with 10 000 moments linked to players: each call looks for a
// clip of its range, inserts one and links the players of the moments it overlaps.
#include <benchmark/benchmark.h>

#include "BenchProject.h"

using namespace vantorel;

static void BM_CreateClip(benchmark::State& state) {
    const int64_t count = state.range(0);
    bench::BenchProject project;
    project.onConnection([&](sqlite3* db) {
        (void)Connection::execute(db, "BEGIN");
        Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                          "created_at) VALUES (?, 'G', 'Offense', ?, ?, 0)");
        Statement link(db, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, 0)");
        for (int64_t i = 0; i < count; ++i) {
            const std::string id = "M" + std::to_string(i);
            tag.reset();
            tag.bindText(1, id);
            tag.bindInt64(2, i * 1000);
            tag.bindInt64(3, i * 1000 + 800);
            tag.step();
            link.reset();
            link.bindText(1, id);
            link.bindText(2, "P" + std::to_string(i % 12));
            link.step();
        }
        (void)Connection::execute(db, "COMMIT");
        // Second variant: the range index the clip lookup expects and a game-and-start index for
        // the overlap query; the schema has neither.
        if (state.range(1) != 0)
            (void)Connection::execute(db,
                                      "CREATE INDEX bench_clips_range ON clips(game_id, start_time_ms, end_time_ms);"
                                      "CREATE INDEX bench_tags_game_start ON tags(game_id, start_timestamp_ms);");
    });
    // One pass only: a second pass would reuse every clip instead of creating it.
    for (auto _ : state) {
        bench::QuietStdout quiet;
        for (int64_t i = 0; i < count; ++i) {
            auto clip = project.db().createClip("G", i * 1000, i * 1000 + 800, "Clip", "", {"Offense"});
            benchmark::DoNotOptimize(clip);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateClip)
    ->Args({2'500, 0})
    ->Args({2'500, 1})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
