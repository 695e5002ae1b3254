// A standalone playlist file of ten-second clips (manifest, facts, every clip's video) against its
// floor, the same clips cut with extractClipFootage in a plain loop. The clip count is the
// argument; both sides cut the same ranges of one small footage file.
#include <string>

#include <benchmark/benchmark.h>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "../database/BenchSupport.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/GameFootageLookup.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "engines/playlist/PlaylistManager.h"
#include "project/ProjectManager.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using namespace vantorel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kExportClipMs = 10'000;
// 100 clips of 10,000 ms end at 1,000,000 ms, exactly the footage's length. Raising either
// constant needs longer footage and a larger duration in saveVideo.
constexpr int kMostExportClips = 100;

// 1000 s of small footage with sound: room for 100 ten-second clips.
fs::path longSmallFootage() {
    return test::TestMedia::make("bench-320x180-1000s.mp4",
                                 "-f lavfi -i testsrc2=size=320x180:rate=25:duration=1000 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1000 "
                                 "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -shortest");
}

// One project with one game and all 100 clips serves both benchmarks; each takes as many clips
// from the front as its argument says.
struct ExportFixture {
    test::TempDir root;
    ProjectManager projects{root / "Support", root / "Support" / "Vantorel"};
    ProjectBundle bundle;
    std::unique_ptr<DatabaseManager> database;
    std::string gameId;
    std::vector<std::string> clipIds;

    ExportFixture() {
        QuietStdout quiet;
        bundle = projects.createProject("Bench", "Basketball", std::nullopt).value();
        database = std::make_unique<DatabaseManager>(bundle.databasePath.string());
        gameId = database->createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
        // The duration is in milliseconds: 1'000'000 for the 1000 s of footage.
        if (!database->saveVideo(gameId, longSmallFootage().string(), "baseline", 1'000'000, 25, 320, 180, "h264",
                                 std::nullopt, std::nullopt))
            std::abort();
        // Clip i covers i × 10 s to (i + 1) × 10 s, so clip 19 is 190,000 to 200,000 ms. The
        // baseline loop computes its ranges the same way, and the two must stay alike for the
        // comparison to hold.
        for (int i = 0; i < kMostExportClips; ++i)
            clipIds.push_back(
                database->createClip(gameId, i * kExportClipMs, (i + 1) * kExportClipMs, "Clip", "", {}).value().id);
        // The fixture's own database goes first, then the connection of each registered database
        // is closed on the database queue. Capturing `this` holds because the fixture is allocated
        // once and never deleted.
        atShutdown([this] {
            database.reset();
            for (const auto& path : projects.registeredDatabasePaths())
                DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
        });
    }
    // A reference playlist: loading a standalone one starts cutting every clip into the bundle in
    // the background, which on the one core of the run takes half of it from the export measured.
    Playlist playlistOf(int clips) {
        // Takes the first `clips` ids, in order, which are the ranges the baseline cuts for the
        // same argument.
        auto made = database->createPlaylist(bundle.projectId, "Film " + std::to_string(clips), PlaylistPurpose::teaching,
                                             PlaylistType::reference, std::nullopt, std::nullopt,
                                             {clipIds.begin(), clipIds.begin() + clips});
        if (!made) std::abort();
        return *made;
    }
};

ExportFixture& exportFixture() {
    static ExportFixture* fixture = new ExportFixture; // released at shutdown, before the application
    return *fixture;
}

void BM_ExportStandaloneBaselineExtractLoop(benchmark::State& state) {
    ExportFixture& f = exportFixture();
    // Looked up once before the loop, so the floor times only the cutting and the folder it writes
    // to.
    const auto footage = footageForGame(f.gameId, f.database.get(), f.bundle);
    if (!footage) return state.SkipWithError("no footage");
    const auto clips = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const fs::path to = f.root / "loop";
        fs::create_directories(to);
        // Shared by all clips of one pass but made anew for the next, so no pass profits from what
        // an earlier one opened.
        GameFootageAssets assets(true);
        for (int i = 0; i < clips; ++i)
            extractClipFootage(ClipMediaSource::gameFootage(GameClipRange{*footage, i * kExportClipMs,
                                                                          (i + 1) * kExportClipMs}),
                               to / ("clip_" + std::to_string(i) + ".mov"), assets, "", {});
        // Removing the output is not part of the export, so the clock stands still; the next pass
        // then starts without leftover files.
        state.PauseTiming();
        fs::remove_all(to);
        state.ResumeTiming();
    }
}

void BM_ExportStandalone(benchmark::State& state) {
    ensureGuiApplication();
    ExportFixture& f = exportFixture();
    const auto clips = static_cast<int>(state.range(0));
    PlaylistManager manager(*f.database);
    // The manager gets its bundle before it loads the playlist. Both steps, like creating the
    // playlist, stay outside the timing.
    manager.setBundle(f.bundle);
    manager.loadPlaylist(f.playlistOf(clips));
    int64_t missing = 0;
    for (auto _ : state) {
        const fs::path to = f.root / "Film.vantorel-playlist";
        // Returns how many clips got no video. An export that leaves some out would look fast, so
        // any count but zero turns the result into an error below.
        missing = PlaylistFileExporter::exportStandalone(*manager.currentPlaylist.get(), manager.enrichedClips.get(),
                                                         manager.originalMomentNumbers.get(), manager.customItems.get(),
                                                         f.bundle.projectId, {f.database.get(), f.bundle, std::nullopt},
                                                         to, {});
        state.PauseTiming();
        fs::remove_all(to);
        state.ResumeTiming();
    }
    if (missing != 0) state.SkipWithError("a clip got no video");
    // Only the limit is recorded here. The ratio needs the baseline's time for the same argument:
    // a loop of 10 s allows an export of 12 s.
    goal(state, "goal_x_plain", 1.2);
}

} // namespace

// Wall time is used because the benchmark thread's processor time would leave out work done on
// other threads. One iteration is enough, as each cuts 20 or 100 clips.
BENCHMARK(BM_ExportStandaloneBaselineExtractLoop)->Arg(20)->Arg(kMostExportClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportStandalone)->Arg(20)->Arg(kMostExportClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
