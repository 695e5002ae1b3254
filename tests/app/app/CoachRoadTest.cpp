// From a tagged moment to a film-room movie through the application's own objects: a clip whose
// drawings hold plays through on the playlist screen as its movie would, the playlist goes into a
// playbook made for it while another one is open, and the playbook's movie carries a drawing made
// there and the chosen overlay, announced at the length it is written at.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/export/ExportManager.h"
#include "engines/export/PlaylistBurnIn.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playbook/PlaybookExportItems.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "movie/FrameGrabber.h"
#include "records/AnnotationKeys.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/playbook/PlaybookVideoExportSheet.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/PlaylistExportSheet.h"
#include "engines/export/PlaylistVideoExportRun.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/DecodedMovie.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"
#include "app/app/CoachRoadSession.h"
#include "app/screens/video/VideoTestSupport.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::DecodedMovie;

constexpr int64_t kClipStartMs = 2000, kClipEndMs = 6000;
constexpr int64_t kArrowMs = 3000, kArrowHoldMs = 1500;
constexpr int64_t kMoveMs = 4400; // frame 110 of a 25 fps video
constexpr int64_t kMoveHoldMs = 500, kMoveRunMs = 800;

struct RoadStop {
    int64_t atMs = 0;
    int64_t totalMs = 0;
    std::set<std::string> ids;
    bool operator==(const RoadStop&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RoadStop& stop) {
    out << "{" << stop.atMs << ", " << stop.totalMs << ", [";
    for (const auto& id : stop.ids) out << id << " ";
    return out << "]}";
}

// The share of a picture's pixels near `colour`, in a box of the 1920 × 1080 space.
double roadShareNear(const RgbaImage& frame, QRectF box, QColor colour) {
    const double sx = frame.width / 1920.0, sy = frame.height / 1080.0;
    int near = 0, all = 0;
    for (int y = int(box.top() * sy); y < int(box.bottom() * sy); ++y)
        for (int x = int(box.left() * sx); x < int(box.right() * sx); ++x) {
            const uint8_t* p = frame.row(y) + 4 * x;
            ++all;
            if (std::abs(p[0] - colour.red()) < 60 && std::abs(p[1] - colour.green()) < 60 && std::abs(p[2] - colour.blue()) < 60)
                ++near;
        }
    return all ? double(near) / all : 0;
}

struct CoachRoad : ::testing::Test {
    std::optional<test::CoachRoadSession> session;
    fs::path root;
    std::string gameId;
    ProjectContext* context = nullptr;
    PlaylistView* view = nullptr;
    PlaybookManager* open = nullptr;
    PlaybookController* controller = nullptr;

    void SetUp() override {
        ASSERT_NO_THROW(session.emplace(std::vector<test::CoachRoadAngle>{
            {test::videoClip("coach_road.mp4", 10), "baseline", 10000, 25, 320, 180}}));
        root = session->root.path();
        gameId = session->gameId;
        context = session->context.get();
        view = session->view.get();
        open = session->open.get();
        controller = session->controller.get();
    }
    void TearDown() override { session.reset(); }

    PlaylistManager& playlists() { return session->playlists(); }
    SyncedVideoPlayerManager& players() { return session->players(); }
    AnnotationManager& drawings() { return session->drawings(); }

    // The moment's clip in a playlist, with an arrow that holds and a player move on its clip.
    Playlist taggedPlaylist() {
        const Moment moment =
            context->database().createTag("m1", gameId, "Offense", kClipStartMs, kClipEndMs, std::nullopt, std::nullopt).value();
        session->playlistOf("Film Session", {moment});

        AnnotationCommon arrowCommon{"00000000-0000-4000-8000-00000000A001", "Arrow", "angle_0", QColor(255, 0, 0), 12, 1,
                                     kArrowMs, kArrowMs + 1000};
        auto arrow = std::make_shared<ArrowAnnotation>(arrowCommon, QPointF(200, 200), QPointF(900, 600), EndCapStyle::rounded);
        arrow->holdMs = kArrowHoldMs;
        arrow->gameId = gameId;
        PlayerCutoutSource source;
        source.frameMs = kMoveMs;
        source.frameDurationMs = 40;
        source.seedX = 960;
        source.seedY = 540;
        AnnotationCommon moveCommon{"00000000-0000-4000-8000-00000000A002", "Move", "angle_0", QColor(255, 255, 0), 4, 1,
                                    kMoveMs, kMoveMs + 1200};
        auto move = std::make_shared<PlayerMoveAnnotation>(
            moveCommon, std::vector<QPointF>{{960, 540}, {1200, 700}, {1500, 600}}, kMoveRunMs, source);
        move->holdMs = kMoveHoldMs;
        move->gameId = gameId;
        drawings().addAnnotation(arrow);
        drawings().addAnnotation(move);
        drawings().flushPendingSaves();
        return *playlists().currentPlaylist.get();
    }
};

TEST_F(CoachRoad, FromATaggedMomentToThePlaybooksMovie) {
    const Playlist playlist = taggedPlaylist();
    view->showRow(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId().has_value() && !players().isSettingUp(); }));
    auto* hold = view->findChild<AnnotationHoldRuntime*>();
    ASSERT_NE(hold, nullptr);
    const std::string arrowId = "00000000-0000-4000-8000-00000000A001", moveId = "00000000-0000-4000-8000-00000000A002";

    // (a) The playlist screen holds where the movie holds: one list of stops.
    std::vector<RoadStop> screen;
    for (const auto& stop : hold->holdSchedule()) screen.push_back({stop.atMs, stop.totalMs, stop.ids});
    const auto request = PlaylistVideoExportRun::prepare(playlist, playlists().enrichedClips.get(),
                                                         playlists().customItems.get(), VideoExportSettings::defaults(),
                                                         &drawings(), context->projectSource());
    const auto items = VideoExportItem::items(request.items, request.choices.overlayConfig, request.drawings,
                                              request.project.bundle, request.project.database);
    const auto& choices = request.choices;
    std::vector<std::string> unreadable;
    const auto segments = PlaylistVideoExporter::planSegments(items, choices, {320, 180}, {}, unreadable, {});
    ASSERT_EQ(segments.size(), 1u);
    const auto timeline = PlaylistBurnIn::timelineOf(segments[0]);
    ASSERT_TRUE(timeline);
    std::vector<RoadStop> movie;
    for (const auto& piece : timeline->pieces)
        if (const auto* held = std::get_if<AnnotationExportTimeline::Hold>(&piece))
            movie.push_back({held->frameMs, held->durationMs, held->ids});
    const std::vector<RoadStop> expected{{kArrowMs, kArrowHoldMs, {arrowId}},
                                         {kMoveMs, kMoveRunMs + kMoveHoldMs, {moveId}}};
    EXPECT_EQ(screen, expected);
    EXPECT_EQ(movie, screen);

    // Playback stops on each, plays on after each, and reaches the clip's end in about the time
    // the schedule gives: the clip's 4 s and its 2.8 s of holds.
    // Each hold is seen as it begins (a loaded machine may start and end one between two polls).
    std::vector<int64_t> stoppedOn;
    uint64_t seen = hold->holdGeneration;
    const auto record = [&] {
        if (hold->holdGeneration != seen && hold->hold.get()) {
            seen = hold->holdGeneration;
            stoppedOn.push_back(hold->hold.get()->frameMs);
        }
    };
    const auto recording = QObject::connect(hold, &SessionObject::changed, record);
    QElapsedTimer played;
    played.start();
    view->transport().togglePlayPause();
    ASSERT_TRUE(test::waitVideo([&] {
        record();
        return players().currentTime() * 1000 >= kClipEndMs - 150 || stoppedOn.size() > 2;
    }, 20000)) << "stopped on " << stoppedOn.size() << " holds, at " << players().currentTime();
    QObject::disconnect(recording);
    EXPECT_EQ(stoppedOn, (std::vector<int64_t>{kArrowMs, kMoveMs}));
    // The holds were held (a busy machine only makes the playing longer).
    EXPECT_GE(played.elapsed(), 4000 + kArrowHoldMs + kMoveRunMs + kMoveHoldMs - 1000);

    // Playing it again, the player's play key skips a hold at once and the clip plays on.
    players().pause();
    bool landed = false;
    players().seek(2.5, false, [&](bool) { landed = true; });
    ASSERT_TRUE(test::waitVideo([&] { return landed && std::abs(players().currentTime() - 2.5) < 0.1; }));
    view->transport().togglePlayPause();
    ASSERT_TRUE(test::waitVideo([&] { return hold->hold.get() && hold->hold.get()->hasLanded; }));
    view->transport().togglePlayPause();
    ASSERT_TRUE(test::waitVideo([&] { return !hold->hold.get() && players().isPlaying(); }, 3000));
    ASSERT_TRUE(test::waitVideo([&] { return players().currentTime() * 1000 > kArrowMs + 300 || hold->hold.get(); }, 3000));
    EXPECT_GT(players().currentTime() * 1000, kArrowMs + 100) << "held again";
    players().pause();

    // (d) The export sheet announces the length the movie is written at.
    const auto announced = PlaylistVideoExportRun::movieLengthMs(request);
    ASSERT_TRUE(announced);
    EXPECT_EQ(*announced, (kClipEndMs - kClipStartMs) + kArrowHoldMs + kMoveRunMs + kMoveHoldMs);
    PlaylistVideoExportChoices small = choices;
    small.quality = VideoQuality::low;
    PlaylistVideoExporter::exportItems(items, small, root / "Film Session.mp4", {});
    const double written = DecodedMovie::of(root / "Film Session.mp4").frames.size() * 1000.0 / 30;
    EXPECT_NEAR(written, double(*announced), 1000.0 / 30 + 1e-6);

    // (b) "New Playbook…" while "My Playbook" is open: the playlist goes to the new one alone.
    ASSERT_TRUE(session->sendToNewPlaybook(root / "Film Room"));
    ASSERT_EQ(controller->openWindows().size(), 2u);
    PlaybookManager& filmRoom = controller->openWindows()[1]->manager();
    ASSERT_TRUE(filmRoom.currentPlaybook.get());
    EXPECT_EQ(filmRoom.currentPlaybook.get()->name, "Film Room");
    ASSERT_TRUE(test::waitVideo([&] {
        return filmRoom.playlists->size() == 1 && filmRoom.extractionProgress->empty() &&
               filmRoom.currentPlaybook.get()->playlists.size() == 1 && filmRoom.currentPlaybook.get()->playlists[0].clipCount == 1;
    }, 60000));
    EXPECT_TRUE(open->playlists->empty());
    const auto playlistsOnDisk = [](const fs::path& book) {
        std::ifstream in(book / "playbook.json");
        return nlohmann::json::parse(in).at("playlists").size();
    };
    EXPECT_EQ(playlistsOnDisk(*filmRoom.currentPlaybookURL.get()), 1u);
    EXPECT_EQ(playlistsOnDisk(*open->currentPlaybookURL.get()), 0u);

    // (c) A drawing made on the playbook's clip is in the playbook's movie at its time, and the
    // overlay chosen burns the clip's title; without drawings or overlays neither is there.
    filmRoom.setSelectedPlaylistId(filmRoom.playlists->front().id);
    ASSERT_EQ(filmRoom.currentClips->size(), 1u);
    const auto clipId = filmRoom.currentClips.get()[0].id;
    ASSERT_TRUE(clipId);
    // A playlist from an analysis starts without the analysis's drawings.
    EXPECT_TRUE(filmRoom.annotationManager().annotations().empty());
    AnnotationCommon common{"00000000-0000-4000-8000-00000000B001", "Arrow", AnnotationSharedFields::playbookItemKey(*clipId),
                            QColor(0, 255, 0), 40, 1, 1000, 3000};
    filmRoom.annotationManager().addAnnotation(
        std::make_shared<ArrowAnnotation>(common, QPointF(300, 540), QPointF(1600, 540), EndCapStyle::rounded));
    OverlayConfig overlay;
    overlay.fields = {"moment"};
    filmRoom.updateOverlayConfig(overlay);

    struct Export {
        const char* name;
        bool drawings, overlays;
    };
    std::map<std::string, double> barBrightness;
    test::AnsweredFilePanels panels;
    for (const Export& run : {Export{"both", true, true}, Export{"overlays", false, true}, Export{"neither", false, false}}) {
        SCOPED_TRACE(run.name);
        PlaybookVideoExportSheet sheet(filmRoom, [] {});
        sheet.video().quality = VideoQuality::low;
        sheet.video().includeDrawings = run.drawings;
        sheet.video().includeOverlays = run.overlays;
        const fs::path file = root / (std::string(run.name) + ".mp4");
        panels.answer = file;
        sheet.startExport();
        ASSERT_TRUE(test::waitVideo([&] { return !ExportManager::shared().isExporting() && !sheet.isExporting(); }, 60000));
        ASSERT_FALSE(sheet.error()) << sheet.error()->toStdString();
        auto grabber = FrameGrabber::open(file);
        ASSERT_TRUE(grabber);
        const auto before = (*grabber)->frameAt(0.5), during = (*grabber)->frameAt(2.0);
        ASSERT_TRUE(before && during);
        const QRectF line(700, 530, 500, 20);
        const QColor green(0, 255, 0);
        EXPECT_LT(roadShareNear(*before, line, green), 0.1) << "drawn before its time";
        if (run.drawings) EXPECT_GT(roadShareNear(*during, line, green), 0.3);
        else EXPECT_LT(roadShareNear(*during, line, green), 0.1);
        // The caption bar: the footage darkened across the bottom, with the title in white on it.
        const QRectF bar(0, 1020, 1920, 40);
        if (run.overlays) EXPECT_GT(roadShareNear(*during, bar, QColor(255, 255, 255)), 0.005);
        barBrightness[run.name] = DecodedMovie::bottomBrightness(file, 2.0, 10);
    }
    EXPECT_LT(barBrightness["both"], 0.6 * barBrightness["neither"]) << "no caption bar";
    EXPECT_LT(barBrightness["overlays"], 0.6 * barBrightness["neither"]) << "no caption bar without drawings";
}

} // namespace
} // namespace vantorel
