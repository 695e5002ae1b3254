// A theme change builds a window's screens again from their states: the video on them plays on,
// is drawn at once by the new screens, and nothing the user set up is lost.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "database/DatabaseManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "keys/Keymap.h"
#include "keys/RoutedKey.h"
#include "platform/media/MediaPlayer.h"
#include "project/ProjectManager.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/clipplayer/ClipPlayerPopup.h"
#include "screens/playback/PlaybackController.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/playback/PlaybackView.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoPlayerView.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "app/screens/video/VideoTestSupport.h"
#include "app/ui/ThemeTestSupport.h"
#include "ui/Alerts.h"
#include "ui/ThemeInputs.h"
#include "ui/ThemeManager.h"
#include "window/ProjectContext.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

using test::setTheme;

// The picture of `player` a screen shows, if any.
VideoPlayerView* pictureOf(QWidget* screen, const MediaPlayer* player) {
    // Either may be missing: a screen that is not built yet, or a session without a player.
    // Callers treat both like a screen that does not show the video.
    if (!screen || !player) return nullptr;
    // findChildren() searches the whole widget tree below the screen, so the picture may sit at
    // any depth; the first match is returned.
    for (auto* view : screen->findChildren<VideoPlayerView*>())
        if (view->player() == player) return view;
    return nullptr;
}

// An analysis whose game has a 20 s video and three moments, open in a real window on that game.
struct ThemeRebuild : testing::Test {
    // Project bundles created on disk, which TearDown deletes.
    std::vector<fs::path> made;
    // Optional so that TearDown can destroy the windows at a chosen moment, before their files go.
    std::optional<WindowManager> windows;
    // Points to a window that belongs to windows, so it must not be used after windows.reset().
    ProjectWindow* window = nullptr;
    std::vector<Moment> moments;
    QString previousTheme;
    // Read when the fixture is constructed, which is before SetUp puts its own handler in place.
    std::function<int(const Alert&)> previousAlerts = Alerts::present;

    void SetUp() override {
        // Otherwise closing a test's last window would make Qt ask the whole application to quit,
        // with more tests to come.
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        // Answers an alert with 0 at once, as nobody is there to press a button.
        Alerts::present = [](const Alert&) { return 0; };
        previousTheme = SettingsManager::shared().themeMode();
        // Starting from Dark makes the first switch to Light a real change, whatever theme was set
        // before.
        setTheme("Dark");
        // A name of its own: the bundle of the test before may still be on its way out.
        const std::string name = std::string("Theme Switch ") + testing::UnitTest::GetInstance()->current_test_info()->name();
        auto bundle = ProjectManager::shared().createProject(name, "Basketball", std::nullopt);
        ASSERT_TRUE(bundle);
        made.push_back(bundle->bundlePath);
        const fs::path video = test::videoClip("theme-rebuild-20s.mp4", 20);
        fs::create_directories(bundle->videosPath);
        fs::copy_file(video, bundle->videosPath / "game.mp4", fs::copy_options::overwrite_existing);

        windows.emplace();
        window = &windows->openProjectWindow(bundle->projectId);
        // The window reaches its first screen through the event loop; the database is used once
        // that screen is active.
        ASSERT_TRUE(test::waitVideo([&] { return content().activeScreen() == AppScreen::velView; }));
        DatabaseManager& db = content().context().database();
        const auto game = db.createGame(bundle->projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
        // The path is relative to the bundle and names the file copied above; 20000 matches the 20
        // s clip in milliseconds.
        ASSERT_TRUE(db.saveVideo(game, "videos/game.mp4", "baseline", 20000, 25, 320, 180, "h264", std::nullopt,
                                 std::nullopt));
        // Each moment lasts five seconds: early runs from 1 to 6 s, middle from 8 to 13 s and late
        // from 14 to 19 s. They do not overlap and end before the video does, so a playback
        // position tells which clip is playing.
        for (const auto& [id, startMs] : {std::pair{"early", 1000}, std::pair{"middle", 8000}, std::pair{"late", 14000}})
            ASSERT_TRUE(db.createTag(id, game, "Offense", startMs, startMs + 5000, std::nullopt, std::nullopt));
        // The game is read back from the database, so the selected copy is taken after the video
        // and the moments were stored.
        content().navigationState().selectGame(db.getGame(game).value());
        window->show();
    }
    void TearDown() override {
        // The order matters. Windows go first, then the objects they left to deleteLater(), then
        // the theme is restored with no window of this test left to rebuild, and the bundle
        // directories are deleted last.
        windows.reset();
        // Deferred deletions are normally carried out when control returns to an event loop; this
        // forces them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setTheme(previousTheme);
        Alerts::present = previousAlerts;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not keep the others or the registry from being cleared.
        std::error_code ignored;
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
        QApplication::setQuitOnLastWindowClosed(true);
    }
    ContentView& content() const { return window->content(); }

    // Null while the screen is not built. A theme switch replaces the widget, so it is looked up
    // on each call and the pointer is not kept across setTheme().
    PlaybackView* playbackScreen() const { return qobject_cast<PlaybackView*>(content().builtView(AppScreen::playback)); }
    const Moment& moment(const std::string& id) const {
        // The result of find is dereferenced as it is: callers first wait until the session holds
        // the three moments and then pass one of the ids from SetUp.
        return *std::ranges::find(playbackScreen()->controller().session().allMoments.get(), id, &Moment::id);
    }
};

// The three cases run in one window and one session, with the theme going to Light, Dark and Light
// again, so a case also starts on a screen that an earlier switch has built.
TEST_F(ThemeRebuild, ThePlaybackScreensVideoPlaysOnThroughASwitchAndKeepsWhatTheUserSetUp) {
    struct Case {
        const char* name;
        bool playing;     // the clip plays when the theme changes
        bool loadRunning; // a second clip is being loaded when the theme changes
    };
    const Case cases[] = {{"playing", true, false}, {"paused", false, false}, {"loading", true, true}};
    content().navigationState().navigate(AppScreen::playback);
    // The moments arrive after navigation, and moment() needs them in place.
    ASSERT_TRUE(test::waitVideo([&] { return playbackScreen() && playbackScreen()->controller().session().allMoments->size() == 3; }));
    bool light = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackController& controller = playbackScreen()->controller();
        PlaybackSession& session = controller.session();
        // Selecting early again brings each case back to the same clip, wherever the case before
        // left the playback.
        controller.selectMoment(moment("early"), true);
        // The clip starts at 1.0 s, so a position past 1.5 s shows that it was reached and that
        // time is advancing. The picture must also hold a frame already, or the check for one
        // right after the switch would prove nothing.
        ASSERT_TRUE(test::waitVideo([&] {
            return session.isPlaying && session.player && !controller.isLoading() && session.player->currentTime() > 1.5 &&
                   pictureOf(playbackScreen(), session.player) &&
                   !pictureOf(playbackScreen(), session.player)->picture().image().isNull();
        }));
        if (!c.playing) {
            // Playback was just seen running, so this toggle pauses it.
            controller.togglePlayback();
            ASSERT_TRUE(test::waitVideo([&] { return session.player->isPaused(); }));
        }
        // Two values a user could have set. They live in the session and are read back once the
        // screen has been replaced.
        session.searchText = "Off";
        session.rightSidebarWidth = 377;
        if (c.loadRunning) {
            // No events are waited for between here and setTheme(), so the load is still under way
            // when the theme changes.
            controller.selectMoment(moment("middle"), true);
            ASSERT_TRUE(controller.isLoading());
        }
        // QPointers turn null when their object is deleted. That tells the two outcomes apart: the
        // player has to survive the switch, the old screen has to be gone.
        const QPointer<MediaPlayer> player = session.player;
        const double before = player->currentTime();
        const QPointer<QWidget> oldScreen = playbackScreen();

        light = !light;
        setTheme(light ? "Light" : "Dark");

        // Checked without processing events first, so the old screen must have been deleted by the
        // time setTheme() returns.
        ASSERT_TRUE(oldScreen.isNull()) << "the screen is built again in the new colours";
        ASSERT_NE(playbackScreen(), nullptr);
        // The references to controller and session taken before the switch stay usable because the
        // new screen holds the same controller.
        EXPECT_EQ(&playbackScreen()->controller(), &controller) << "the new screen goes on with the same playback";
        ASSERT_TRUE(player);
        EXPECT_EQ(session.player, player);
        VideoPlayerView* picture = pictureOf(playbackScreen(), player);
        ASSERT_NE(picture, nullptr);
        // Nothing has waited since the switch, so the new picture must have received its frame
        // while it was being built.
        EXPECT_FALSE(picture->picture().image().isNull()) << "a frame is shown at once, never a blank";
        EXPECT_EQ(session.searchText.get(), "Off");
        EXPECT_EQ(session.rightSidebarWidth.get(), 377);
        // While a load runs, the selection is already on middle although the session still holds
        // the player from before.
        const std::string expected = c.loadRunning ? "middle" : "early";
        ASSERT_TRUE(controller.selection().selectedMoment.get());
        EXPECT_EQ(controller.selection().selectedMoment.get()->id, expected);
        if (c.loadRunning) {
            // middle starts at 8.0 s, so 8.3 s means its clip was reached and has played on for
            // 0.3 s.
            EXPECT_TRUE(test::waitVideo([&] {
                return !controller.isLoading() && session.isPlaying && session.player &&
                       session.player->currentTime() > 8.3 && !session.player->isPaused();
            })) << "the clip load under way lands and plays its moment";
        } else if (c.playing) {
            EXPECT_TRUE(session.isPlaying);
            EXPECT_TRUE(test::waitVideo([&] { return player->currentTime() > before + 0.4 && !player->isPaused(); }))
                << "plays on from " << before << ", now at " << player->currentTime();
        } else {
            QTest::qWait(300); // nothing starts it meanwhile
            EXPECT_TRUE(player->isPaused());
            EXPECT_FALSE(session.isPlaying);
            // The position was past 1.5 s when the switch came, so a restart from the clip's
            // beginning at 1.0 s would be off by at least 0.5 s and fail.
            EXPECT_NEAR(player->currentTime(), before, 0.05) << "stays where it was";
        }
        // The picture keeps drawing the playing video.
        if (c.playing) {
            // A frame kept from now is compared with later ones. The picture is looked up anew on
            // each try, and a different image means that the new widget goes on receiving frames,
            // not just the first.
            const QImage shown = pictureOf(playbackScreen(), session.player)->picture().image();
            EXPECT_TRUE(test::waitVideo([&] {
                VideoPlayerView* now = pictureOf(playbackScreen(), session.player);
                return now && now->picture().image() != shown;
            }));
        }
        // The session carries over to the next case, so the search text is cleared to make that
        // case set it afresh.
        session.searchText = "";
    }
}

} // namespace

// The screens that draw the window's game players on the CPU: whichever is shown, a switch leaves
// the game playing and the screen built in the new colours draws it at once. (The tagging screen
// draws through OpenGL, which the offscreen platform lacks.)
TEST_F(ThemeRebuild, TheGameVideoOfEveryScreenPlaysOnAndIsDrawnAtOnce) {
    // Belongs to the window's context and not to a screen, so this one reference serves for all
    // three screens and their switches.
    SyncedVideoPlayerManager& players = content().context().playerManager();
    // The playlist screen plays the clip of a playlist's row; the others the game.
    const auto playReel = [&] {
        // Builds a playlist with one clip and plays its row. It runs after navigation, since it
        // needs the playlist screen to exist.
        auto* view = qobject_cast<PlaylistView*>(content().builtView(AppScreen::playlist));
        ASSERT_NE(view, nullptr);
        PlaylistManager& manager = view->manager();
        view->playlistLibrary().createPlaylist("Reel", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
        // Creating the playlist also makes it the current one, which is where its id is taken
        // from.
        const std::string reel = manager.currentPlaylist.get()->id;
        DatabaseManager& db = content().context().database();
        // Runs from 2 to 12 s: ten seconds leave room for the waits before and after the switch.
        const Moment clip = db.createTag("reel", *content().navigationState().currentGameId(), "Offense", 2000, 12000,
                                         std::nullopt, std::nullopt).value();
        const std::string projectId = *content().navigationState().currentProjectId();
        manager.addMomentEntries({clip}, reel, projectId, false);
        // The playlists are loaded again after the entry was added, and the one with the new id is
        // selected.
        for (const Playlist& playlist : manager.loadPlaylists(projectId))
            if (playlist.id == reel) view->selectPlaylist(playlist);
        view->showRow(0, true);
    };
    // Pairs each screen with the way its video is started.
    const std::pair<AppScreen, std::function<void()>> screens[] = {
        {AppScreen::velView, [&] { players.play(); }},
        {AppScreen::annotation, [&] { players.play(); }},
        {AppScreen::playlist, playReel},
    };
    bool light = false;
    for (const auto& [screen, start] : screens) {
        SCOPED_TRACE(toString(screen));
        content().navigationState().navigate(screen);
        // Counts visible pictures that have both a player and a frame. It finds the screen by its
        // kind each time, so the same lambda works on the old widget and on the one that replaces
        // it.
        const auto shownFrames = [&] {
            int drawn = 0;
            if (QWidget* view = content().builtView(screen))
                for (auto* picture : view->findChildren<VideoPlayerView*>())
                    if (picture->isVisible() && picture->player() && !picture->picture().image().isNull()) ++drawn;
            return drawn;
        };
        // Starting makes sense once the game is loaded and its length known, which happens in the
        // event loop after navigation.
        ASSERT_TRUE(test::waitVideo([&] { return !players.isSettingUp() && players.loadedGameId() && players.duration() > 0; }));
        start();
        ASSERT_TRUE(test::waitVideo([&] { return players.isPlaying() && players.currentTime() > 0.5 && shownFrames() > 0; }));
        const int framesBefore = shownFrames();
        // The players are merely paused between screens, so the position may be past 0.5 s from
        // the screen before. Measuring a further 0.3 s from here proves that this screen's start
        // really set them going.
        const double started = players.currentTime();
        ASSERT_TRUE(test::waitVideo([&] { return players.currentTime() > started + 0.3; })) << "plays before the switch";
        const double before = players.currentTime();
        const QPointer<QWidget> oldScreen = content().builtView(screen);

        light = !light;
        setTheme(light ? "Light" : "Dark");

        ASSERT_TRUE(oldScreen.isNull()) << "the screen is built again in the new colours";
        // Compared before any events are processed: a picture that got its frame later would make
        // this count too low.
        EXPECT_EQ(shownFrames(), framesBefore) << "every picture shows a frame at once";
        EXPECT_TRUE(players.isPlaying());
        EXPECT_TRUE(test::waitVideo([&] { return players.currentTime() > before + 0.4; }))
            << "plays on from " << before << ", now at " << players.currentTime();
        // Pausing leaves it to the next screen's own start to set the video going again.
        players.pause();
    }
}

// The clip player is a window of its own: a switch restyles it where it stands, whole, and its
// clip plays on.
TEST_F(ThemeRebuild, TheClipPlayerTakesTheNewColoursAtOnceAndItsClipPlaysOn) {
    // Shared by the whole process, so the clip player has to be closed at the end of the test or
    // it would stay open for the next one.
    ClipPlayerManager& clips = ClipPlayerManager::shared();
    clips.openClipsForMoments({"early", "middle"}, "early", content().navigationState());
    ASSERT_NE(clips.currentPopup(), nullptr);
    ClipPlayerFootage& footage = *clips.currentFootage();
    // early starts at 1.0 s, so 1.3 s shows it playing. It ends at 6 s, which leaves time for both
    // rounds below on the same clip.
    ASSERT_TRUE(test::waitVideo([&] {
        return footage.shown() && footage.shown()->player && clips.currentPopup()->player() &&
               footage.shown()->player->currentTime() > 1.3 && !footage.shown()->player->isPaused();
    }));
    // Unlike a screen in the main window, none of these three may be replaced. The QPointers would
    // turn null if a switch deleted their object.
    const QPointer<QWidget> clipWindow = clips.currentWindow();
    const QPointer<MediaPlayer> player = footage.shown()->player;
    const QPointer<ClipPlayerPopup> popup = clips.currentPopup();
    bool light = false;
    // Two rounds cover both directions: Dark to Light, then Light back to Dark.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ThemeColors before = ThemeColors::current();
        // Searches for the current theme's colours as if the other theme had taken over: silver
        // while dark is set, dark otherwise. An empty result here would mean that the search finds
        // nothing even when it should.
        EXPECT_TRUE(test::oldThemeParts(clipWindow, ThemeColors::current(), ThemeColors::current() == ThemeColors::dark()
                                                                                 ? ThemeColors::silver() : ThemeColors::dark())
                        .size() > 0) << "the window names its theme's colours, so the check below bites";
        const double then = player->currentTime();
        light = !light;
        setTheme(light ? "Light" : "Dark");
        const ThemeColors now = ThemeColors::current();
        ASSERT_NE(before, now);
        // Joined into one string so that a failure prints the parts that kept the old colours.
        EXPECT_EQ(test::oldThemeParts(clipWindow, before, now).join("\n").toStdString(), "") << "nothing stays in the old theme";
        EXPECT_EQ(popup->palette().color(QPalette::Window), now.primaryBackground);
        EXPECT_EQ(clips.currentPopup(), popup.data()) << "restyled where it stands";
        ASSERT_TRUE(player);
        EXPECT_EQ(footage.shown()->player, player);
        EXPECT_TRUE(test::waitVideo([&] { return player->currentTime() > then + 0.4 && !player->isPaused(); }))
            << "plays on from " << then << ", now at " << player->currentTime();
    }
    clips.closeClipPlayer();
}

// Presenting on the audience display outlives the playback screen built again in a switch: the
// audience keeps the clip, and the presenter's controls reach the new screen's playback.
TEST_F(ThemeRebuild, APresentationRunsOnThroughASwitch) {
    content().navigationState().navigate(AppScreen::playback);
    ASSERT_TRUE(test::waitVideo([&] { return playbackScreen() && playbackScreen()->controller().session().allMoments->size() == 3; }));
    // Kept across the switch; the check after it confirms that the new screen uses this same
    // controller.
    PlaybackController& controller = playbackScreen()->controller();
    PlaybackSession& session = controller.session();
    controller.selectMoment(moment("early"), true);
    ASSERT_TRUE(test::waitVideo([&] { return session.isPlaying && session.player && !controller.isLoading(); }));
    ExternalDisplayController& display = ExternalDisplayController::shared();
    playbackScreen()->presentButton()->click();
    // The presentation is registered under the session's owner id and not under the widget, so it
    // can still be recognised once the widget is replaced.
    ASSERT_TRUE(display.isPresenting(session.owner));
    // The label gives the place in the list: early is the first of three moments.
    ASSERT_TRUE(test::waitVideo([&] { return display.clipLabel() == QStringLiteral("1/3"); }));

    setTheme("Light");

    EXPECT_TRUE(display.isPresenting(session.owner)) << "the audience keeps watching";
    EXPECT_TRUE(playbackScreen()->isPresenting());
    ASSERT_EQ(&playbackScreen()->controller(), &controller);
    // The audience display and the session must still share one player, or the two would show
    // different playbacks.
    EXPECT_EQ(display.currentMediaPlayer(), session.player.data());
    // Tab is handed to the display as if pressed there, with a default keymap. The command then
    // has to travel from the display to the controller.
    RoutedKey tab;
    tab.chord = KeyChord::named(NamedKey::tab);
    tab.keymap = Keymap();
    ASSERT_TRUE(display.handleKey(tab));
    EXPECT_TRUE(test::waitVideo([&] {
        return controller.selection().selectedMoment.get() && controller.selection().selectedMoment.get()->id == "middle";
    })) << "the presenter's next reaches the playback";
    EXPECT_TRUE(test::waitVideo([&] { return display.clipLabel() == QStringLiteral("2/3"); }))
        << "the audience follows the new screen's selection";

    // The same button that started the presentation must now end it from the rebuilt screen. The
    // display is shared by the process, so this also frees it for other tests.
    playbackScreen()->presentButton()->click();
    EXPECT_FALSE(display.isPresenting(session.owner)) << "the new screen ends it as the old one would";
}

// A presented playlist outlives its screen built again in a switch: the new screen takes the
// presentation over, the audience gets the video item again, and one Stop ends it all.
TEST_F(ThemeRebuild, APresentedPlaylistRunsOnThroughASwitchAndStopsInOnePress) {
    content().navigationState().navigate(AppScreen::playlist);
    // A QPointer, as the switch deletes this view and a plain pointer would dangle.
    QPointer<PlaylistView> before = qobject_cast<PlaylistView*>(content().builtView(AppScreen::playlist));
    ASSERT_TRUE(before);
    // Used again after the switch, so it has to outlive the view it was taken from.
    PlaylistManager& manager = before->manager();
    before->playlistLibrary().createPlaylist("Reel", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    const std::string reel = manager.currentPlaylist.get()->id;
    // This video is added by its own path outside the bundle, and its 30 s keep it from ending
    // during the test.
    ASSERT_TRUE(manager.addVideo("Film", std::nullopt, test::videoClip("theme-rebuild-film.mp4", 30).string(), 30));
    const std::string projectId = *content().navigationState().currentProjectId();
    // Loaded again after the video was added, so the playlist selected for presenting is a fresh
    // copy.
    for (const Playlist& playlist : manager.loadPlaylists(projectId))
        if (playlist.id == reel) before->selectPlaylist(playlist);
    ExternalDisplayController& display = ExternalDisplayController::shared();
    // Copied by value, because the view it comes from is gone by the time it is compared again.
    const QUuid owner = before->session().owner;
    before->presentation().togglePresentation();
    ASSERT_TRUE(display.isPresenting(owner));
    // The player is created after the presentation starts, so the wait runs until the display
    // shows the very player that the view holds.
    ASSERT_TRUE(test::waitVideo([&] {
        return before && before->importedVideo().currentPlayer() &&
               display.currentMediaPlayer() == before->importedVideo().currentPlayer();
    }));

    setTheme("Light");

    QPointer<PlaylistView> after = qobject_cast<PlaylistView*>(content().builtView(AppScreen::playlist));
    ASSERT_TRUE(after);
    ASSERT_NE(after.data(), before.data()) << "the screen was built again";
    EXPECT_TRUE(display.isPresenting(owner)) << "the audience keeps its presentation";
    // Compared with the new view's player rather than the old one, since what counts is that the
    // screen and the audience share the same one again.
    ASSERT_TRUE(test::waitVideo([&] {
        return after && after->importedVideo().currentPlayer() &&
               display.currentMediaPlayer() == after->importedVideo().currentPlayer();
    })) << "the video item is on the audience display again";
    EXPECT_TRUE(manager.presentationMode->isEnabled);

    // A single toggle has to clear both states, the shared display and the manager's flag. Either
    // one left on would call for a second press.
    after->presentation().togglePresentation();
    EXPECT_FALSE(display.isActive());
    EXPECT_FALSE(manager.presentationMode->isEnabled) << "one press ends the presentation";
}
