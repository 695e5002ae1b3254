// A playlist presented from a real analysis window goes on while the presenter visits another
// screen: the audience keeps watching, the presenter finds the picture again on return, and one
// press of Stop Presenting ends it all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <filesystem>

#include "../screens/video/VideoTestSupport.h"
#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "database/DatabaseManager.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "platform/media/MediaPlayer.h"
#include "project/ProjectManager.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistPresentation.h"
#include "screens/playlists/PlaylistStage.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/video/VideoPlayerView.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "state/PlaylistSession.h"
#include "testing/RenderedFrame.h"
#include "testing/TopLevelWindows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// TearDown undoes the process-wide state that a window test changes: a presentation on the shared
// display controller, open windows, bundle folders on disk and the project registry.
struct PresentedPlaylistWindow : testing::Test {
    // Bundle folders to delete after the test. A path is added as soon as its project exists, so a
    // failed ASSERT later on still leaves it listed for TearDown.
    std::vector<fs::path> made;

    void SetUp() override {
        // Qt would otherwise ask the application to quit when the last window closes, and the wait
        // loops that follow need a running application.
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
    }
    void TearDown() override {
        // The order matters: the presentation ends while its windows still exist, then the windows
        // go, and the empty synchronous job lets queued database work finish before the bundle
        // folders are removed beneath it.
        if (ExternalDisplayController::shared().isActive()) ExternalDisplayController::shared().stopPresenting();
        test::deleteTopLevelWindows();
        DatabaseManager::queue().sync([] {});
        QApplication::setQuitOnLastWindowClosed(true);
        // With an error code, remove_all reports a failure instead of throwing, so the registry is
        // cleared even when a folder can't be deleted.
        std::error_code ignored;
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }
};

// How much of a picture shows something other than black.
double litShare(const QImage& image) {
    // No picture counts as black, which lets callers poll before the first frame arrives and keeps
    // the division below away from a zero size.
    if (image.isNull()) return 0;
    int lit = 0;
    // Every second pixel of every second row is read, a quarter of the picture, hence the factor 4
    // at the end. At 320x180 that is 160 * 90 = 14400 samples; all lit, 14400 * 4 / 57600 = 1.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) lit += qGray(image.pixel(x, y)) > 40;
    return lit * 4.0 / (image.width() * image.height());
}

// Runs as one continuous story, in which each stage relies on the last: the film is presented,
// left and found again, then the clip likewise, and finally the presentation is stopped.
TEST_F(PresentedPlaylistWindow, AVisitElsewhereKeepsTheAudiencesVideoAndOneStopEndsThePresentation) {
    auto bundle = ProjectManager::shared().createProject("Film Room", "Basketball", std::nullopt);
    ASSERT_TRUE(bundle);
    made.push_back(bundle->bundlePath);
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(bundle->projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::velView; }));
    ProjectContext& context = content.context();
    const std::string projectId = bundle->projectId;
    const std::string gameId =
        context.database().createGame(projectId, "Game", 0, Date::now(), GameVideoMode::angles).value();
    ASSERT_TRUE(context.database().saveVideo(gameId, test::videoClip("presented_window_game.mp4", 10).string(),
                                             "baseline", 10000, 25, 320, 180, "h264", std::nullopt, std::nullopt));
    // The clip runs from 2000 to 6000 ms, inside the game video's 10000 ms. The later wait for a
    // playing position above 2.2 depends on this start.
    const Moment moment =
        context.database().createTag("m1", gameId, "Offense", 2000, 6000, std::nullopt, std::nullopt).value();

    NavigationState& navigation = content.navigationState();
    navigation.navigate(AppScreen::playlist);
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::playlist; }));
    // A QPointer turns null if the window destroys the screen, and its address shows later whether
    // the return led to the same object or a rebuilt one.
    QPointer<PlaylistView> view = qobject_cast<PlaylistView*>(content.builtView(AppScreen::playlist));
    ASSERT_TRUE(view);
    view->playlistLibrary().createPlaylist("Reel", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    PlaylistManager& playlists = view->manager();
    const std::string reelId = playlists.currentPlaylist.get()->id;
    // The order of adding decides the rows: the moment becomes item 0 and the film item 1, and the
    // calls below address them by these indexes.
    playlists.addMomentEntries({moment}, reelId, projectId, false);
    ASSERT_TRUE(playlists.addVideo("Film", std::nullopt, test::videoClip("presented_window_long_film.mp4", 30).string(), 30));
    for (const Playlist& p : playlists.loadPlaylists(projectId))
        if (p.id == reelId) view->selectPlaylist(p);
    ASSERT_EQ(playlists.orderedItems().size(), 2u);

    // The video item presented and playing.
    ExternalDisplayController& display = ExternalDisplayController::shared();
    view->showRow(1, false);
    // The film's player appears some time after its row is shown, so presenting waits until there
    // is one.
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    view->presentation().togglePresentation();
    ASSERT_TRUE(display.isPresenting(view->session().owner));
    const QString status = view->stage().presentationBanner()->statusText();
    // The expected banner depends on the machine running the test: with a second screen it names
    // that screen by its model, or by its name when the model is empty; with one screen the text
    // is fixed.
    if (QGuiApplication::screens().size() > 1) {
        EXPECT_TRUE(display.isProjectingToAudience());
        EXPECT_NE(display.videoWindow()->screen(), window.screen()) << "the audience has the other screen";
        const QScreen& audience = *display.targetScreen();
        EXPECT_EQ(status, QStringLiteral("Presenting to ") + (audience.model().isEmpty() ? audience.name() : audience.model()));
    } else {
        EXPECT_EQ(status, QStringLiteral("Presenting (single display)"));
    }
    // Both sides are read afresh on each poll, as the player may be missing at first. Only once
    // the presenter and the audience share one player is it pinned as the film.
    ASSERT_TRUE(test::waitVideo([&] {
        MediaPlayer* shown = view->importedVideo().currentPlayer();
        return shown && display.currentMediaPlayer() == shown;
    }));
    // Held weakly, so the test can tell that leaving the screen did not delete the player, and
    // checks this before using it again.
    QPointer<MediaPlayer> film = view->importedVideo().currentPlayer();
    film->play();
    // Gives a null image while the display has no video view; litShare turns that into 0 and the
    // wait goes on.
    const auto audience = [&] { return display.videoView() ? display.videoView()->picture().image() : QImage(); };
    ASSERT_TRUE(test::waitVideo([&] { return litShare(audience()) > 0.2; }));

    // Elsewhere, the audience's video plays on.
    navigation.navigate(AppScreen::velView);
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::velView; }));
    ASSERT_TRUE(film) << "the video the audience watches outlives the visit";
    EXPECT_EQ(display.currentMediaPlayer(), film.data());
    // Compared at one small size: the audience's view may be laid out afresh meanwhile.
    const auto small = [](const QImage& image) { return image.scaled(80, 45).convertToFormat(QImage::Format_RGB32); };
    // The reference is taken after the other screen has become active, so a difference from it can
    // only come from playback during the visit. More than 100 of the 80 * 45 = 3600 pixels must
    // change.
    const QImage leftAt = small(audience());
    ASSERT_TRUE(test::waitVideo([&] { return test::pixelsDifferingBy(small(audience()), leftAt, 40) > 100; }))
        << "the audience's picture stands still";
    EXPECT_FALSE(film->isMuted());
    // Paused before the return, so the presenter's picture has to show up without playback
    // supplying new frames.
    film->pause();

    // Back again: the same presentation, and the presenter sees the paused video's picture.
    navigation.navigate(AppScreen::playlist);
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::playlist; }));
    // The same screen object must come back; a rebuilt one would have lost the session that the
    // following checks look at.
    ASSERT_EQ(content.builtView(AppScreen::playlist), view.data());
    EXPECT_TRUE(playlists.presentationMode->isEnabled);
    EXPECT_EQ(view->importedVideo().currentPlayer(), film.data());
    EXPECT_EQ(display.currentMediaPlayer(), film.data()) << "the audience still watches the video";
    auto* presenterPicture = view->findChild<VideoPlayerView*>(QStringLiteral("playlistCustomVideoPicture"));
    ASSERT_NE(presenterPicture, nullptr);
    EXPECT_TRUE(presenterPicture->isVisible());
    EXPECT_EQ(presenterPicture->player(), film.data());
    // Polled, unlike the visibility check, because the widget can be visible before its picture
    // has been drawn.
    ASSERT_TRUE(test::waitVideo([&] { return litShare(presenterPicture->picture().image()) > 0.2; }))
        << "the presenter's picture of the paused video is black";

    // The clip, paused, after a visit elsewhere: the presenter sees its picture, the audience its angle.
    view->presentation().jumpToPresentedItem(0);
    SyncedVideoPlayerManager& players = context.playerManager();
    // Looks the player up on each call, since loading the game can change it. A negative active
    // index is raised to 0, and a missing or different kind of player gives null.
    const auto gameAngle = [&]() -> MediaPlayer* {
        auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(std::max(0, players.activePlayerIndex())));
        return angle ? &angle->media() : nullptr;
    };
    // The explicit test of gameAngle() keeps two null pointers from counting as a match. A time
    // above 2.2 means the clip has moved 0.2 s past its start at 2000 ms, so there is a picture to
    // pause on.
    ASSERT_TRUE(test::waitVideo([&] {
        return players.loadedGameId() == gameId && gameAngle() && display.currentMediaPlayer() == gameAngle() &&
               players.currentTime() > 2.2;
    }));
    players.pause();
    navigation.navigate(AppScreen::velView);
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::velView; }));
    navigation.navigate(AppScreen::playlist);
    ASSERT_TRUE(test::waitVideo([&] { return content.activeScreen() == AppScreen::playlist; }));
    EXPECT_EQ(playlists.presentationMode->currentClipIndex, 0);
    EXPECT_EQ(display.currentMediaPlayer(), gameAngle());
    auto* clipPicture = view->findChild<VideoPlayerView*>(QStringLiteral("playlistClipPicture"));
    ASSERT_NE(clipPicture, nullptr);
    // Visibility is part of the wait here, so the clip's picture may appear and be drawn in its
    // own time after the return.
    ASSERT_TRUE(test::waitVideo([&] { return clipPicture->isVisible() && litShare(clipPicture->picture().image()) > 0.2; }))
        << "the presenter's picture of the paused clip is black";

    // One press of Stop Presenting: the audience window goes and the screen leaves the mode.
    QPointer<QWidget> audienceWindow = display.videoWindow();
    // The same toggle that started the presentation ends it. The mode, controller and banner are
    // checked at once, without waiting; only the window's deletion may come later.
    view->presentation().togglePresentation();
    EXPECT_FALSE(display.isActive());
    EXPECT_FALSE(playlists.presentationMode->isEnabled);
    EXPECT_FALSE(view->stage().presentationBanner()->isVisible());
    ASSERT_TRUE(test::waitVideo([&] { return audienceWindow.isNull(); }));
}

} // namespace
} // namespace vantorel
