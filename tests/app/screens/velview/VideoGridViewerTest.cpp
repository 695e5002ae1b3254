// The VelView grid over a real analysis: layouts by angle count, a click opening an angle in
// fullscreen, jumps from this and other windows, quick clips from In and Out marks.
#include <gtest/gtest.h>

#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "database/DatabaseManager.h"
#include "app/AudienceDisplaySetup.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/ClipFootage.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"
#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationWindow.h"
#include "state/AnnotationHoldRuntime.h"
#include "services/AppLanguage.h"
#include "screens/annotation/VelViewDrawing.h"
#include "screens/annotation/toolbars/FloatingAnnotationToolbar.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/velview/VelViewScreen.h"
#include "screens/velview/VideoGridViewer.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "screens/video/VideoPanel.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/WindowContext.h"
#include "ui/GlobalToast.h"
#include "../../project/ProjectTestSupport.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

using test::waitVideo;

// Each test works on a fresh analysis in a temporary folder: open() writes the database and opens
// a window context on it, screen() puts the grid on show, and TearDown() takes the context down.
// Screens hold references to the context and navigation, so a test must let its screen go before
// either is reset.
struct GridFixture : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Grid.vantorel";
    std::string projectId, gameId;
    // Not owned here. It comes from the context that open() makes, so it must not be used once
    // that context has been reset.
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    // Notifications in the order they were posted, as name and payload. Tests index into this list
    // and clear it between steps, so the order of posting is part of what they check.
    std::vector<std::pair<QString, QVariantMap>> posted;
    QMetaObject::Connection listening;

    // Builds the analysis on disk with the given number of angles, then opens it the way a window
    // would. The camera list has five names, so angles may run from 0 to 5. A failed ASSERT in
    // here leaves this function alone, not the test that called it, and the context would then
    // still be null.
    void open(int angles, bool realFiles = true) {
        std::filesystem::create_directories(bundle);
        const auto dbPath = bundle / "project.db";
        {
            // The inner scope ends the setup's own hold on the database before the window context
            // opens the same bundle; the two ids are copied out because they are needed after it.
            auto made = test::makeAnalysisGame(dbPath, "Grid", "Basketball");
            DatabaseManager& db = made.database;
            projectId = made.projectId;
            gameId = made.gameId;
            const auto clip = test::videoClip("grid_angle.mp4", 4);
            const char* cameras[] = {"baseline", "sideline", "elevated", "broadcast", "bench"};
            // With realFiles false each angle points at a file that is never created, which is
            // enough for tests that count angles or look at the header. Tests that wait for
            // players need the real clip, whose four seconds match the stored 4000 ms.
            for (int i = 0; i < angles; ++i)
                ASSERT_TRUE(db.saveVideo(gameId, realFiles ? clip.string() : (root / "gone.mp4").string(), cameras[i],
                                          4000, 25, 320, 180, "h264", std::nullopt, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Grid", bundle, std::make_unique<PlaylistWindowServices>());
        navigation = NavigationState::of(context->navigationState());
        navigation->navigate(AppScreen::velView);
        // The lambda captures the fixture and the notification center is shared by the whole
        // process, so the connection must be cut in TearDown() or a later post would write into a
        // dead fixture.
        listening = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [this](const QString& name, const QVariantMap& info) {
                                         // Matches by substring, so a JumpToClip a test posts
                                         // itself would be recorded too. Tests that check the size
                                         // of the list must not post one without clearing the list
                                         // afterwards.
                                         if (name.contains("Clip")) posted.push_back({name, info});
                                     });
    }
    // Stops listening first, so nothing posted while the context closes is recorded. It also runs
    // safely before any open(), when the connection is empty and the context null, which the
    // layout test relies on.
    void TearDown() override {
        QObject::disconnect(listening);
        context.reset();
        // Waits for an empty job on the database queue after the context has gone and before the
        // temporary folder, a member of the fixture, is removed.
        DatabaseManager::queue().sync([] {});
    }
    // The size is set before showing so that the first layout already happens at 1100 by 760. A
    // test that needs the screen before it is visible builds it directly instead.
    std::unique_ptr<VelViewScreen> screen() {
        auto made = std::make_unique<VelViewScreen>(*context, *navigation);
        made->resize(1100, 760);
        made->show();
        return made;
    }
    // Seeks the grid's players exactly and sets a mark there.
    void markAt(VideoGridViewer& grid, const std::string& action, double seconds) {
        // Both conditions matter: the callback says the seek has ended, and the position check
        // says it ended within a millisecond of the target. Marking earlier would take the old
        // position and give the clip wrong bounds.
        auto& manager = context->playerManager();
        bool landed = false;
        manager.seek(seconds, true, [&](bool) { landed = true; });
        ASSERT_TRUE(waitVideo([&] { return landed && std::abs(manager.currentTime() - seconds) < 0.001; }));
        grid.mark(action);
    }
    // Waits until the manager holds exactly this many players and each one is ready. The count is
    // checked first, which keeps the loop from asking for a player that is not there yet. Returns
    // false if the wait runs out, so callers assert on it.
    bool playersLoaded(int count) {
        auto& players = context->playerManager();
        return waitVideo([&] {
            if (players.playerCount() != count) return false;
            for (int i = 0; i < count; ++i)
                if (players.player(i)->status() != AnglePlayer::Status::ready) return false;
            return true;
        });
    }
};

TEST_F(GridFixture, LayoutsFollowTheAngleCount) {
    const struct {
        int angles;
        GridLayout layout;
        size_t cells;
    } cases[] = {{0, GridLayout::quad, 0}, {1, GridLayout::single, 1}, {3, GridLayout::quad, 3}, {5, GridLayout::quad, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angles);
        // The loop needs a new analysis per case, so it tears down by hand and deletes the bundle;
        // otherwise angles from the previous case would still be in the database. The screen is
        // local to the loop body and has already gone by then.
        TearDown();
        std::filesystem::remove_all(bundle);
        open(c.angles, false);
        auto view = screen();
        auto& grid = view->grid();
        EXPECT_EQ(grid.videoAngles().size(), static_cast<size_t>(c.angles));
        EXPECT_EQ(grid.selectedLayout(), c.layout);
        EXPECT_EQ(grid.shownCells().size(), c.cells);
        EXPECT_EQ(grid.isEmptyStateShown(), c.angles == 0);
        if (c.angles == 0) {
            const auto* icon = grid.findChild<QLabel*>(QStringLiteral("noVideoIcon"));
            ASSERT_NE(icon, nullptr);
            EXPECT_FALSE(icon->pixmap().isNull()) << "drawn as a picture, not as a glyph a font may lack";
        }
        if (c.angles == 3) {
            grid.selectLayout(GridLayout::quad); // disabled with three angles: still drawn selected
            EXPECT_EQ(grid.titleText(), "Viewer \u2022 Quad");
            grid.selectLayout(GridLayout::single);
            EXPECT_EQ(grid.shownCells().size(), 1u);
            // An index past the last angle gives a placeholder instead of failing, so a cell
            // without footage can still be asked for its name.
            EXPECT_EQ(grid.angle(7).name, "Empty Slot");
        }
    }
}

TEST_F(GridFixture, AClickSwitchesTheAngleAndGoesFullscreen) {
    open(2);
    auto view = screen();
    auto& grid = view->grid();
    ASSERT_TRUE(playersLoaded(2));
    EXPECT_EQ(grid.selectedLayout(), GridLayout::dual);
    EXPECT_EQ(grid.activeAngleName(), "Baseline");
    // Calls the panel's click handler directly, without a mouse event. One click has to reach
    // three places that must agree: the manager's active player, the grid's fullscreen state and
    // the window's selected angle.
    grid.panel(1)->onClick();
    EXPECT_EQ(context->playerManager().activePlayerIndex(), 1);
    EXPECT_TRUE(grid.isFullscreenMode());
    EXPECT_EQ(grid.fullscreenVideoIndex(), 1);
    EXPECT_EQ(navigation->selectedAngleIndex(), 1);
    EXPECT_EQ(grid.shownCells().size(), 1u);
    // Leaving fullscreen brings back both cells but does not undo the choice of angle: the clicked
    // one stays focused and is the one drawn as active.
    grid.exitFullscreen();
    EXPECT_EQ(grid.shownCells().size(), 2u);
    EXPECT_EQ(grid.focusedAngleIndex(), 1);
    EXPECT_TRUE(grid.panel(1)->isActive());
    EXPECT_FALSE(grid.panel(0)->isActive());
}

TEST_F(GridFixture, PresentingShowsTheActiveAngleWithTheGridsTransportAndFollowsRebuiltPlayers) {
    // The audience display has to be installed before the grid is asked to present. The controller
    // is shared by the whole process, so the test also ends the presentation itself.
    installAudienceDisplay();
    auto& display = ExternalDisplayController::shared();
    open(2);
    auto view = screen();
    auto& grid = view->grid();
    auto& players = context->playerManager();
    ASSERT_TRUE(playersLoaded(2));
    grid.panel(1)->onClick();
    // Compares media objects by address, which proves that the display shows the very player the
    // grid uses and not a second one on the same file. It looks the player up on every call,
    // because a refresh replaces the players and a pointer kept from before would be stale.
    auto mediaAt = [&](int index) { return &qobject_cast<MpvAnglePlayer*>(players.player(index))->media(); };

    grid.togglePresentation();
    ASSERT_TRUE(display.isActive());
    EXPECT_EQ(display.currentMediaPlayer(), mediaAt(1));
    ASSERT_NE(display.overlayWindow(), nullptr);
    EXPECT_EQ(display.overlayWindow()->height(), 150) << "the grid's own transport on one screen";

    navigation->requestRefresh();
    ASSERT_TRUE(playersLoaded(2));
    // Polled rather than checked once, since the display may be handed the new player a little
    // after the players report ready.
    EXPECT_TRUE(waitVideo([&] { return display.currentMediaPlayer() == mediaAt(1); }));

    grid.togglePresentation();
    EXPECT_FALSE(display.isActive());
}

TEST_F(GridFixture, PlayersOpeningBeforeTheGridShowsKeepTheirPictures) {
    // The footage can be ready before the screen is up: showing the grid then must not take the
    // pictures away from players still opening, or they open with nothing to draw into.
    open(2);
    // Built without showing it, unlike screen(), because the case under test is the gap between
    // the players starting to open and the grid becoming visible.
    auto view = std::make_unique<VelViewScreen>(*context, *navigation);
    auto& grid = view->grid();
    auto& players = context->playerManager();
    // Pins the start of the race: the counters are connected and the screen is shown while the
    // players are still being set up.
    ASSERT_TRUE(waitVideo([&] { return players.isSettingUp(); }));
    int late = 0;
    for (int i = 0; i < 2; ++i)
        QObject::connect(&grid.panel(i)->view()->picture(), &PlayerPicture::attachedLate, [&late] { ++late; });
    view->resize(1100, 760);
    view->show();
    ASSERT_TRUE(playersLoaded(2));
    // The jump makes the players draw a frame after the grid is up. A count still at zero then
    // means that no picture was attached after its player had opened, and the loop below checks
    // that both cells really have an image.
    NotificationCenter::shared().post("JumpToClip", {{"startTimeMs", QVariant::fromValue<qlonglong>(2500)}});
    ASSERT_TRUE(waitVideo([&] { return std::abs(players.currentTime() - 2.5) < 0.05; }));
    EXPECT_EQ(late, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(waitVideo([&] { return !grid.panel(i)->view()->picture().image().isNull(); })) << i;
}

TEST_F(GridFixture, JumpsSeekAllAnglesAndIgnoreOtherWindows) {
    open(1);
    auto view = screen();
    auto& manager = context->playerManager();
    ASSERT_TRUE(playersLoaded(1));
    NotificationCenter::shared().post("JumpToClip", {{"startTimeMs", QVariant::fromValue<qlonglong>(2500)}});
    ASSERT_TRUE(waitVideo([&] { return std::abs(manager.currentTime() - 2.5) < 0.05; }));
    // Stands for another window. A jump whose "object" is a different navigation state is not
    // meant for this grid, while the jumps without an "object" in this test are accepted.
    NavigationState other;
    NotificationCenter::shared().post("JumpToTag", {{"timestampMs", QVariant::fromValue<qlonglong>(1000)},
                                                    {"object", QVariant::fromValue<QObject*>(&other)}});
    // The time is text here, not a number, and such a jump is ignored rather than converted:
    // playback must not go to 1.5 s.
    NotificationCenter::shared().post("JumpToClip", {{"startTimeMs", QStringLiteral("1500")}});
    // The condition can never hold, so this simply runs for 300 ms and gives both unwanted jumps
    // time to show an effect before the position is checked.
    test::waitVideo([] { return false; }, 300);
    EXPECT_NEAR(manager.currentTime(), 2.5, 0.05);
    NotificationCenter::shared().post("JumpToTag", {{"timestampMs", QVariant::fromValue<qlonglong>(1234)}});
    // 1234 ms is 740.4 six-hundredths of a second; taken as whole units that is 740 / 600, about
    // 1.233 s. The tolerance of 0.05 s is far wider than that difference.
    ASSERT_TRUE(waitVideo([&] { return std::abs(manager.currentTime() - 740.0 / 600.0) < 0.05; }));
}

TEST_F(GridFixture, InThenOutStoresAQuickClipAndReversedOrEqualMarksAreHandled) {
    open(1);
    auto view = screen();
    auto& grid = view->grid();
    ASSERT_TRUE(playersLoaded(1));
    const auto markAt = [&](const std::string& action, double seconds) { this->markAt(grid, action, seconds); };
    markAt("markIn", 1.0);
    markAt("markOut", 3.0);
    // One Out mark after an In posts two notifications, the general one first and the quick clip
    // one second. The payload is read from the second, so index 1 is used throughout.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, "ClipCreated");
    EXPECT_EQ(posted[1].first, "QuickClipCreated");
    const QVariantMap clip = posted[1].second.value("clip").toMap();
    EXPECT_EQ(clip.value("title").toString(), "Quick Clip at 00:00:01");
    EXPECT_EQ(clip.value("startTimeMs").toLongLong(), 1000);
    EXPECT_EQ(clip.value("endTimeMs").toLongLong(), 3000);
    // A stored clip uses up its marks, so the next In starts a new pair instead of pairing with an
    // old Out.
    EXPECT_FALSE(grid.clipMarker().hasIn());
    // Tagged as a quick clip, so the details panel lists it.
    EXPECT_EQ(context->database().getClip(clip.value("id").toString().toStdString())->tags,
              std::vector<std::string>{"I/O Clip"});
    // Filed into the project's quick-edit playlist, made for it and opened.
    PlaylistManager* playlists = context->services().playlistManager();
    ASSERT_NE(playlists, nullptr);
    ASSERT_TRUE(playlists->currentPlaylist.get());
    EXPECT_EQ(playlists->currentPlaylist.get()->name, "VelView Quick Edit");
    ASSERT_EQ(playlists->enrichedClips->size(), 1u);
    EXPECT_EQ(playlists->enrichedClips.get()[0].clip.id, clip.value("id").toString().toStdString());

    posted.clear();
    markAt("markIn", 3.0);
    markAt("markOut", 2.0); // Out before In: the earlier mark starts the clip
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].second.value("clip").toMap().value("startTimeMs").toLongLong(), 2000);
    EXPECT_EQ(posted[1].second.value("clip").toMap().value("endTimeMs").toLongLong(), 3000);
    // The second clip goes into the playlist the first one made: still one playlist in the
    // project, now with two clips.
    EXPECT_EQ(context->database().getPlaylists(projectId).size(), 1u);
    EXPECT_EQ(playlists->enrichedClips->size(), 2u);

    posted.clear();
    markAt("markIn", 2.0);
    markAt("markOut", 2.0); // equal marks: refused, kept
    EXPECT_TRUE(posted.empty());
    // Both marks stay set after the refusal, so they must be cleared by hand before the next step
    // can show what createClip does without any.
    EXPECT_TRUE(grid.clipMarker().isComplete());

    grid.mark("clearMarks");
    grid.mark("createClip"); // no marks: only a warning
    EXPECT_FALSE(grid.isClipModalShown());
}

TEST_F(GridFixture, AQuickClipsFootageIsCopiedIntoTheBundleAndClosingTheWindowEndsItsExtraction) {
    auto& extractions = ClipExtractionService::shared();
    std::set<std::string> finished;
    // Collects the ids of finished clips so the test can wait for one particular clip. The lambda
    // writes to a local set and the service outlives the test, hence the disconnect at the end.
    const auto watching = QObject::connect(&extractions, &ClipExtractionService::extractionFinished,
                                           [&](const QString&, const QString& clipId) {
                                               finished.insert(clipId.toStdString());
                                           });
    open(1);
    auto view = screen();
    ASSERT_TRUE(playersLoaded(1));
    markAt(view->grid(), "markIn", 1.0);
    markAt(view->grid(), "markOut", 3.0);
    ASSERT_EQ(posted.size(), 2u);
    const std::string clipId = posted[1].second.value("clip").toMap().value("id").toString().toStdString();
    const auto playlist = context->services().playlistManager()->currentPlaylist.get();
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(waitVideo([&] { return finished.contains(clipId); }, 60'000));
    // The stored path is relative to the bundle, in the form embedded_clips/playlist id/clip
    // id.mov; it is joined to the bundle folder below to check that the file really holds video.
    const std::string copy = "embedded_clips/" + playlist->id + "/" + clipId + ".mov";
    // Stays empty when the playlist has no entry for the clip, so the comparison with the expected
    // path fails rather than passing by accident.
    std::optional<std::string> stored;
    for (const auto& entry : context->database().getPlaylistClipOverrides(playlist->id))
        if (entry.clipId == clipId) stored = entry.embeddedMediaPath;
    EXPECT_EQ(stored, copy);
    EXPECT_TRUE(mediaHasVideo(bundle / copy));

    // The window goes while the next clip's footage is being cut: the work must leave the
    // database alone from then on (the sanitizer build sees any later touch).
    posted.clear();
    markAt(view->grid(), "markIn", 2.0);
    markAt(view->grid(), "markOut", 3.0);
    ASSERT_EQ(posted.size(), 2u);
    const std::string second = posted[1].second.value("clip").toMap().value("id").toString().toStdString();
    // The screen goes before the context because it refers to it. TearDown() resets the context
    // again later, which does nothing on a null pointer.
    view.reset();
    context.reset();
    // Checked straight after the close, without waiting: the extraction must already count as
    // ended. Its finished signal may come later, and the test waits for it so that no work runs on
    // into the next test.
    EXPECT_FALSE(extractions.isActive(playlist->id, second));
    EXPECT_TRUE(waitVideo([&] { return finished.contains(second); }, 60'000));
    QObject::disconnect(watching);
}

TEST_F(GridFixture, TheCreateClipFormStoresATitledClip) {
    open(1);
    auto view = screen();
    auto& grid = view->grid();
    auto& manager = context->playerManager();
    ASSERT_TRUE(playersLoaded(1));
    const auto seekTo = [&](double seconds) {
        bool landed = false;
        manager.seek(seconds, true, [&](bool) { landed = true; });
        ASSERT_TRUE(waitVideo([&] { return landed; }));
    };
    seekTo(2.5);
    grid.mark("markOut"); // Out first, then In: no quick clip
    seekTo(0.5);
    grid.mark("markIn");
    // Both marks are now set, 0.5 s and 2.5 s, but an In that completes the pair stores nothing.
    // Only the order In then Out made a clip by itself in the quick clip test.
    EXPECT_TRUE(posted.empty());
    grid.mark("createClip");
    ASSERT_TRUE(grid.isClipModalShown());
    auto* title = grid.clipModal()->findChild<QLineEdit*>("clipTitle");
    ASSERT_NE(title, nullptr);
    // On a grid shorter than the form, the form's body scrolls; no field or card is squeezed.
    QCoreApplication::processEvents();
    auto* duration = grid.clipModal()->findChild<QLabel*>("clipDuration");
    ASSERT_NE(duration, nullptr);
    EXPECT_GE(duration->height(), duration->sizeHint().height());
    EXPECT_GE(title->height(), title->minimumSizeHint().height());
    const auto* dialog = grid.clipModal()->findChild<QWidget*>("createClipDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->height(), grid.height());
    title->setText("Pick and Roll");
    grid.createClipFromMarkers();
    // The form posts a single notification, without the quick clip one, and empties the title so
    // the next form does not open with the old name.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "ClipCreated");
    EXPECT_TRUE(grid.clipTitle.isEmpty());
}

// The header's overlay and presentation buttons draw their symbols; the overlay's word goes
// when the header is compact, its symbol stays.
TEST_F(GridFixture, HeaderButtonsShowTheirSymbols) {
    open(1, false);
    auto view = screen();
    QPushButton* overlay = nullptr;
    for (auto* b : view->grid().findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->text().contains(QChar(0x29C9)) || b->text().contains(QChar(0x2922))) << b->text().toStdString();
        // Found by its translated tooltip because its text comes and goes with the header's width,
        // which is what this test changes.
        if (b->toolTip() == AppLanguage::string("Configure overlay")) overlay = b;
    }
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->icon().isNull());
    view->resize(2600, 800); // room for the whole header beside the sidebars
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->text() == AppLanguage::string("Overlay"); }, 5000));
    // A screen 100 below the compact limit leaves the header narrower still. The word goes once
    // the resize has been processed, so the text is waited for and not read at once.
    view->resize(VideoGridViewer::kHeaderCompactWidth - 100, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->text().isEmpty(); }, 5000));
    EXPECT_FALSE(overlay->icon().isNull());
}

// One overlay configuration for the whole analysis: every game shows it, a change is stored
// under the analysis alone, and nothing readable stored leaves the shown one as it is.
TEST_F(GridFixture, OverlayConfigurationIsKeptPerAnalysis) {
    open(1, false);
    const std::string second =
        context->database().createGame(projectId, "Second", 1, Date::now(), GameVideoMode::angles).value();
    const QString analysisKey = QString::fromLatin1(VelViewScreen::kOverlayKeyPrefix) + QString::fromStdString(projectId);
    const auto gameKey = [](const std::string& game) {
        return QString::fromLatin1(VelViewScreen::kOverlayKeyPrefix) + QString::fromStdString(game);
    };
    // Settings are kept outside the temporary folder, so they would leak into later tests. The
    // destructor removes the keys even when an ASSERT returns early, and since it is declared
    // before the screen, it runs after the screen has gone.
    struct Cleanup {
        std::vector<QString> keys;
        ~Cleanup() {
            for (const QString& key : keys) QSettings().remove(key);
        }
    } cleanup{{analysisKey, gameKey(gameId), gameKey(second)}};

    OverlayConfig stored;
    stored.fields = {"moment", "notes"};
    stored.position = OverlayConfig::OverlayPosition::top;
    // Stored before the screen exists, so the screen has to read it from the settings and cannot
    // have it from memory.
    VelViewScreen::storeOverlay(projectId, stored);
    navigation->loadGamesForCurrentProject();
    ASSERT_EQ(navigation->currentGame()->id, gameId);
    auto view = screen();
    EXPECT_EQ(view->grid().overlayConfig(), stored);
    EXPECT_EQ(view->session().overlayConfig.get(), stored);
    navigation->selectGame(second);
    EXPECT_EQ(view->grid().overlayConfig(), stored) << "every game of the analysis shows it";

    view->grid().toggleOverlayConfig();
    auto* panel = view->grid().findChild<VideoOverlayConfigPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->setField("notes", false);
    // The expected result drops "notes" and keeps the top position: switching one field off must
    // not reset the rest. The grid, the session and the settings must all hold the same value.
    OverlayConfig changed = stored;
    changed.fields = {"moment"};
    EXPECT_EQ(view->grid().overlayConfig(), changed);
    EXPECT_EQ(view->session().overlayConfig.get(), changed);
    EXPECT_EQ(VelViewScreen::storedOverlay(projectId), changed);
    EXPECT_FALSE(QSettings().contains(gameKey(gameId)));
    EXPECT_FALSE(QSettings().contains(gameKey(second)));
    navigation->selectGame(gameId);
    EXPECT_EQ(view->grid().overlayConfig(), changed);

    // Two ways to be unreadable: text that is not JSON at all, and valid JSON whose "fields" is a
    // number and not a list.
    for (const QByteArray& unreadable : {QByteArray("not json"), QByteArray("{\"fields\": 7}")}) {
        QSettings().setValue(analysisKey, unreadable);
        EXPECT_EQ(VelViewScreen::storedOverlay(projectId), std::nullopt) << unreadable.constData();
        // Switches to whichever game is not current, so each pass is a real change of game.
        // Selecting the current one again might not make the screen look at the settings.
        navigation->selectGame(navigation->currentGame()->id == gameId ? second : gameId);
        EXPECT_EQ(view->grid().overlayConfig(), changed) << "kept, not the defaults: " << unreadable.constData();
    }
}

// "Add Video" copies the chosen files into the window's current game; with none current, into
// the game the window opens on (first by display order, then date); an analysis without games
// refuses.
TEST_F(GridFixture, AddVideoGoesToTheCurrentOrFirstGameAndRefusesWithoutAny) {
    open(1);
    // Made after the fixture's game, but listed before it: same order, an earlier date.
    const std::string opening = context->database()
                                    .createGame(projectId, "Opening", 0, Date::fromReferenceSeconds(0), GameVideoMode::angles)
                                    .value();
    // Takes the place of the system file dialog: it hands back the prepared answers and records
    // each request, so the test can count how often a file was asked for.
    test::AnsweredFilePanels panels;
    test::CapturedLog log;
    std::vector<QString> toasts;
    int refreshes = 0;
    QCoreApplication::processEvents(); // toasts an earlier test left queued
    const auto watching = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                           [&](const QString& name, const QVariantMap& info) {
        if (name == QLatin1String(kGlobalToastNotification)) toasts.push_back(info.value("message").toString());
        if (name == QLatin1String("RefreshVideoGrid")) ++refreshes;
    });
    const auto videosOf = [&](const std::string& game) { return context->database().getVideosForGame(game).value().size(); };
    // Takes the number of grid refreshes already seen and waits for a further one, which marks the
    // end of the import. Copying runs in the background, so the video counts are not read before
    // this.
    const auto added = [&](int refreshesBefore) {
        return waitVideo([&] { return refreshes > refreshesBefore; }, 30'000);
    };

    // Before it is shown: once shown, its timeline loads the games and picks the first.
    auto view = std::make_unique<VelViewScreen>(*context, *navigation);
    ASSERT_FALSE(navigation->currentGame());
    panels.answers = {test::videoClip("grid_added.mp4", 2)};
    view->importVideosToProject();
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_EQ(panels.asked.front().message, AppLanguage::string("Select video files to add to your analysis"));
    ASSERT_TRUE(added(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts, std::vector<QString>{"Added 1 video"});
    EXPECT_EQ(videosOf(opening), 1u);
    EXPECT_EQ(videosOf(gameId), 1u);

    toasts.clear();
    view->resize(1100, 760);
    view->show();
    // Chosen explicitly, because showing the screen would otherwise settle on the earlier game and
    // the video would land there.
    navigation->selectGame(context->database().getGame(gameId).value());
    ASSERT_TRUE(view->addVideoButton()->isVisible());
    panels.answers = {test::videoClip("grid_added.mp4", 2)};
    QTest::mouseClick(view->addVideoButton(), Qt::LeftButton);
    ASSERT_EQ(panels.asked.size(), 2u);
    ASSERT_TRUE(added(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts, std::vector<QString>{"Added 1 video"});
    // One video from open() plus the new one. The other game keeps the single video from the first
    // import.
    EXPECT_EQ(videosOf(gameId), 2u);
    EXPECT_EQ(videosOf(opening), 1u);
    view.reset();

    // An analysis of no games: nothing to add to.
    toasts.clear();
    const auto emptyBundle = root / "Empty.vantorel";
    std::filesystem::create_directories(emptyBundle);
    test::makeAnalysisDatabase(emptyBundle / "project.db");
    const std::string emptyId = DatabaseManager::leasing((emptyBundle / "project.db").string())
                                    .value()
                                    .createProject("Empty", "Basketball", std::nullopt)
                                    .value();
    auto empty = test::openedWindowContext(emptyId, "Empty", emptyBundle, std::make_unique<PlaylistWindowServices>());
    NavigationState* emptyNavigation = NavigationState::of(empty->navigationState());
    {
        VelViewScreen emptyView(*empty, *emptyNavigation);
        emptyView.importVideosToProject();
        QCoreApplication::processEvents();
    }
    // Still the two requests from before: the refusal comes before any file is asked for, so the
    // user does not pick files in vain.
    EXPECT_EQ(panels.asked.size(), 2u) << "no panel";
    EXPECT_EQ(toasts, std::vector<QString>{AppLanguage::string(
                          "Couldn't add a video \u2014 open an analysis and select a game first.")});
    EXPECT_TRUE(log.has("importVideosToProject: project=true game=nil"));
    QObject::disconnect(watching);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(GridFixture, DrawingOnTheActiveAngleFromTheToolsCardAndDeletingFromTheGrid) {
    open(2);
    auto view = screen();
    auto& grid = view->grid();
    ASSERT_TRUE(playersLoaded(2));
    view->annotationTools()->toolPill(0)->click(); // Arrow: drawing mode on
    AnnotationCanvas* canvas = grid.canvas();
    ASSERT_TRUE(waitVideo([&] { return canvas->isVisible() && canvas->isInteractive() && canvas->width() > 100; }));
    EXPECT_TRUE(grid.floatingToolbar()->isVisible());
    AnnotationManager& manager = grid.drawing().manager();
    // Counted relative to what is already there, so the checks hold whatever drawings the manager
    // starts with.
    const size_t before = manager.annotations().size();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(canvas, QPoint(150, 90));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 90));
    ASSERT_EQ(manager.annotations().size(), before + 1);
    const auto drawn = manager.annotations().back();
    // The active angle is the first one, and a drawing stores it by index as "angle_0" together
    // with its game. That is what ties it to one picture.
    EXPECT_EQ(drawn->angleId, "angle_0");
    EXPECT_EQ(drawn->gameId, gameId);
    // Deleting acts on the selected drawing, so it has to be selected first. The count then
    // returns to its starting value.
    manager.setSelectedAnnotationId(drawn->id());
    EXPECT_TRUE(grid.velViewKeys().deleteSelectedDrawing());
    EXPECT_EQ(manager.annotations().size(), before);
    // The bar's close leaves drawing mode; the surface stops taking the pointer.
    grid.floatingToolbar()->closeButton()->click();
    EXPECT_FALSE(grid.floatingToolbar()->isVisible());
    EXPECT_FALSE(canvas->isInteractive() && canvas->isVisible() && grid.floatingToolbar()->isVisible());
    // The drawings still show, and the angle beneath takes the pointer again (its laser, its clicks).
    ASSERT_TRUE(canvas->isVisible());
    VideoPanel* active = grid.panel(0);
    QWidget* host = active->parentWidget();
    // Asks Qt which widget a click at the middle of the cell would reach. childAt passes over
    // widgets that are transparent to the mouse, so a drawing surface that still took the pointer
    // would be found here instead of the panel or one of its children.
    QWidget* under = host->childAt(host->mapFromGlobal(active->mapToGlobal(active->rect().center())));
    EXPECT_TRUE(under == active || active->isAncestorOf(under)) << (under ? under->metaObject()->className() : "none");
}

// While drawing on the grid, a stroke begun during play freezes every angle; one begun while
// paused leaves playback alone, and a time asked by the drawings is met to the whole millisecond
// without starting or stopping anything.
TEST_F(GridFixture, AStrokeBegunDuringPlayPausesEveryAngleAndDrawingSeeksKeepPlayback) {
    open(2);
    auto view = screen();
    auto& grid = view->grid();
    auto& manager = context->playerManager();
    ASSERT_TRUE(playersLoaded(2));
    view->annotationTools()->toolPill(0)->click(); // Arrow: drawing mode on
    AnnotationCanvas* canvas = grid.canvas();
    ASSERT_TRUE(waitVideo([&] { return canvas->isVisible() && canvas->isInteractive() && canvas->width() > 100; }));

    bool landed = false;
    manager.seek(1.0, true, [&](bool) { landed = true; });
    ASSERT_TRUE(waitVideo([&] { return landed; }));
    canvas->onSeekToTimeMs(1234.5);
    // 1234.5 ms is rounded up to 1235 ms. The tolerance of half a millisecond is tight enough to
    // reject 1.234 s, so a time cut down to the millisecond would fail.
    ASSERT_TRUE(waitVideo([&] { return std::abs(manager.currentTime() - 1.235) < 0.0005; }));
    EXPECT_FALSE(manager.isPlaying());

    manager.play();
    ASSERT_TRUE(waitVideo([&] { return manager.isPlaying(); }));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(canvas, QPoint(150, 90));
    // Checked before the button is released: playback has to stop as the stroke begins, or the
    // picture would move on under the drawing.
    EXPECT_FALSE(manager.isPlaying());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 90));
    for (int i = 0; i < manager.playerCount(); ++i) EXPECT_EQ(manager.player(i)->rate(), 0.0) << i;

    // The same stroke again, now begun while paused. Finishing it must not start playback either.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(canvas, QPoint(160, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(160, 100));
    EXPECT_FALSE(manager.isPlaying());

    // The bar sits at the stage's trailing edge, 16 points in.
    const QRect bar = grid.floatingToolbar()->geometry();
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the extra 1. In a parent 800 wide, a bar 40 wide at x = 744 has right() = 783, and 800 - 783
    // - 1 = 16.
    EXPECT_EQ(grid.floatingToolbar()->parentWidget()->width() - bar.right() - 1, 16);
}

TEST_F(GridFixture, TheAnnotationWindowShowsTheAnglesPictureWhileTheGridKeepsItsOwn) {
    open(1);
    auto view = screen();
    auto& grid = view->grid();
    ASSERT_TRUE(playersLoaded(1));
    VideoPanel* cell = grid.panel(0);
    // The grid needs a picture of its own first, so that the later check can show the annotation
    // window did not take it away.
    ASSERT_TRUE(waitVideo([&] { return !cell->view()->picture().image().isNull(); }));
    grid.openAnnotationWindow();
    AnnotationWindowContent* content = AnnotationWindowController::shared().content();
    ASSERT_NE(content, nullptr);
    PlayerPicture& picture = content->picture()->picture();
    EXPECT_TRUE(picture.isMirroring()); // the grid keeps drawing the player
    EXPECT_FALSE(picture.hasNoPicture());
    ASSERT_TRUE(waitVideo([&] { return !picture.image().isNull(); }));
    EXPECT_FALSE(cell->view()->picture().image().isNull());
    // The window's holds and the grid's run over the same player: both are driven while shown.
    EXPECT_TRUE(content->holdRuntime().isTicking());
    // QPointer turns null when the window is deleted. Deletion may be left to the event loop, so
    // the test waits for that and never touches a window that has gone.
    const QPointer<QWidget> closing(content->window());
    AnnotationWindowController::shared().closeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 10'000)) << "the closed window goes";
    EXPECT_TRUE(grid.holdRuntime().isTicking()) << "the grid's holds drive its playback while it shows";
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Each other cell shows its own angle's drawings, display-only, laid over its own picture; while
// drawing, only the active angle's surface is there.
TEST_F(GridFixture, EveryOtherCellShowsItsOwnAnglesDrawings) {
    open(2);
    auto view = screen();
    auto& grid = view->grid();
    ASSERT_TRUE(playersLoaded(2));
    QApplication::processEvents();
    // The active angle has no cell canvas; its drawings are on the grid's main one. Callers of
    // cellCanvas must therefore expect null.
    EXPECT_FALSE(grid.cellCanvas(0)) << "the active angle has the grid's canvas";
    AnnotationCanvas* other = grid.cellCanvas(1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->surface().angleId, "angle_1");
    EXPECT_EQ(other->surface().gameId, gameId);
    EXPECT_FALSE(other->isInteractive());
    VideoPanel* cell = grid.panel(1);
    // The canvas sits in a container of its own, and it is the container that has to cover the
    // cell exactly; otherwise the drawings would be shifted against the picture.
    EXPECT_EQ(other->parentWidget()->geometry(), cell->geometry());
    QWidget* host = cell->parentWidget();
    QWidget* under = host->childAt(cell->geometry().center());
    EXPECT_TRUE(under == cell || cell->isAncestorOf(under)) << "the drawings let the cell take its clicks";

    view->annotationTools()->toolPill(0)->click(); // drawing mode: the active angle alone
    ASSERT_TRUE(waitVideo([&] { return grid.canvas()->isInteractive(); }));
    // Entering drawing mode removes the other cells' canvases, so the pointer checked above must
    // not be used after the wait.
    EXPECT_FALSE(grid.cellCanvas(1));
}

} // namespace
} // namespace vantorel
