// The prune over every analysis with 500 playlists of 200 clip ids each, a tenth of them gone.
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "database/PlaylistColumns.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Times pruneMissingClipsFromPlaylists on playlists that all hold the same list of clip ids, some
// of which have no clip. The prune changes the rows it works on, so the loop writes the full list
// back before each timed call.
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
        // The predicate is false for C0, C10, C20 and so on, which leaves 20 of the 200 ids
        // without a clip.
        seedClipsAndPlaylists(file, kIdsPerPlaylist, kPlaylists, ids, [](int i) { return i % 10 != 0; }); // a tenth gone
    }
    ~PruneFixture() { closeOnQueue(file); }
};

void BM_PruneMissingClipsFromPlaylists(benchmark::State& state) {
    static PruneFixture fixture;
    DatabaseManager db(fixture.file.string());
    for (auto _ : state) {
        // The reset runs with the timer paused; without it a second prune would find nothing to
        // remove.
        state.PauseTiming();
        (void)db.write("UPDATE playlists SET clip_ids = ?", "reset playlists",
                       [&](Statement& st) { st.bindText(1, fixture.clipIdsText); });
        state.ResumeTiming();
        const auto removed = db.pruneMissingClipsFromPlaylists();
        // 500 playlists lose 20 ids each, so the prune has to report 10,000 removals.
        if (!removed || *removed != kPlaylists * kIdsPerPlaylist / 10) state.SkipWithError("unexpected prune");
    }
}
BENCHMARK(BM_PruneMissingClipsFromPlaylists)->Unit(benchmark::kMillisecond);

} // namespace
