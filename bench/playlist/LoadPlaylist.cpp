// Opening a playlist of 2 000 entries (join, order repair check, moment numbers) against its floor,
// the one read of the entries with their metadata.
#include <string>

#include <benchmark/benchmark.h>

#include "../database/BenchSupport.h"
#include "../BenchApplication.h"
#include "database/PlaylistColumns.h"
#include "engines/playlist/PlaylistManager.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kLoadedEntries = 2000;

struct LoadFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";
    std::vector<std::string> ids;

    LoadFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        for (int i = 0; i < kLoadedEntries; ++i) ids.push_back("C" + std::to_string(i));
        DatabaseManager db(file.string());
        const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0);"
                                   "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                                   "VALUES ('G', 'P', 0, 0, 0)");
            Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                              "VALUES (?, 'G', ?, ?, 'Clip', 0)");
            for (int i = 0; i < kLoadedEntries; ++i) {
                clip.reset();
                clip.bindText(1, ids[static_cast<size_t>(i)]);
                clip.bindInt64(2, int64_t{i} * 1000);
                clip.bindInt64(3, int64_t{i} * 1000 + 500);
                clip.step();
            }
            Statement playlist(c, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                                  "VALUES ('PL', 'P', 'List', 'Teaching', ?, 0)");
            playlist.bindText(1, PlaylistColumns::encodeClipIds(ids));
            playlist.step();
            return {};
        });
        if (!seeded) std::abort();
    }
    ~LoadFixture() { closeOnQueue(file); }
};

LoadFixture& loadFixture() {
    static LoadFixture fixture;
    return fixture;
}

void BM_LoadPlaylistBaselineClipsWithMetadata(benchmark::State& state) {
    DatabaseManager db(loadFixture().file.string());
    for (auto _ : state) benchmark::DoNotOptimize(db.getPlaylistClipsWithMetadata(loadFixture().ids));
}

void BM_LoadPlaylist(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(loadFixture().file.string());
    PlaylistManager manager(db);
    const auto playlists = db.getPlaylists("P");
    if (playlists.empty()) std::abort();
    for (auto _ : state) manager.loadPlaylist(playlists.front());
}

} // namespace

BENCHMARK(BM_LoadPlaylistBaselineClipsWithMetadata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond);
