/*
 * Checks the control bars laid over a fullscreen presentation on a single screen: what they show
 * for a clip, a still or a multi-angle player, and what their buttons and tracks do. Some tests
 * build a bar directly and feed it times; others start a projection on the shared display and look
 * up the bar it put in its overlay window. The display outlives a test, so the base fixture ends
 * the projection afterwards. Later updates to a projection carry the owner id its session was
 * started with. Tests of playback wait on a real player, because loading and pausing finish some
 * time after the call.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "app/AudienceDisplaySetup.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/FullscreenImageOverlay.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/timeline/PlaybackControls.h"
#include "state/NavigationState.h"
#include "state/SlidePresentationTimer.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

using Kind = PresentationItemKind;
using namespace std::chrono_literals;

struct FullscreenOverlays : ::testing::Test {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    // Goes into the session and into later updatePosition() and updateClipBounds() calls, so those
    // updates name the same presentation that was started.
    const QUuid owner = QUuid::createUuid();

    void TearDown() override {
        // The display is shared by the whole process, so a projection left running would reach the
        // next test. Events are processed after the stop so that work it queued runs now.
        display.stopPresenting();
        QCoreApplication::processEvents();
    }
    PresentationSession session() {
        PresentationSession s;
        s.owner = owner;
        return s;
    }
    // A failed ASSERT in here returns from this helper only, not from the test that called it.
    // That is why callers check the bar they look up before using it.
    void present(const ProjectedContent& content, PresentationSession s) {
        ASSERT_EQ(AudienceDisplay::audienceScreen(QGuiApplication::primaryScreen()), nullptr) << "needs one screen";
        display.startPresenting(content, s);
        ASSERT_NE(display.overlayWindow(), nullptr);
    }
    // Gives null both when there is no overlay window and when it holds no such child, so a test
    // can check that a bar is absent without checking the window first. Without a name, the type
    // alone decides the match.
    template <typename T>
    T* shown(const char* name = nullptr) const {
        return display.overlayWindow() ? display.overlayWindow()->findChild<T*>(name ? QString::fromLatin1(name) : QString())
                                       : nullptr;
    }
    // Reads the symbol from a dynamic property on the button, so tests compare names such as
    // "play.fill" and not rendered icons.
    static QString symbolOf(const QToolButton* button) { return button->property("symbol").toString(); }
};

// A real player on the frame-stamped five-second clip.
struct FullscreenVideo : FullscreenOverlays {
    MediaPlayer player{{MediaPlayer::VideoOutput::render, QStringLiteral("null")}};
    // Declared after the player it points to, so it is destroyed first and never outlives it.
    SoftwareVideoRenderer picture{&player}; // a render-output player opens its file once drawn somewhere
    void SetUp() override {
        player.load(QString::fromStdString(test::TestMedia::standardClip().string()));
        // load() returns before the file is open, so the tests start only once the player reports
        // it loaded. A timeout fails the setup and the test body does not run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.isLoaded(); }, 15'000));
    }
};

// Times are cut, not rounded: 75.9 s gives 1:15. Minutes are not carried into hours, so 3600 s
// gives 60:00, and a time that is not finite reads 0:00.
TEST(PresentationTimeAndTrack, TimesAreWholeMinutesAndSecondsAndTheFillStaysWithinTheTrack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{75.9, "1:15"}, {3600, "60:00"}, {0.99, "0:00"}, {nan, "0:00"}, {inf, "0:00"}})
        EXPECT_EQ(presentationTimeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    struct Fill {
        double value, total, fraction;
    };
    // 3.5 of 8 is 0.4375. Values outside the track are held to its ends, so 9 of 8 gives 1 and -1
    // gives 0. A zero or infinite total, or a NaN value, gives an empty track and not a NaN fill.
    for (const Fill& f : {Fill{3.5, 8, 0.4375}, {9, 8, 1}, {-1, 8, 0}, {1, 0, 0}, {nan, 8, 0}, {1, inf, 0}})
        EXPECT_DOUBLE_EQ(presentationTrackFraction(f.value, f.total), f.fraction) << f.value << "/" << f.total;
}

TEST_F(FullscreenOverlays, ABoundedClipShowsItsOwnTimeAndTheBarHasOnlyTheStepsItIsGiven) {
    // The last two arguments are the clip's start and end in player time, here a clip of 8
    // seconds. No step callbacks are given, so neither step button should exist.
    FullscreenVideoOverlay bar(nullptr, display, [] {}, {}, {}, {}, 12.0, 20.0);
    struct Case {
        double playerTime;
        const char* text;
        double fill;
    };
    // Player time is turned into clip time by taking off the start: 15.5 - 12 = 3.5, shown as 0:03
    // with 3.5 / 8 = 0.4375 filled. 25 lies past the end and stops at 8 seconds, 3 lies before the
    // start and stops at 0.
    for (const Case& c : {Case{15.5, "0:03", 0.4375}, {25, "0:08", 1}, {3, "0:00", 0},
                          {std::numeric_limits<double>::quiet_NaN(), "0:00", 0}}) {
        bar.observe(c.playerTime);
        EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("audienceTime"))->text(), QString::fromLatin1(c.text)) << c.playerTime;
        EXPECT_DOUBLE_EQ(bar.findChild<PresentationTrack*>()->fraction(), c.fill) << c.playerTime;
    }
    EXPECT_EQ(bar.findChild<QToolButton*>(QStringLiteral("audiencePrevious")), nullptr);
    EXPECT_EQ(bar.findChild<QToolButton*>(QStringLiteral("audienceNext")), nullptr);

    int next = 0;
    // Only the first of the two step callbacks is set, and it drives the next button; the empty
    // second one leaves out the previous button.
    FullscreenVideoOverlay stepping(nullptr, display, [] {}, {[&] { ++next; }, {}}, {}, {}, std::nullopt, std::nullopt);
    EXPECT_FALSE(stepping.isBounded());
    EXPECT_EQ(stepping.findChild<QToolButton*>(QStringLiteral("audiencePrevious")), nullptr);
    stepping.findChild<QToolButton*>(QStringLiteral("audienceNext"))->click();
    EXPECT_EQ(next, 1);
    // Start not before end: no bounds.
    EXPECT_FALSE(FullscreenVideoOverlay(nullptr, display, [] {}, {}, {}, {}, 5.0, 5.0).isBounded());
    // The identity joins player, start and end. A null player gives 0, a missing start gives -1,
    // and 4.0 is written as 4.
    EXPECT_EQ(FullscreenVideoOverlay::identity(nullptr, std::nullopt, 4.0), QStringLiteral("0|-1|4"));
}

// Drives the scrubber through its methods with made-up time points, so the limit on seeks is
// tested without depending on how fast the machine runs.
TEST_F(FullscreenVideo, AScrubPausesSeeksAtMostEvery33msInsideTheClipAndResumesOnRelease) {
    FullscreenVideoOverlay bar(&player, display, [] {}, {}, {}, {}, 1.0, 3.0);
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPaused(); }, 5000));
    // The bar learns the playing state here, before the drag. That state decides whether the
    // release starts playback again.
    bar.observe(player.currentTime());
    ASSERT_TRUE(bar.isPlaying());
    const auto t0 = FullscreenVideoOverlay::Clock::now();
    // A quarter of the clip from 1.0 to 3.0 is 1.0 + 0.25 × 2 = 1.5. This first change also begins
    // the drag and pauses the player.
    bar.scrubChanged(25, 100, t0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.isPaused(); }, 5000));
    EXPECT_TRUE(bar.isDraggingScrubber());
    EXPECT_NEAR(player.currentTime(), 1.5, 0.02) << "start + 0.25 × length";
    // Three quarters would be 2.5, but only 20 ms have passed since the last seek, so the player
    // stays at 1.5.
    bar.scrubChanged(75, 100, t0 + 20ms);
    EXPECT_NEAR(player.currentTime(), 1.5, 0.02) << "20 ms later: no seek";
    // The wait counts from the seek at t0, not from the skipped change, so 40 ms is enough. The
    // position 150 of 100 is held to 1, which gives the clip's end at 3.0.
    bar.scrubChanged(150, 100, t0 + 40ms);
    EXPECT_NEAR(player.currentTime(), 3.0, 0.02) << "past the end: the clip's end";
    // Taking this time in would move the bar off the 0 it holds from the observation made just
    // after play.
    bar.observe(2.9);
    EXPECT_DOUBLE_EQ(bar.currentTime(), 0) << "the track stands still while dragging";
    bar.scrubEnded();
    EXPECT_TRUE(bar.isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPaused(); }, 5000));
    player.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPaused(); }, 5000));

    // A paused scrub stays paused; a host that cannot seek makes the track inert.
    bar.observe(player.currentTime());
    // A full second later the 33 ms limit plays no part, so half of the clip from 1.0 to 3.0 puts
    // the player at 2.0.
    bar.scrubChanged(50, 100, t0 + 1s);
    bar.scrubEnded();
    EXPECT_TRUE(player.isPaused());
    EXPECT_NEAR(player.currentTime(), 2.0, 0.02);
    auto s = session();
    // The bar under test is not the one the projection creates, yet it obeys this answer, because
    // it asks the display it was built with. A drag to 0 would otherwise seek to the clip's start
    // at 1.0.
    s.isSeekable = [] { return false; };
    present(ProjectedContent::player(&player), s);
    bar.scrubChanged(0, 100, t0 + 2s);
    EXPECT_FALSE(bar.isDraggingScrubber());
    EXPECT_NEAR(player.currentTime(), 2.0, 0.02);
}

TEST_F(FullscreenVideo, PlayAndPauseAskTheHostWhenItHasItsOwnAndTheBarComesAndGoesWithTheProjection) {
    int toggles = 0;
    // The two callbacks are the host's toggle and the host's own playing state. With both set, a
    // click calls the toggle and the symbol follows the host's answer; the player is left alone.
    FullscreenVideoOverlay hosted(&player, display, [] {}, {}, [&] { ++toggles; }, [] { return false; }, std::nullopt,
                                  std::nullopt);
    auto* button = hosted.findChild<QToolButton*>(QStringLiteral("audiencePlayPause"));
    button->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(symbolOf(button), QStringLiteral("play.fill")) << "the host says it is still paused";
    EXPECT_TRUE(player.isPaused()) << "the host's toggle, not the player's";

    auto s = session();
    // The index counts from zero, so 2 among five items is shown as 3/5.
    s.position = PresentationPosition{2, {Kind::clip, Kind::clip, Kind::slide, Kind::clip, Kind::video}};
    s.clipBounds = std::pair{0.5, 4.0};
    present(ProjectedContent::player(&player), s);
    // A QPointer turns null when its widget is deleted, which is how the test sees below that the
    // bar was replaced.
    QPointer<FullscreenVideoOverlay> bar = shown<FullscreenVideoOverlay>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isBounded());
    EXPECT_TRUE(bar->isObserving());
    EXPECT_EQ(shown<QLabel>("audienceCounter")->text(), QStringLiteral("3/5"));
    auto* own = bar->findChild<QToolButton*>(QStringLiteral("audiencePlayPause"));
    own->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPaused(); }, 5000)) << "no host toggle: the player itself";
    EXPECT_EQ(symbolOf(own), QStringLiteral("pause.fill"));
    // Playback is stopped before the bounds change, so the rest of the test concerns only which
    // bar is shown.
    player.pause();

    // Other bounds give a new bar; the same bounds keep it.
    display.updateClipBounds(0.5, 4.0, owner);
    EXPECT_EQ(shown<FullscreenVideoOverlay>(), bar.data());
    // A new start means a new bar. The old one is not required to be gone at once, so the test
    // waits until its pointer turns null before looking up the replacement.
    display.updateClipBounds(1.0, 4.0, owner);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, 1000));
    ASSERT_NE(shown<FullscreenVideoOverlay>(), nullptr);
    display.stopPresenting();
    EXPECT_EQ(display.overlayWindow(), nullptr);
}

TEST_F(FullscreenOverlays, AStillShowsTheSlideTimerItIsGivenAndOnlyTheHostPausesIt) {
    SlidePresentationTimer timer;
    struct Case {
        const char* what;
        SlidePresentationTimer* timer;
        bool hostToggle;
        bool button, track;
    };
    // The track depends on the timer alone, while the button needs the timer and the host's
    // toggle. A toggle without a timer therefore gives no button.
    for (const Case& c : {Case{"timer and toggle", &timer, true, true, true}, {"timer only", &timer, false, false, true},
                          {"toggle only", nullptr, true, false, false}, {"neither", nullptr, false, false, false}}) {
        // The explicit std::function gives both branches one type; the null branch becomes an
        // empty function, which stands for a host without a toggle.
        FullscreenImageOverlay bar(display, c.timer, c.hostToggle ? std::function<void()>([] {}) : nullptr, [] {}, {});
        EXPECT_EQ(bar.playPause() != nullptr, c.button) << c.what;
        EXPECT_EQ(bar.track() != nullptr, c.track) << c.what;
    }

    int toggles = 0;
    auto s = session();
    s.slideTimer = &timer;
    // The bar only calls this. The timer pauses because the callback does it, so the symbol
    // checked at the end follows the timer and not the click.
    s.onTogglePlayPause = [&] {
        ++toggles;
        timer.pause();
    };
    present(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), s);
    auto* bar = shown<FullscreenImageOverlay>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->timeLabel()->text(), QStringLiteral("0:00")) << "never started";
    EXPECT_DOUBLE_EQ(bar->track()->fraction(), 0);
    // The timer starts after the bar was built, and the bar must follow it without being rebuilt.
    timer.start(7.25, [] {});
    EXPECT_EQ(symbolOf(bar->playPause()), QStringLiteral("pause.fill"));
    // The counts fit ticks of a tenth of a second: 72 make 7.2 s, shown as 0:07 and still short of
    // 7.25, and the next one passes the end.
    for (int i = 0; i < 72; ++i) timer.tick();
    EXPECT_EQ(bar->timeLabel()->text(), QStringLiteral("0:07"));
    EXPECT_LT(bar->track()->fraction(), 1);
    timer.tick();
    EXPECT_DOUBLE_EQ(bar->track()->fraction(), 1) << "the completing tick fills it";

    // The last run completed, so a fresh one is needed for the click to have a running timer to
    // pause.
    timer.start(7.25, [] {});
    timer.tick();
    bar->playPause()->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(timer.isRunning.get());
    EXPECT_EQ(symbolOf(bar->playPause()), QStringLiteral("play.fill"));
}

TEST_F(FullscreenOverlays, TheItemStripShowsFromTwoItemsAndJumpsWhereClicked) {
    std::vector<int> jumps;
    auto s = session();
    s.position = PresentationPosition{0, {Kind::clip}};
    s.onJumpTo = [&](int index) { jumps.push_back(index); };
    // The strip exists even with a single item and is merely hidden, so the same widget can be
    // checked again after the position changes.
    present(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), s);
    auto* strip = shown<FullscreenPresentationTimeline>();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible()) << "one item: no strip";
    display.updatePosition(PresentationPosition{1, {Kind::clip, Kind::slide, Kind::video}}, owner);
    EXPECT_TRUE(strip->isVisible());
    PresentationItemTimeline* timeline = strip->timeline();
    // Clicks the middle of the third segment. The callback gets the zero-based index, so 2 is
    // expected, while the current item is 1.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->segmentRect(2).center().toPoint());
    EXPECT_EQ(jumps, std::vector<int>{2});
}

// A presenter driving a multi-angle player from one screen: its transport moves that player, so it
// shows over the player's angles only; a slide gets the slide bar and an imported video a bar of
// its own player, and the next clip brings the transport back. The band keeps the transport's height.
TEST_F(FullscreenVideo, TheMultiAngleTransportShowsOverItsOwnAnglesOnly) {
    installAudienceDisplay();
    test::TempDir bundle;
    SyncedVideoPlayerManager manager{[] {
        return std::make_unique<MpvAnglePlayer>(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, "null"});
    }};
    FootageVideo angle;
    angle.videoId = "angle";
    angle.filePath = test::TestMedia::standardClip().string();
    bool loaded = false;
    // Loading ends in the last callback, some time after this call, so the flag is polled before
    // the manager is asked for its player.
    manager.ensureGameLoaded(
        "game", [&](const std::string&) { return std::vector<FootageVideo>{angle}; }, bundle.path(), 0,
        [&] { loaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 30'000));
    // The player behind this angle is what gets projected below. Projecting another MediaPlayer,
    // even one on the same clip, must not bring up the transport.
    auto* clipAngle = qobject_cast<MpvAnglePlayer*>(manager.player(0));
    ASSERT_NE(clipAngle, nullptr);

    NavigationState navigation;
    SlidePresentationTimer timer;
    bool ended = false;
    auto s = session();
    s.slideTimer = &timer;
    s.onTogglePlayPause = [] {};
    s.onSessionEnded = [&] { ended = true; };
    ASSERT_EQ(AudienceDisplay::audienceScreen(QGuiApplication::primaryScreen()), nullptr) << "needs one screen";
    // Called directly because present() passes neither the navigation state nor the manager that
    // the transport needs.
    display.startPresenting(ProjectedContent::player(&clipAngle->media()), s, &navigation, &manager);
    ASSERT_NE(display.overlayWindow(), nullptr);
    const int band = display.overlayWindow()->height();
    EXPECT_EQ(band, 150);
    // Requires the other bars to be absent too, so a transport left behind or stacked with another
    // bar does not count as shown.
    const auto transportShown = [&] {
        auto* controls = shown<FullscreenManagerControls>();
        return controls && qobject_cast<PlaybackControls*>(controls->transport()) && !shown<FullscreenVideoOverlay>() &&
               !shown<FullscreenImageOverlay>();
    };
    // Deleted bars go on the next turn; only what stays counts.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    EXPECT_TRUE(transportShown()) << "a clip";

    display.show(ProjectedContent::player(&player));
    // A bar waiting for deletion can still be a child of the window and would be found by shown().
    // Sending the deferred deletions first leaves only the bars that remain.
    settle();
    auto* imported = shown<FullscreenVideoOverlay>();
    ASSERT_NE(imported, nullptr) << "an imported video";
    EXPECT_EQ(shown<FullscreenManagerControls>(), nullptr);
    // Seeking only the imported player sets its time apart from the game's, so a bar that read the
    // manager's clock would not reach 2.0.
    player.seek(2.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(imported->currentTime() - 2.0) < 0.05; }, 5000))
        << "its own player's time, not the game's at " << manager.currentTime();

    display.show(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)));
    settle();
    auto* slide = shown<FullscreenImageOverlay>();
    ASSERT_NE(slide, nullptr) << "a card or slide";
    EXPECT_NE(slide->track(), nullptr) << "with the slide timer";
    EXPECT_EQ(shown<FullscreenManagerControls>(), nullptr);
    EXPECT_EQ(shown<FullscreenVideoOverlay>(), nullptr);

    display.show(ProjectedContent::player(&clipAngle->media()));
    settle();
    EXPECT_TRUE(transportShown()) << "the next clip";
    auto* transport = shown<FullscreenManagerControls>();
    // Unlike the plain video bar, which is replaced when its bounds change, the transport must be
    // the same object afterwards. The pointer taken just before is compared for that.
    display.updateClipBounds(0.5, 3.0, owner);
    settle();
    EXPECT_EQ(shown<FullscreenManagerControls>(), transport) << "new bounds keep the transport";
    EXPECT_EQ(display.overlayWindow()->height(), band);

    // Closing from the bar must do both: tell the host through onSessionEnded and end the
    // projection itself.
    shown<QToolButton>("audienceClose")->click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(display.isActive());
}

} // namespace
} // namespace vantorel
