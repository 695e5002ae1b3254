// The coach's road in one process, through the application's own objects: an analysis of two
// 1080p30 angles, ten moments with a drawing each, a playlist of them with a voice note played
// through on the playlist screen, the playlist sent to a new playbook presented on the audience
// display, then the playlist's movie and the playbook's movie. Reports the resident memory at
// each stop, its peak, and what stays resident once the session has settled (goal: under 1 GB),
// the figure Settings ▸ Performance shows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>

#include "../BenchApplication.h"
#include "../BenchGoal.h"
#include "../media/BenchSupport.h"
#include "app/app/CoachRoadSession.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/export/ExportManager.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookVideoExportSheet.h"
#include "engines/export/PlaylistVideoExportRun.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/video/VideoPlayerView.h"
#include "support/Uuid.h"
#include "testing/AnsweredFilePanels.h"

using namespace vantorel;
using namespace vantorel::bench;

namespace {

constexpr int kMoments = 10;

[[noreturn]] void roadFailed(const char* what) {
    std::fprintf(stderr, "coach's road: %s\n", what);
    std::abort();
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix)) return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// Lets the event loop run for `ms`: players settle, pictures arrive, deferred deletes run.
void idle(int ms) {
    runUntil([] { return false; }, ms);
}

std::filesystem::path voiceNoteTake() {
    return test::TestMedia::make("bench-voice-note-4s.m4a",
                                 "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=4 -c:a aac");
}

} // namespace

static void BM_CoachRoadMemory(benchmark::State& state) {
    ensureGuiApplication();
    const auto footage = fullHdMinute();
    const auto voice = voiceNoteTake();
    for (auto _ : state) {
        std::map<std::string, double> stops;
        {
            test::CoachRoadSession road({{footage, "Angle 1", 60000, 30, 1920, 1080}, {footage, "Angle 2", 60000, 30, 1920, 1080}},
                                        true);
            // Ten moments, a drawing on each.
            std::vector<Moment> moments;
            for (int i = 0; i < kMoments; ++i) {
                const int64_t start = 2000 + int64_t{i} * 5000;
                auto moment = road.context->database().createTag(newUuidString(), road.gameId, "Offense", start, start + 3000,
                                                                 std::nullopt, std::nullopt);
                if (!moment) roadFailed("a moment was not made");
                moments.push_back(*moment);
                AnnotationCommon common{newUuidString(), "Arrow", "angle_0", QColor(255, 0, 0), 12, 1, start + 500, start + 2000};
                auto arrow = std::make_shared<ArrowAnnotation>(common, QPointF(200 + 40 * i, 200), QPointF(900, 600),
                                                               EndCapStyle::rounded);
                arrow->gameId = road.gameId;
                road.drawings().addAnnotation(arrow);
            }
            road.drawings().flushPendingSaves();
            const Playlist playlist = road.playlistOf("Film Session", moments);
            // A voice note on the first clip.
            const auto staged = road.root / "staging" / "take.m4a";
            std::filesystem::create_directories(staged.parent_path());
            std::filesystem::copy_file(voice, staged);
            if (!road.playlists().saveVoiceNote({staged, {}, 0}, road.playlists().enrichedClips.get()[0].id(), playlist.id))
                roadFailed("the voice note was not kept");
            stops["set_up_mb"] = statusMb("VmRSS");

            // Every clip on the playlist screen, a second and a half of each played.
            for (int row = 0; row < kMoments; ++row) {
                road.view->showRow(row, false);
                if (!runUntil([&] { return road.view->clipPlayback().watchedClipId().has_value() && !road.players().isSettingUp(); }, 30'000))
                    roadFailed("a clip did not load");
                road.view->transport().togglePlayPause();
                idle(1500);
                road.players().pause();
            }
            stops["played_mb"] = statusMb("VmRSS");

            // The playlist goes to a new playbook, whose clips are presented on the audience display.
            if (!road.sendToNewPlaybook(road.root / "Film Room")) roadFailed("no new playbook");
            PlaybookManager& filmRoom = road.controller->openWindows()[1]->manager();
            if (!runUntil([&] {
                    return filmRoom.playlists->size() == 1 && filmRoom.extractionProgress->empty() &&
                           filmRoom.currentPlaybook.get()->playlists.size() == 1 &&
                           filmRoom.currentPlaybook.get()->playlists[0].clipCount == kMoments;
                }, 120'000))
                roadFailed("the playbook's clips were not made");
            PlaybookWindow* window = nullptr;
            for (auto& shown : road.windows)
                if (shown && &shown->content().manager() == &filmRoom) window = shown;
            if (!window) roadFailed("the new playbook has no window");
            PlaybookContent& content = window->content();
            content.selectPlaylist(filmRoom.playlists->front().id);
            content.selectItem(0, false);
            runUntil([&] { return content.stage().currentPlayer() != nullptr; }, 10'000);
            content.togglePresenting();
            auto& display = ExternalDisplayController::shared();
            if (!display.isPresenting(content.presentationOwner()) || !display.videoView()) roadFailed("not presenting");
            for (int i = 0; i < kMoments; ++i) {
                content.selectItem(i, true);
                runUntil([&] { return display.videoView() && !display.videoView()->picture().image().isNull(); }, 10'000);
                idle(1000);
            }
            stops["presented_mb"] = statusMb("VmRSS");

            // The two movies: the playlist's, then the playbook's.
            const auto request = PlaylistVideoExportRun::prepare(
                playlist, road.playlists().enrichedClips.get(), road.playlists().customItems.get(),
                VideoExportSettings::defaults(), &road.drawings(), road.context->projectSource());
            // On the export manager's thread, as the export sheet runs it.
            ExportManager::shared().begin(
                [&] { PlaylistVideoExportRun::run(request, road.root / "Film Session.mp4", {}, nullptr); },
                ExportManager::FailureToast::byCaller);
            if (!runUntil([&] { return !ExportManager::shared().isExporting(); }, 600'000))
                roadFailed("the playlist's movie did not finish");
            if (ExportManager::shared().progress().error) roadFailed("the playlist's movie failed");
            {
                test::AnsweredFilePanels panels;
                panels.answer = road.root / "Film Room.mp4";
                PlaybookVideoExportSheet sheet(filmRoom, [] {});
                sheet.startExport();
                if (!runUntil([&] { return !ExportManager::shared().isExporting() && !sheet.isExporting(); }, 600'000))
                    roadFailed("the playbook's movie did not finish");
                if (sheet.error()) roadFailed("the playbook's movie failed");
            }
            stops["exported_mb"] = statusMb("VmRSS");

            // Settled: the session still open, the audience still shown, nothing playing.
            road.players().pause();
            idle(5000);
            stops["settled_mb"] = statusMb("VmRSS");
            stops["peak_mb"] = statusMb("VmHWM");
            content.togglePresenting();
            idle(200);
        }
        for (const auto& [name, mb] : stops) state.counters[name] = mb;
    }
    goal(state, "goal_settled_mb", 1024);
}
BENCHMARK(BM_CoachRoadMemory)->Iterations(1)->Unit(benchmark::kSecond);
