// The lost-entry repair a window runs on adopting an analysis: 100 playlists of 1 000 clip ids, all
// of them stored clips, against its own floor (reading the project's clips and playlists once).
#include <string>

#include <benchmark/benchmark.h>

#include "../database/BenchSupport.h"
#include "../BenchApplication.h"
#include "database/PlaylistColumns.h"
#include "engines/playlist/PlaylistManager.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kRepairPlaylists = 100;
constexpr int kRepairIdsPerPlaylist = 1000;

struct AdoptionFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";

    AdoptionFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        std::vector<std::string> ids;
        for (int i = 0; i < kRepairIdsPerPlaylist; ++i) ids.push_back("C" + std::to_string(i));
        const std::string clipIdsText = PlaylistColumns::encodeClipIds(ids);
        DatabaseManager db(file.string());
        const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0);"
                                   "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                                   "VALUES ('G', 'P', 0, 0, 0)");
            Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                              "VALUES (?, 'G', ?, ?, 'Clip', 0)");
            for (int i = 0; i < kRepairIdsPerPlaylist; ++i) {
                clip.reset();
                clip.bindText(1, "C" + std::to_string(i));
                clip.bindInt64(2, i * 1000);
                clip.bindInt64(3, i * 1000 + 500);
                clip.step();
            }
            Statement playlist(c, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                                  "VALUES (?, 'P', 'List', 'Teaching', ?, 0)");
            for (int p = 0; p < kRepairPlaylists; ++p) {
                playlist.reset();
                playlist.bindText(1, "PL" + std::to_string(p));
                playlist.bindText(2, clipIdsText);
                playlist.step();
            }
            return {};
        });
        if (!seeded) std::abort();
    }
    ~AdoptionFixture() { closeOnQueue(file); }
};

AdoptionFixture& adoptionFixture() {
    static AdoptionFixture fixture;
    return fixture;
}

void BM_AdoptionRepair(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(adoptionFixture().file.string());
    PlaylistManager manager(db);
    for (auto _ : state) benchmark::DoNotOptimize(manager.restoreEntriesLostToFilterGeneration("P"));
}

void BM_AdoptionRepairBaselineReads(benchmark::State& state) {
    DatabaseManager db(adoptionFixture().file.string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.getClipsForProject("P"));
        benchmark::DoNotOptimize(db.getPlaylists("P"));
    }
}

} // namespace

BENCHMARK(BM_AdoptionRepairBaselineReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdoptionRepair)->Unit(benchmark::kMillisecond);
