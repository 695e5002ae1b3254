// The prune over every analysis with 500 playlists of 200 clip ids each, a tenth of them gone.
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "database/PlaylistColumns.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kPlaylists = 500;
constexpr int kIdsPerPlaylist = 200;

struct PruneFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";
    std::string clipIdsText;

    PruneFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        std::vector<std::string> ids;
        for (int i = 0; i < kIdsPerPlaylist; ++i) ids.push_back("C" + std::to_string(i));
        clipIdsText = PlaylistColumns::encodeClipIds(ids);
        DatabaseManager db(file.string());
        const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0);"
                                   "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                                   "VALUES ('G', 'P', 0, 0, 0)");
            Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                              "VALUES (?, 'G', 0, 1000, 'Clip', 0)");
            for (int i = 0; i < kIdsPerPlaylist; ++i) {
                if (i % 10 == 0) continue; // gone
                clip.reset();
                clip.bindText(1, "C" + std::to_string(i));
                clip.step();
            }
            Statement playlist(c, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                                  "VALUES (?, 'P', 'List', 'Teaching', ?, 0)");
            for (int p = 0; p < kPlaylists; ++p) {
                playlist.reset();
                playlist.bindText(1, "PL" + std::to_string(p));
                playlist.bindText(2, clipIdsText);
                playlist.step();
            }
            return {};
        });
        if (!seeded) std::abort();
    }
    ~PruneFixture() { closeOnQueue(file); }
};

void BM_PruneMissingClipsFromPlaylists(benchmark::State& state) {
    static PruneFixture fixture;
    DatabaseManager db(fixture.file.string());
    for (auto _ : state) {
        state.PauseTiming();
        (void)db.write("UPDATE playlists SET clip_ids = ?", "reset playlists",
                       [&](Statement& st) { st.bindText(1, fixture.clipIdsText); });
        state.ResumeTiming();
        const auto removed = db.pruneMissingClipsFromPlaylists();
        if (!removed || *removed != kPlaylists * kIdsPerPlaylist / 10) state.SkipWithError("unexpected prune");
    }
}
BENCHMARK(BM_PruneMissingClipsFromPlaylists)->Unit(benchmark::kMillisecond);

} // namespace
