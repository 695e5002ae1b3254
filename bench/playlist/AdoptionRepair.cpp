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

// `file` is built from `dir`, so `dir` must be declared first. The destructor closes the
// connection before the folder is removed.
struct AdoptionFixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "project.db";

    AdoptionFixture() {
        benchContainer();
        QuietStdout quiet;
        openOnQueue(file, DatabaseManager::OpenMode::create);
        std::vector<std::string> ids;
        // Every playlist gets this same list, so the repair has 100 × 1000 = 100,000 entries to
        // check against only 1000 distinct clips.
        for (int i = 0; i < kRepairIdsPerPlaylist; ++i) ids.push_back("C" + std::to_string(i));
        seedClipsAndPlaylists(file, kRepairIdsPerPlaylist, kRepairPlaylists, ids);
    }
    ~AdoptionFixture() { closeOnQueue(file); }
};

// Built on the first call and shared by both benchmarks, so the seeding happens once and outside
// their timed loops.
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

// Reads clips and playlists in bulk, once each per iteration, without comparing them; the repair's
// time above this is the cost of its checking.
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
