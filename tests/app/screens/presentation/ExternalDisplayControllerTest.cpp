/*
 * Exercises the shared ExternalDisplayController through its public calls: presentations are
 * started, updated, switched and ended, and the windows, frames, key results and callbacks that
 * follow are checked. The controller is one object for the whole process, so the base fixture
 * returns it to idle after each test, and AudienceDisplay::connectedScreens is swapped to simulate
 * missing screens. A session carries the owner id, which decides whose updates count, and optional
 * callbacks for keys and for the end of the presentation. The tests on PresentedPlayer add a real
 * loaded player and compare the frame numbers stamped into its clip. They need a running
 * QApplication and event loop, as several results arrive only after events are processed.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "log/Breadcrumbs.h"
#include "keys/WindowKeyRouter.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "testing/RenderedFrame.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

using PresentedKind = PresentationItemKind;

// The shared display, left idle and with the real screen list after every test.
struct AudienceDisplayTest : ::testing::Test {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    const QUuid owner = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // Copied when the fixture is built, before a test body can replace the function, so TearDown
    // has the real one to put back.
    std::function<QList<QScreen*>()> realScreens = AudienceDisplay::connectedScreens;

    // Runs after the test body's locals are gone but before the fixture's members are destroyed.
    // The player of a derived fixture therefore still exists when the presentation stops. An
    // onSessionEnded that captures a local by reference must have fired inside the body already,
    // or this stop would call it with dangling references.
    void TearDown() override {
        display.stopPresenting();
        AudienceDisplay::connectedScreens = realScreens;
        QCoreApplication::processEvents();
    }
    // Builds the smallest session the tests need. The label 2/7 is what counterText falls back to
    // when no position is set, and ended may stay empty.
    PresentationSession session(const QUuid& id, std::function<void()> ended = {}) {
        PresentationSession s;
        s.owner = id;
        s.clipInfo = QStringLiteral("2/7");
        s.onSessionEnded = std::move(ended);
        return s;
    }
    // Pairs the chord with a default-constructed Keymap, so the key tests depend on the default
    // bindings.
    static RoutedKey key(KeyChord chord) {
        RoutedKey k;
        k.chord = std::move(chord);
        k.keymap = Keymap();
        return k;
    }
};

// A player drawn by a view of the presenter's, on the frame-stamped clip.
struct PresentedPlayer : AudienceDisplayTest {
    MediaPlayer player{{MediaPlayer::VideoOutput::render, QStringLiteral("null")}};
    // Declared after player so that it is destroyed first; it holds a pointer to the player.
    std::unique_ptr<SoftwareVideoRenderer> presenterView = std::make_unique<SoftwareVideoRenderer>(&player);

    // Waits for both the load and a first drawn image, because frame numbers are read from pixels
    // and a loaded player may not have drawn yet. If the 15 seconds run out, the fatal assertion
    // keeps the test body from running.
    void SetUp() override {
        player.load(QString::fromStdString(test::TestMedia::standardClip().string()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.isLoaded() && !presenterView->image().isNull(); }, 15'000));
    }
    int presenterFrame() const { return test::frameIndexOf(presenterView->image()); }
    // Gives -1 when there is no video view, which matches no real frame index, so a missing view
    // fails a comparison instead of crashing.
    int audienceFrame() const {
        AudienceVideoView* view = display.videoView();
        return view ? test::frameIndexOf(view->picture().image()) : -1;
    }
};

// Covers handover between owners. Starting for a second owner ends the first session, and the
// state is recorded inside the first callback because it could not be told apart afterwards: by
// then the second session is showing.
TEST_F(AudienceDisplayTest, AnotherOwnerStartingEndsTheFirstBeforeItsOwnSessionShows) {
    struct Seen {
        bool active = true;
        std::optional<QUuid> owner;
        QString label;
    };
    std::optional<Seen> firstEnded;
    int secondEnded = 0;
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner, [&] {
                                firstEnded = Seen{display.isActive(), display.ownerId(), display.clipLabel()};
                            }));
    EXPECT_TRUE(display.isPresenting(owner));
    EXPECT_EQ(display.counterText(), QStringLiteral("2/7"));

    auto second = session(other, [&] { ++secondEnded; });
    // A label different from the first session's 2/7, so the later checks can tell whose label is
    // showing.
    second.clipInfo = QStringLiteral("1/1");
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), second);
    ASSERT_TRUE(firstEnded);
    EXPECT_FALSE(firstEnded->active);
    EXPECT_EQ(firstEnded->owner, std::nullopt);
    EXPECT_EQ(firstEnded->label, QString());
    EXPECT_EQ(display.ownerId(), other);
    EXPECT_FALSE(display.isPresenting(owner));

    // The first owner's updates no longer reach the audience.
    display.updateClipLabel(QStringLiteral("9/9"), owner);
    display.updateClipBounds(1, 2, owner);
    display.updatePosition(PresentationPosition{0, {PresentedKind::clip}}, owner);
    EXPECT_EQ(display.clipLabel(), QStringLiteral("1/1"));
    EXPECT_EQ(display.clipBoundsSeconds(), std::nullopt);
    EXPECT_EQ(display.position(), std::nullopt);

    // The first call ends the second session and the next one finds the display idle, so the end
    // callback is counted once, not twice.
    display.stopPresenting();
    display.stopPresenting();
    EXPECT_EQ(secondEnded, 1) << "a stop when idle ends nothing";
    EXPECT_FALSE(display.isActive());
    EXPECT_EQ(display.videoWindow(), nullptr);
    EXPECT_EQ(display.momentOverlayHostingView(), nullptr);
}

TEST_F(AudienceDisplayTest, UpdatesKeepOnlyWhatChangedAndBoundsNeedBothEnds) {
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner));
    // Attached after the start, so signals sent while starting are not counted.
    QSignalSpy changes(&display, &ExternalDisplayController::changed);

    display.updateClipBounds(12.5, 20.0, owner);
    EXPECT_EQ(display.clipBoundsSeconds(), std::pair(12.5, 20.0));
    // One end alone clears the range: the earlier 12.5 to 20.0 is dropped, not kept with a new
    // start of 10.
    display.updateClipBounds(10, std::nullopt, owner);
    EXPECT_EQ(display.clipBoundsSeconds(), std::nullopt);

    // The session already started with 2/7. The count of 0 also covers the two bounds updates
    // above, which changed the stored range without emitting changed.
    display.updateClipLabel(QStringLiteral("2/7"), owner);
    EXPECT_EQ(changes.count(), 0) << "the same label publishes nothing";
    display.updatePosition(PresentationPosition{2, {PresentedKind::clip, PresentedKind::slide, PresentedKind::video}}, owner);
    EXPECT_EQ(changes.count(), 1);
    display.updatePosition(PresentationPosition{2, {PresentedKind::clip, PresentedKind::slide, PresentedKind::video}}, owner);
    EXPECT_EQ(changes.count(), 1) << "an equal position publishes nothing";
    // The position's index counts from zero: index 2 of three items reads as 3/3. Clearing the
    // position brings back the clip label, 2/7.
    EXPECT_EQ(display.counterText(), QStringLiteral("3/3"));
    display.updatePosition(std::nullopt, owner);
    EXPECT_EQ(display.counterText(), QStringLiteral("2/7"));
}

TEST_F(AudienceDisplayTest, NoScreenStartsNothingAndSaysWhyInTheLog) {
    AudienceDisplay::connectedScreens = [] { return QList<QScreen*>(); };
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner));
    EXPECT_FALSE(display.isActive());
    EXPECT_FALSE(display.isPresenting(owner));
    EXPECT_EQ(display.videoWindow(), nullptr);
    EXPECT_THAT(Breadcrumbs::shared().snapshot(), testing::Contains(testing::HasSubstr("no screen is connected")));
    // Its keys go on to the window that asked.
    EXPECT_FALSE(display.handleKey(key(KeyChord::named(NamedKey::escape))));
}

TEST_F(AudienceDisplayTest, OneScreenIsCoveredWithControlsSizedByWhatTheyShow) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With a second screen connected the presentation would go there, and the geometry checks
    // below, which expect the presenter's own screen to be covered, would not apply.
    ASSERT_EQ(AudienceDisplay::audienceScreen(screen), nullptr) << "this test needs a single screen";
    SyncedVideoPlayerManager manager;
    struct Case {
        const char* what;
        std::optional<PresentationPosition> position;
        bool withManager;
        int height;
    };
    // The band grows with its contents: a lone item needs no more room than no position at all, a
    // second item adds 20 pixels, and a manager makes it 150 even with one item.
    const std::vector<Case> cases = {
        {"no position", std::nullopt, false, 80},
        {"one item", PresentationPosition{0, {PresentedKind::clip}}, false, 80},
        {"two items", PresentationPosition{1, {PresentedKind::clip, PresentedKind::slide}}, false, 100},
        {"multi-angle controls", PresentationPosition{0, {PresentedKind::clip}}, true, 150},
    };
    for (const Case& c : cases) {
        auto s = session(owner);
        s.position = c.position;
        // Each pass starts over the presentation of the pass before, under the same owner, without
        // a stop in between.
        display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), s, nullptr,
                                c.withManager ? &manager : nullptr);
        EXPECT_FALSE(display.isProjectingToAudience()) << c.what;
        EXPECT_EQ(display.targetScreen(), screen) << c.what;
        ASSERT_NE(display.videoWindow(), nullptr) << c.what;
        EXPECT_EQ(display.videoWindow()->geometry(), screen->geometry()) << c.what;
        EXPECT_TRUE(display.videoWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.what;
        ASSERT_NE(display.overlayWindow(), nullptr) << c.what;
        const QRect band = display.overlayWindow()->geometry();
        const QRect frame = screen->geometry();
        // The band is inset 40 pixels at each side and ends 20 above the screen's lower edge.
        // QRect::bottom() is one less than y plus height, hence the + 1. On a 1920 by 1080 screen
        // at the origin, height 80 gives y = 1079 + 1 - 20 - 80 = 980 and width 1840.
        EXPECT_EQ(band, QRect(frame.x() + 40, frame.bottom() + 1 - 20 - c.height, frame.width() - 80, c.height)) << c.what;
    }
    // The controls' close button ends the presentation.
    bool ended = false;
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner, [&] { ended = true; }));
    // Found by object name, so renaming the button breaks this lookup. click() runs its handlers
    // directly, which is why the result is checked without waiting.
    auto* close = display.overlayWindow()->findChild<QToolButton*>(QStringLiteral("audienceClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(display.isActive());
}

TEST_F(AudienceDisplayTest, TheControlsFadeAfterThreeStillSecondsAndReturnWhenThePointerMoves) {
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner));
    QWidget* overlay = display.overlayWindow();
    ASSERT_NE(overlay, nullptr);
    // The offset keeps this point apart from the real cursor position, so the first call counts as
    // a move and the still time starts from zero.
    const QPoint resting = QCursor::pos() + QPoint(7, 7);
    display.trackPointer(resting); // a move
    for (int tick = 1; tick <= 5; ++tick) display.trackPointer(resting);
    EXPECT_FALSE(overlay->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput)) << "2.5 s is not yet rest";
    // Each call with an unmoved point counts as half a second: the five above make 2.5 s and this
    // sixth makes 3 s. The window lets clicks through at once, while its opacity takes time to
    // reach 0 and has to be waited for.
    display.trackPointer(resting);
    EXPECT_TRUE(overlay->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->windowOpacity() == 0.0; }, 2000));
    // A move undoes both effects immediately, with no fade back in, so nothing is waited for here.
    display.trackPointer(QPoint(12, 12));
    EXPECT_EQ(overlay->windowOpacity(), 1.0);
    EXPECT_FALSE(overlay->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
}

TEST_F(AudienceDisplayTest, AnUnpluggedScreenEndsThePresentationAndAStillConnectedOneDoesNot) {
    bool ended = false;
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session(owner, [&] { ended = true; }));
    // The real screen list still holds the target screen, so this call must leave the presentation
    // running. Only the empty list set below makes the same call end it.
    display.handleScreenChange();
    EXPECT_TRUE(display.isActive());
    AudienceDisplay::connectedScreens = [] { return QList<QScreen*>(); };
    display.handleScreenChange();
    EXPECT_FALSE(display.isActive());
    EXPECT_TRUE(ended);
}

TEST_F(AudienceDisplayTest, ContentSwitchesInTheSameWindowAndAHostedViewGoesWithThePresentation) {
    QImage slide(64, 36, QImage::Format_RGB32);
    slide.fill(Qt::red);
    display.startPresenting(ProjectedContent::still(slide), session(owner));
    QWidget* window = display.videoWindow();
    AudienceVideoView* view = display.videoView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->image(), slide);

    // The widget is created without a parent and is handed over by show(), which places it under
    // the hosted view. QPointer turns null on deletion, so the test can watch its end without
    // touching freed memory.
    QPointer<QWidget> compare = new QWidget;
    display.show(ProjectedContent::hosted(compare));
    EXPECT_EQ(display.videoWindow(), window);
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(view->hostedView()->isVisibleTo(window));
    EXPECT_EQ(compare->parentWidget(), view->hostedView());
    // A view has no play and pause of its own: its keys stay with the screen.
    EXPECT_FALSE(display.handleKey(key(KeyChord::named(NamedKey::space))));
    display.show(ProjectedContent::still(slide));
    EXPECT_FALSE(view->hostedView()->isVisibleTo(window));
    // Waits because the deletion need not have happened by the time show() returns; the event loop
    // is given up to a second for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return compare.isNull(); }, 1000)) << "a replaced view is deleted";
}

TEST_F(PresentedPlayer, TheAudienceSeesThePresentersFramesAndTheSamePlayerIsNotShownAgain) {
    display.startPresenting(ProjectedContent::player(&player), session(owner));
    EXPECT_EQ(display.currentMediaPlayer(), &player);
    // Checked without waiting: the audience view must already hold the presenter's current frame
    // when startPresenting returns, even though the player is paused and draws nothing new.
    EXPECT_EQ(audienceFrame(), presenterFrame());
    player.stepFrames(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenterFrame() == 3; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return audienceFrame() == 3; }, 5000));

    // Showing the same player again changes nothing; a slide then the player again keeps the frame.
    QWidget* overlayControls = display.overlayWindow()->findChild<QWidget*>(QStringLiteral("audienceControls"));
    // The controls are compared by address, so an unchanged pointer shows that they were not
    // rebuilt.
    display.show(ProjectedContent::player(&player));
    EXPECT_EQ(display.overlayWindow()->findChild<QWidget*>(QStringLiteral("audienceControls")), overlayControls);
    display.show(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)));
    EXPECT_EQ(display.currentMediaPlayer(), nullptr);
    display.show(ProjectedContent::player(&player));
    EXPECT_EQ(audienceFrame(), 3);
}

// The laser takes the mouse exactly when it draws. Over a hosted view it is transparent to mouse
// events, so the hosted widget keeps receiving them.
TEST_F(PresentedPlayer, TheLaserDrawsOverASlideAsOverAPausedVideoAndLeavesAHostedViewItsPointer) {
    display.startPresenting(ProjectedContent::player(&player), session(owner));
    AudienceVideoView* view = display.videoView();
    ASSERT_TRUE(view && view->laser());
    LaserPointerOverlayView* laser = view->laser();
    struct Step {
        const char* what;
        ProjectedContent content;
        bool laserDraws;
    };
    QPointer<QWidget> compare = new QWidget;
    // The steps share one laser, so each also checks that the state left by the step before is
    // replaced. The player's paused state is read when this list is built, before the first show.
    for (const Step& step : {Step{"a hosted view keeps its pointer", ProjectedContent::hosted(compare), false},
                             Step{"a slide counts as paused", ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), true},
                             Step{"a paused player", ProjectedContent::player(&player), player.isPaused()}}) {
        SCOPED_TRACE(step.what);
        display.show(step.content);
        EXPECT_EQ(laser->isVideoPaused(), step.laserDraws);
        EXPECT_EQ(laser->testAttribute(Qt::WA_TransparentForMouseEvents), !step.laserDraws);
    }
}

TEST_F(PresentedPlayer, KeysDriveTheShownPlayerWhenTheSessionGivesNoTransport) {
    int next = 0, previous = 0;
    auto s = session(owner);
    s.onNext = [&] { ++next; };
    s.onPrevious = [&] { ++previous; };
    // With no presentation even Escape is declined, so the window that received it can use it.
    EXPECT_FALSE(display.handleKey(key(KeyChord::named(NamedKey::escape)))) << "nothing presents yet";
    display.startPresenting(ProjectedContent::player(&player), s);

    // These three keys together must give two calls of onNext and one of onPrevious; the reversed
    // one carries Shift and Option with Tab.
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::tab))));
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::tab, KeyModifiers::shift | KeyModifiers::option))));
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::down))));
    EXPECT_EQ(next, 2);
    EXPECT_EQ(previous, 1);

    // Paused, Right steps 0.025 s: one frame at 30 frames per second.
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::right))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenterFrame() == 1; }, 5000));
    EXPECT_TRUE(display.handleKey(key(KeyChord::character("M"))));
    EXPECT_TRUE(player.isMuted());
    EXPECT_FALSE(display.handleKey(key(KeyChord::character("Q")))) << "an unbound key goes on to the screen";
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::space))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPaused(); }, 5000));

    // Escape ends the presentation, first of all keys.
    EXPECT_TRUE(display.handleKey(key(KeyChord::named(NamedKey::escape))));
    EXPECT_FALSE(display.isActive());
    // Space left the player running, so it is paused again before the fixture is torn down.
    player.pause();
}

TEST_F(PresentedPlayer, TheSessionsTransportComesFirstAndASlideWithoutOneLeavesPlayPauseToTheScreen) {
    std::vector<double> seeks, steps;
    int toggles = 0;
    bool playing = true;
    auto s = session(owner);
    // Reads the local by reference, so changing playing between two keys changes how the next key
    // is treated.
    s.isPlaying = [&] { return playing; };
    s.seekBy = [&](double d) { seeks.push_back(d); };
    s.stepByTime = [&](double d) { steps.push_back(d); };
    s.onTogglePlayPause = [&] { ++toggles; };
    display.startPresenting(ProjectedContent::player(&player), s);
    display.handleKey(key(KeyChord::named(NamedKey::right)));
    display.handleKey(key(KeyChord::named(NamedKey::left, KeyModifiers::shift)));
    playing = false;
    display.handleKey(key(KeyChord::named(NamedKey::left)));
    display.handleKey(key(KeyChord::named(NamedKey::right, KeyModifiers::option)));
    display.handleKey(key(KeyChord::named(NamedKey::space)));
    // While playing, Right seeks by 1 and Shift+Left by -5. When paused, Option+Right still seeks,
    // by 0.033, whereas a plain Left goes to stepByTime with -0.025.
    EXPECT_EQ(seeks, (std::vector<double>{1, -5, 0.033}));
    EXPECT_EQ(steps, (std::vector<double>{-0.025}));
    EXPECT_EQ(toggles, 1);
    // Space reached the session's toggle and not the player, which would otherwise have started.
    EXPECT_TRUE(player.isPaused());

    auto slide = session(other);
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), slide);
    // This session has no callbacks and a still image has no player to fall back on, so both keys
    // are declined and stay with the screen.
    EXPECT_FALSE(display.handleKey(key(KeyChord::named(NamedKey::space))));
    EXPECT_FALSE(display.handleKey(key(KeyChord::character("M"))));
}

TEST_F(PresentedPlayer, ThePresentingWindowsRouterHandsKeysToThePresentationFirst) {
    WindowKeyRouter router;
    WindowKeyRouter bystander;
    // Declared after the routers, so it is destroyed before the router it is registered with.
    QWidget window;
    KeyDispatcher::registerWindow(&window, &router);
    window.show();
    window.activateWindow();
    // The window must be active before the presentation starts, since the test expects the
    // presentation to take up this window's router.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    display.startPresenting(ProjectedContent::player(&player), session(owner));
    EXPECT_EQ(display.presentingRouter(), &router);

    RoutedKey escape = key(KeyChord::named(NamedKey::escape));
    escape.window = &window;
    // The key names the window registered with router, and bystander is registered for none, so it
    // must not pass the key to the presentation. The same key through router ends it, and the
    // presenting router is cleared with it.
    EXPECT_FALSE(bystander.route(escape, std::nullopt)) << "another window's keys stay its own";
    EXPECT_TRUE(display.isActive());
    EXPECT_TRUE(router.route(escape, std::nullopt));
    EXPECT_FALSE(display.isActive());
    EXPECT_EQ(display.presentingRouter(), nullptr);
}

} // namespace
} // namespace vantorel
