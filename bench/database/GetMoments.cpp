// Reading a game of 100 000 moments and 300 000 layers: two statements whatever the size.
#include <benchmark/benchmark.h>

#include "BenchProject.h"

using namespace vantorel;

static void BM_GetMoments(benchmark::State& state) {
    bench::BenchProject project;
    const int64_t moments = state.range(0);
    project.onConnection([&](sqlite3* db) {
        (void)Connection::execute(db, "BEGIN");
        Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                          "duration_ms, created_at) VALUES (?, 'G', 'Offense', ?, ?, 500, 0)");
        Statement label(
            db, "INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES (?, ?, ?, 'v', ?)");
        for (int64_t i = 0; i < moments; ++i) {
            const std::string id = "M" + std::to_string(i);
            tag.reset();
            tag.bindText(1, id);
            tag.bindInt64(2, i * 1000);
            tag.bindInt64(3, i * 1000 + 500);
            tag.step();
            for (int k = 0; k < 3; ++k) {
                label.reset();
                label.bindText(1, id + "-" + std::to_string(k));
                label.bindText(2, id);
                label.bindText(3, "Layer" + std::to_string(k));
                label.bindInt64(4, k);
                label.step();
            }
        }
        (void)Connection::execute(db, "COMMIT");
        // Second variant: indexes the schema lacks, to show what they would save.
        if (state.range(1) != 0)
            (void)Connection::execute(db,
                                      "CREATE INDEX bench_tags_game_start ON tags(game_id, start_timestamp_ms, tag_id);"
                                      "CREATE INDEX bench_labels_tag_created ON labels(tag_id, created_at);");
    });
    for (auto _ : state) {
        auto read = project.db().getMoments("G");
        benchmark::DoNotOptimize(read);
        if (static_cast<int64_t>(read.size()) != moments) state.SkipWithError("wrong moment count");
    }
    state.SetItemsProcessed(state.iterations() * moments);
}
BENCHMARK(BM_GetMoments)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
