// A 50-clip analysis playlist filled into a playbook from a 60-minute 1080p30 game, to its complete
// manifest, against the ffmpeg command line cutting the same ranges with the same encoder settings
// (libx264, preset fast, crf 18) three at a time, measured in the same run. Goal: at most 1.1×.
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <QSettings>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "../media/BenchSupport.h"
#include "engines/playbook/PlaybookManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kFillClips = 50;
constexpr int64_t kFillClipMs = 4'000;

// Both benchmarks take their ranges from here, which keeps the work equal. Clip 0 starts at 3 000
// ms; clip 49 starts at 3 433 000 and ends at 3 437 000, still within the hour.
int64_t clipStart(int i) { return int64_t{i} * 70'000 + 3'000; } // spread over the hour

void BM_PlaybookFillBaselineFfmpegThreeAtATime(benchmark::State& state) {
    const auto game = hourGame();
    for (auto _ : state) {
        test::TempDir out;
        // Shared by the three lanes. Each takes the next number as it becomes free, so a slow cut
        // does not hold up the others and no clip is cut twice.
        std::atomic<int> next = 0;
        const auto lane = [&] {
            // Takes a number first and tests it afterwards: a lane ends when it draws 50 or more.
            for (int i; (i = next++) < kFillClips;) {
                // The times are given in seconds, so clip 1 becomes a start of 73.000 and a length
                // of 4.000. The quotes keep paths with spaces whole in the shell.
                const auto command = fmt::format(
                    "ffmpeg -v error -y -ss {:.3f} -i '{}' -t {:.3f} -an -c:v libx264 -preset fast -crf 18 "
                    "-pix_fmt yuv420p -x264-params log=0 '{}' >/dev/null 2>&1",
                    clipStart(i) / 1000.0, game.string(), kFillClipMs / 1000.0, (out / fmt::format("clip_{}.mov", i)).string());
                // A failed cut would return early and make the baseline look fast, so it ends the
                // run.
                if (std::system(command.c_str()) != 0) std::abort();
            }
        };
        std::vector<std::thread> lanes;
        for (int l = 0; l < 3; ++l) lanes.emplace_back(lane);
        // The lanes use the counter and the output folder by reference, so they must finish before
        // either goes out of scope.
        for (auto& l : lanes) l.join();
    }
}

void BM_PlaybookFillFiftyClips(benchmark::State& state) {
    ensureGuiApplication();
    const auto game = hourGame();
    for (auto _ : state) {
        // Building the playbook and the analysis project is not part of the fill, so the clock
        // stands still until the playlist is handed over.
        state.PauseTiming();
        test::TempDir dir;
        auto defaults = std::make_shared<QSettings>(QString::fromStdString((dir / "defaults.ini").string()),
                                                    QSettings::IniFormat);
        PlaybookManager manager(PlaybookStorage::inFolder(dir / "container", defaults));
        if (!manager.saving().createDefaultPlaybook("Bench")) std::abort();
        auto analysis = test::makeAnalysisGame(dir / "project.db");
        // The clips name their source only through the game id, so the game needs this video
        // entry. Its length matches the hour.
        if (!analysis.database.saveVideo(analysis.gameId, game.string(), "Main", 3'600'000, 30, 1920, 1080, "h264",
                                         std::nullopt, std::nullopt))
            std::abort();
        std::vector<PlaylistClipWithMetadata> clips;
        for (int i = 0; i < kFillClips; ++i) {
            PlaylistClipWithMetadata row;
            row.clip.id = "C" + std::to_string(i);
            row.clip.gameId = analysis.gameId;
            row.clip.startTimeMs = clipStart(i);
            row.clip.endTimeMs = clipStart(i) + kFillClipMs;
            row.clip.title = "Clip " + std::to_string(i);
            clips.push_back(row);
        }
        Playlist playlist;
        playlist.name = "Fifty";
        state.ResumeTiming();
        manager.playlistImport().addPlaylistFromProject(playlist, clips, {}, analysis.projectId, &analysis.database, std::nullopt);
        // The call above leaves file work running, so the event loop is driven until none is left.
        // The timed span therefore covers the cutting and not just the request.
        if (!runUntil([&] { return manager.fileWork().empty(); }, 3'600'000)) std::abort();
        state.PauseTiming();
        // An empty work list alone does not prove success. The count confirms that the playlist
        // has its 50 clips before the time is accepted.
        if (manager.playlists->front().clipCount != kFillClips) std::abort();
        // The library stops the clock itself after the last pass and expects to find it running.
        state.ResumeTiming();
    }
    goal(state, "goal_x_ffmpeg", 1.1);
}

} // namespace

// One pass already cuts 50 clips, or 200 s of video, so a single iteration is enough work to time.
BENCHMARK(BM_PlaybookFillBaselineFfmpegThreeAtATime)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlaybookFillFiftyClips)->Unit(benchmark::kSecond)->Iterations(1);
