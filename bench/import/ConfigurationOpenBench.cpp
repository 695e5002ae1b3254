// Opening the configuration screen of an analysis whose game holds 100 000 moments: the screen
// reads its games, each game's videos and the moments' spans for the footage check.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "../database/BenchProject.h"
#include "database/MomentSpanReader.h"
#include "engines/configuration/ProjectConfigurationModel.h"

using namespace vantorel;

namespace {

constexpr int64_t kMoments = 100'000;

bench::BenchProject& project() {
    static bench::BenchProject seeded;
    static const bool once = [] {
        seeded.onConnection([&](sqlite3* db) {
            (void)Connection::execute(db, "BEGIN");
            Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, "
                              "end_timestamp_ms, duration_ms, created_at) VALUES (?, 'G', 'Offense', ?, ?, 500, 0)");
            for (int64_t i = 0; i < kMoments; ++i) {
                tag.reset();
                tag.bindText(1, "M" + std::to_string(i));
                tag.bindInt64(2, i * 1000);
                tag.bindInt64(3, i * 1000 + 500);
                tag.step();
            }
            (void)Connection::execute(db, "COMMIT");
        });
        seeded.run("INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width, "
                   "resolution_height, codec, import_date) "
                   "VALUES ('V', 'G', 'videos/G-a.mp4', 'baseline', 100000000, 30, 1920, 1080, 'h264', 0);");
        return true;
    }();
    (void)once;
    return seeded;
}

void BM_OpenConfigurationOf100kMoments(benchmark::State& state) {
    auto& seeded = project();
    for (auto _ : state) {
        ProjectConfigurationModel model(seeded.db(), "P", [] { return std::optional<ProjectBundle>(); }, nullptr, "en");
        model.loadGames();
        benchmark::DoNotOptimize(model.footage.size());
    }
}
BENCHMARK(BM_OpenConfigurationOf100kMoments)->Unit(benchmark::kMillisecond);

// The two ways of reading the moments' times for the footage check, in the same run: whole moments
// with their layers, and the times alone.
void BM_MomentTimesFromWholeMoments(benchmark::State& state) {
    auto& seeded = project();
    for (auto _ : state) {
        std::vector<MomentSpan> spans;
        for (const auto& m : seeded.db().getMoments("G"))
            spans.push_back({m.startTimestampMs, m.endTimestampMs.value_or(m.startTimestampMs)});
        benchmark::DoNotOptimize(spans.data());
    }
}
BENCHMARK(BM_MomentTimesFromWholeMoments)->Unit(benchmark::kMillisecond);

void BM_MomentTimesAlone(benchmark::State& state) {
    auto& seeded = project();
    for (auto _ : state) {
        auto spans = readMomentSpans(seeded.db(), "G");
        benchmark::DoNotOptimize(spans.data());
    }
}
BENCHMARK(BM_MomentTimesAlone)->Unit(benchmark::kMillisecond);

} // namespace
