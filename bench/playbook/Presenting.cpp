// Presenting a playbook playlist of 40 clips of 1080p30 footage: from a selection to the new
// clip's picture on both the stage and the audience display, median and worst, against a bare
// player's open to first frame of the same files in the same run (goal: within 1.2×), and the
// blank frames either picture shows during the swaps (goal: none).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "PlaybookBenchWindow.h"
#include "../media/BenchSupport.h"
#include "engines/playbook/PlaybookManager.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/video/FootageStage.h"
#include "screens/video/VideoPlayerView.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

// Clip 0 is already showing when the timing starts, so 40 clips give 39 timed swaps against 40
// bare loads. The fixture stops the run unless it finds exactly this many files.
constexpr int kPresentedClips = 40;
// Must match the four seconds of footage made below, because every clip's file is a copy of the
// whole footage.
constexpr int kClipMs = 4000;

std::filesystem::path clipFootage() {
    return test::TestMedia::make("bench-playbook-clip-1080p30-4s.mp4",
                                 "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=4 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 "
                                 "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest");
}

// Aborts instead of skipping the benchmark, so a half-built fixture never yields figures. Being
// noreturn, it lets callers go on to use what they have just checked.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "presenting benchmark: %s\n", what);
    std::abort();
}

// Takes its values by copy because sorting reorders them. An even count averages the middle two:
// 10, 1, 3, 2 sorts to 1, 2, 3, 10 and gives 2.5. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Members are destroyed in reverse order, which this relies on: the window goes before the manager
// it holds by reference, and the folder holding all their files goes last.
struct PresentingFixture {
    test::TempDir dir;
    std::shared_ptr<QSettings> defaults;
    std::unique_ptr<PlaybookManager> manager;
    std::unique_ptr<PlaybookBenchWindow> opened;
    // Not an owner: `opened` deletes the window, and this pointer then turns null.
    QPointer<PlaybookWindow> window;
    std::vector<std::filesystem::path> files; // one copy per clip, as a playbook keeps them

    PresentingFixture() {
        ensureGuiApplication();
        // Silent players on both sides, as the bare loads are: no sound server joins the race.
        video::FootageStageBase::playerOptions = [] {
            return MediaPlayer::Options{MediaPlayer::VideoOutput::render, QStringLiteral("null")};
        };
        // Settings live in a file inside the temporary folder, so a run neither reads nor changes
        // the user's own.
        defaults = std::make_shared<QSettings>(QString::fromStdString((dir / "defaults.ini").string()), QSettings::IniFormat);
        manager = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(dir / "container", defaults));
        if (!manager->saving().createDefaultPlaybook("Bench")) fail("no playbook");
        PlaylistFileManifest file;
        file.type = PlaylistFileManifest::kStandalone;
        file.playlist = {"Presented", "Teaching", std::nullopt};
        const auto folder = dir / "incoming" / "Presented.vantorel-playlist";
        std::filesystem::create_directories(folder / "clips");
        const auto footage = clipFootage();
        for (int i = 0; i < kPresentedClips; ++i) {
            PlaylistFileManifest::ClipInfo clip;
            clip.id = "c" + std::to_string(i);
            clip.gameId = "G";
            clip.title = "Possession " + std::to_string(i);
            // Starts are 10 s apart and clips 4 s long, so ranges never overlap: clip 2 runs from
            // 20000 to 24000 ms.
            clip.startTimeMs = int64_t{i} * 10'000;
            clip.endTimeMs = clip.startTimeMs + kClipMs;
            clip.displayOrder = i;
            clip.mediaFilename = "clip_" + std::to_string(i) + ".mov";
            file.clips.push_back(clip);
            // Each clip gets a file of its own, so every swap has to open a different file.
            std::filesystem::copy_file(footage, folder / "clips" / *clip.mediaFilename);
        }
        file.write(folder / "manifest.json");
        manager->playlistImport().importPlaylistAt(folder);
        // Only after the import, since opening the bench window selects the manager's first
        // playlist, which must exist by then.
        opened = std::make_unique<PlaybookBenchWindow>(*manager);
        window = opened->window;
        // The paths come from the manager, not from the incoming folder, so the bare players open
        // the very files the window plays. A clip without a file is passed over here and caught by
        // the count below.
        for (const auto& clip : manager->currentClips.get())
            if (auto url = manager->items().clipMediaURL(clip)) files.push_back(*url);
        if (files.size() != kPresentedClips) fail("the clips' files are not all there");
    }
};

// A bare player per file: open to its first frame.
std::vector<double> bareLoads(const std::vector<std::filesystem::path>& files) {
    std::vector<double> times;
    for (const auto& file : files) {
        // Player and renderer are new for each file, so nothing warmed up carries over. The
        // renderer is declared second and therefore goes before the player it points to.
        MediaPlayer player({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
        SoftwareVideoRenderer renderer(&player);
        renderer.setTargetSize({960, 540});
        QElapsedTimer clock;
        // Started after both objects are built: the time covers the load up to the first frame,
        // not the construction. Nanoseconds are divided by 1e6, so 12,500,000 becomes 12.5 ms.
        clock.start();
        player.load(QString::fromStdString(file.string()));
        runUntil([&] { return renderer.frameCount() > 0; }, 10'000);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

static void BM_PlaybookPresentingFortyClips(benchmark::State& state) {
    PresentingFixture f;
    PlaybookContent& content = f.window->content();
    auto& display = ExternalDisplayController::shared();
    std::vector<double> bare, swaps, stageOnly;
    int blanks = 0;
    for (auto _ : state) {
        // Done before presenting starts, so the bare players and the swaps do not compete for the
        // processor.
        bare = bareLoads(f.files);
        content.selectItem(0, false);
        // The first clip must have its player before presenting, so that the first timed swap
        // replaces a clip instead of filling an empty stage.
        runUntil([&] { return content.stage().currentPlayer() != nullptr; }, 10'000);
        content.togglePresenting();
        if (!display.isPresenting(content.presentationOwner()) || !display.videoView()) fail("not presenting");
        PlayerPicture& stage = f.window->videoView()->picture();
        AudiencePicture& audience = display.videoView()->picture();
        // Gates both handlers below: pictures may be empty while presenting starts or ends, and
        // only those during the swaps count.
        bool counting = false;
        // Checked on each change signal and not in the polling below, which could miss a blank
        // lasting less than one poll. The window is the connection's context, so its destruction
        // ends the connection.
        QObject::connect(&stage, &PlayerPicture::changed, f.window, [&] {
            if (counting && stage.image().isNull()) ++blanks;
        });
        QObject::connect(&audience, &AudiencePicture::changed, f.window, [&] {
            if (counting && audience.image().isNull()) ++blanks;
        });
        runUntil([&] { return !audience.image().isNull(); }, 10'000);
        counting = true;
        for (int i = 1; i < kPresentedClips; ++i) {
            // The audience keeps the last frame until the next player has one: a new frame is one
            // of the new player's.
            const qint64 before = audience.image().cacheKey();
            // Started before the selection, so the work selectItem does before returning is part
            // of the swap.
            QElapsedTimer clock;
            clock.start();
            content.selectItem(i, false);
            std::optional<double> onStage;
            const bool shown = runUntil(
                [&] {
                    // Read again at each poll, because the selection may put another player in
                    // place while the wait runs.
                    MediaPlayer* now = content.stage().currentPlayer();
                    const bool staged = now && stage.currentPlayer() == now && !stage.image().isNull();
                    // Kept from the first poll that finds the stage ready. If the stage is ready
                    // at 40 ms and the audience at 55 ms, stageOnly gets 40 and swaps gets 55.
                    if (staged && !onStage) onStage = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    return staged && audience.player() == now && audience.image().cacheKey() != before;
                },
                10'000);
            if (!shown) fail("a selected clip never reached both pictures");
            swaps.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            stageOnly.push_back(onStage.value_or(swaps.back()));
        }
        // Cleared before presenting ends, so whatever that does to the pictures is not counted as
        // a blank.
        counting = false;
        content.togglePresenting();
    }
    const double bareMedian = median(bare);
    state.counters["present_median_ms"] = median(swaps);
    state.counters["present_worst_ms"] = *std::max_element(swaps.begin(), swaps.end());
    state.counters["stage_median_ms"] = median(stageOnly);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_worst_ms"] = *std::max_element(bare.begin(), bare.end());
    // A swap median of 60 ms over a bare median of 50 ms gives 1.2, just at the goal. A zero bare
    // median gives 0 instead of a division by zero.
    state.counters["x_bare_median"] = bareMedian > 0 ? median(swaps) / bareMedian : 0;
    state.counters["blank_frames"] = blanks;
    goal(state, "goal_x_bare", 1.2);
    goal(state, "goal_blank_frames", 0);
}
// The iteration's own time spans the bare loads, the start of presenting and all the swaps
// together, so the counters carry the result.
BENCHMARK(BM_PlaybookPresentingFortyClips)->Iterations(1)->Unit(benchmark::kSecond);
