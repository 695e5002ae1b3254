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
    // Kept after seeding because the baseline asks for the entries by these ids, without reading
    // the playlist first.
    std::vector<std::string> ids;

    LoadFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        for (int i = 0; i < kLoadedEntries; ++i) ids.push_back("C" + std::to_string(i));
        // A single playlist holding all 2000 ids, so the list read back below has just this one to
        // offer.
        seedClipsAndPlaylists(file, kLoadedEntries, 1, ids);
    }
    ~LoadFixture() { closeOnQueue(file); }
};

LoadFixture& loadFixture() {
    static LoadFixture fixture;
    return fixture;
}

void BM_LoadPlaylistBaselineClipsWithMetadata(benchmark::State& state) {
    DatabaseManager db(loadFixture().file.string());
    // The result is handed to DoNotOptimize so that the compiler cannot drop the read as unused.
    for (auto _ : state) benchmark::DoNotOptimize(db.getPlaylistClipsWithMetadata(loadFixture().ids));
}

void BM_LoadPlaylist(benchmark::State& state) {
    ensureGuiApplication();
    DatabaseManager db(loadFixture().file.string());
    PlaylistManager manager(db);
    // Fetched once before the loop: the timing covers opening the playlist, not finding it.
    const auto playlists = db.getPlaylists("P");
    if (playlists.empty()) std::abort();
    // The same manager loads the same playlist each time, so from the second iteration on it also
    // replaces what the previous load left.
    for (auto _ : state) manager.loadPlaylist(playlists.front());
}

} // namespace

BENCHMARK(BM_LoadPlaylistBaselineClipsWithMetadata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond);
