// The tagging screen over a real analysis with a real video: the transport bar under the video
// scrubs, steps by frames and seconds, and keeps the screen's own speed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "database/DatabaseManager.h"
#include "keys/RoutedKey.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/tagging/MomentsView.h"
#include "screens/blueprints/BlueprintButtonCanvas.h"
#include "screens/tagging/ActiveMomentsStrip.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/PlaybackTimelineBar.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "ui/ResizableSidebarLayout.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/RenderedFrame.h"
#include "testing/TestMedia.h"
#include "testing/WindowContext.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

struct TaggingScreenFixture : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Tagged.vantorel";
    std::string projectId, gameId;
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        {
            auto made = test::makeAnalysisGame(bundle / "project.db", "Tagged", "Basketball");
            projectId = made.projectId;
            gameId = made.gameId;
            const auto clip = footage();
            ASSERT_TRUE(made.database.saveVideo(gameId, clip.string(), "baseline", 10000, 25, 320, 180, "h264",
                                                std::nullopt, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Tagged", bundle);
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::moments);
    }
    void TearDown() override {
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    // The game's video: frame numbers in the picture, 25 fps, 10 s.
    virtual std::filesystem::path footage() const { return test::TestMedia::numberedClip(25, 10); }
    SyncedVideoPlayerManager& players() const { return context->playerManager(); }
    // Offscreen the screen's video view has no GL context: the test draws the picture instead,
    // and opens the file again as the view does once it can draw. None when the game's video
    // does not load.
    std::unique_ptr<SoftwareVideoRenderer> drawnPicture() const {
        if (!test::waitVideo([&] { return players().playerCount() == 1; })) return nullptr;
        auto* angle = qobject_cast<MpvAnglePlayer*>(players().player(0));
        if (!angle) return nullptr;
        auto picture = std::make_unique<SoftwareVideoRenderer>(&angle->media());
        angle->setAsset(angle->asset(), 0);
        if (!test::waitVideo([&] { return players().duration() > 9; })) return nullptr;
        return picture;
    }
    // Waits until the players stand still at `seconds`, within half a frame.
    bool settlesAt(double seconds) const {
        return test::waitVideo([&] { return std::abs(players().currentTime() - seconds) < 0.02; });
    }
};

TEST_F(TaggingScreenFixture, TheTransportUnderTheVideoScrubsStepsAndKeepsTheScreensSpeed) {
    MomentsView view(*context, *navigation);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PlaybackControls& transport = view.transport();
    ASSERT_TRUE(transport.isVisible());
    const auto picture = drawnPicture();
    ASSERT_NE(picture, nullptr);
    PlaybackTimelineBar* scrub = transport.timelineBar();
    ASSERT_NE(scrub, nullptr);
    EXPECT_TRUE(scrub->isVisible());

    scrub->seekToFraction(0.5); // the middle of the game's 10 s
    ASSERT_TRUE(settlesAt(5.0)) << players().currentTime();
    transport.stepFrame(+1); // one frame at 25 fps
    ASSERT_TRUE(settlesAt(5.04)) << players().currentTime();
    transport.stepFrame(-1);
    ASSERT_TRUE(settlesAt(5.0)) << players().currentTime();
    EXPECT_FALSE(players().isPlaying());
    transport.skipOrStep(+1); // paused, the skip buttons step a frame too
    ASSERT_TRUE(settlesAt(5.04)) << players().currentTime();
    EXPECT_EQ(scrub->currentTimeText(), QStringLiteral("00:00:05:01"));

    // The speed chosen here is the tagging screen's: it comes back after another screen's.
    transport.selectSpeed(2.0f);
    EXPECT_EQ(transport.speedText(), QStringLiteral("2×"));
    navigation->navigate(AppScreen::playback);
    players().setPlaybackRate(0.5);
    navigation->navigate(AppScreen::moments);
    EXPECT_DOUBLE_EQ(players().playbackRate(), 2.0);
}


// Left on the paused tagging screen steps back one frame a press, as Right steps forward, from
// wherever the picture stands (a frame's start, the middle of a frame), presses some time apart.
void leftStepsBackOneFrameAPress(TaggingScreenFixture& f) {
    ProjectContext* context = f.context.get();
    NavigationState* navigation = f.navigation;
    const auto players = [&]() -> SyncedVideoPlayerManager& { return f.players(); };
    MomentsView view(*context, *navigation);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto picture = f.drawnPicture();
    ASSERT_NE(picture, nullptr);
    const auto press = [&](NamedKey named) {
        RoutedKey key;
        key.chord = KeyChord::named(named);
        EXPECT_TRUE(view.tagging().handleKey(key));
    };
    // The frame the picture shows once it stands still.
    const auto shown = [&](int expected) {
        test::waitVideo([&] { return !players().pendingSeek() && test::frameIndexOf(picture->image()) == expected; });
        return test::frameIndexOf(picture->image());
    };
    struct Start {
        double seconds;
        int frame;
    };
    for (const Start& start : {Start{5.0, 125}, Start{5.02, 125}, Start{2.5, 62}, Start{0.12, 3}}) {
        bool landed = false;
        players().seek(start.seconds, true, [&](bool) { landed = true; });
        ASSERT_TRUE(test::waitVideo([&] { return landed; }));
        ASSERT_EQ(shown(start.frame), start.frame) << start.seconds;
        for (int i = 1; i <= 4; ++i) {
            press(NamedKey::left);
            const int expected = std::max(0, start.frame - i);
            EXPECT_EQ(shown(expected), expected) << "press " << i << " from " << start.seconds;
            QTest::qWait(300);
            EXPECT_EQ(test::frameIndexOf(picture->image()), expected) << "after press " << i << " from " << start.seconds;
        }
        press(NamedKey::right);
        const int back = std::max(0, start.frame - 4) + 1;
        EXPECT_EQ(shown(back), back) << start.seconds;
    }
    EXPECT_FALSE(players().isPlaying());
}

TEST_F(TaggingScreenFixture, LeftStepsBackOneFrameAPress) { leftStepsBackOneFrameAPress(*this); }

// The same over a camera-like file: a QuickTime movie with sound and B-frames.
struct TaggingScreenWithSound : TaggingScreenFixture {
    std::filesystem::path footage() const override {
        return test::TestMedia::make(
            "numbered-25fps-10s-sound.mov",
            "-f lavfi -i testsrc2=size=320x180:rate=25:duration=10 -f lavfi -i sine=frequency=440:duration=10 -vf \"" +
                test::TestMedia::frameIndexFilter(20) +
                "\" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac -shortest");
    }
};

TEST_F(TaggingScreenWithSound, LeftStepsBackOneFrameAPress) { leftStepsBackOneFrameAPress(*this); }

// The strip of running moments lies over the top of the button canvas: a press that starts a
// moment leaves every button where it was, so the next click lands on the button aimed at.
TEST_F(TaggingScreenFixture, TheRunningMomentsStripLiesOverTheCanvasWithoutMovingIt) {
    MomentsView view(*context, *navigation);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::waitVideo([&] { return players().playerCount() == 1 && !view.tagging().filteredMoments().empty(); }));
    ActiveMomentsStrip& strip = view.strip();
    EXPECT_FALSE(strip.isVisible());
    const QRect before(view.canvas().mapTo(&view, QPoint(0, 0)), view.canvas().size());
    view.tagging().toggleTag(view.tagging().filteredMoments().front());
    ASSERT_TRUE(test::waitVideo([&] { return strip.isVisible() && strip.height() > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(QRect(view.canvas().mapTo(&view, QPoint(0, 0)), view.canvas().size()), before);
    EXPECT_EQ(strip.mapTo(&view, QPoint(0, 0)), before.topLeft()) << "along the canvas's top";
    view.tagging().endCurrentTag();
}

TEST_F(TaggingScreenFixture, TheTimelineRegionResizesByItsHandleWithinItsLimits) {
    MomentsView view(*context, *navigation);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    MomentsSession& session = view.session();
    session.timelineHeight = 300;
    auto* handle = view.findChild<PanelResizeHandle*>("timelineResizeHandle");
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->isVisible());
    const auto drag = [&](int dy) {
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(0, dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, dy));
    };
    drag(-50); // up: taller
    EXPECT_DOUBLE_EQ(session.timelineHeight.get(), 350);
    EXPECT_EQ(view.timelineWidget()->height(), 350 - 44);
    drag(-400);
    EXPECT_DOUBLE_EQ(session.timelineHeight.get(), MomentsView::kMaxTimelineHeight);
    drag(600);
    EXPECT_DOUBLE_EQ(session.timelineHeight.get(), MomentsView::kMinTimelineHeight);
    // Collapsed, the timeline and its handle leave; the header bar stays.
    session.isTimelineCollapsed = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handle->isVisible(); }, 5000));
    EXPECT_FALSE(view.timelineWidget()->isVisible());
}

// In a window of its own the panel keeps its controls to one row, so the window's height goes to
// the buttons; its search narrows them as the docked one does, and "Dock" brings the panel back.
TEST_F(TaggingScreenFixture, ThePoppedOutPanelKeepsItsControlsToOneRowAndDocksBack) {
    MomentsView view(*context, *navigation);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::waitVideo([&] { return view.tagging().filteredMoments().size() > 1; }));
    const auto fieldWith = [](QWidget* window, const QString& placeholder) -> QLineEdit* {
        for (auto* field : window->findChildren<QLineEdit*>())
            if (field->placeholderText() == placeholder) return field;
        return nullptr;
    };
    QLineEdit* dockedSearch = fieldWith(&view, "Search moments, players, hotkeys...");
    ASSERT_NE(dockedSearch, nullptr);
    EXPECT_TRUE(dockedSearch->isVisible());
    QWidget* panel = view.findChild<QWidget*>("momentsPanel");
    ASSERT_NE(panel, nullptr);
    const int dockedCanvasTop = view.canvas().mapTo(panel, QPoint(0, 0)).y();

    view.popOutMomentsPanel();
    QWidget* panelWindow = view.canvas().window();
    ASSERT_NE(panelWindow, view.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panelWindow));
    ASSERT_TRUE(test::waitVideo([&] { return view.session().isMomentsPanelPoppedOut.get() && !dockedSearch->isVisible(); }));
    auto* dock = panelWindow->findChild<QPushButton*>("dockPanelButton");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->text(), "Dock");
    QLineEdit* search = fieldWith(panelWindow, "Search...");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isVisible());
    // One row of controls and the zoom bar above the buttons: they start well higher up.
    EXPECT_LT(view.canvas().mapTo(panel, QPoint(0, 0)).y(), dockedCanvasTop - 80);

    const size_t all = view.tagging().filteredMoments().size();
    const std::string name = view.tagging().filteredMoments().front().name;
    // Typed into the field as a user does: with the focus there, the letters are no hotkeys.
    search->setFocus();
    QTest::keyClicks(search, QString::fromStdString(name));
    EXPECT_EQ(view.session().searchText.get(), name);
    ASSERT_TRUE(test::waitVideo([&] { return dockedSearch->text() == QString::fromStdString(name); }));
    EXPECT_GE(view.tagging().filteredMoments().size(), 1u);
    EXPECT_LT(view.tagging().filteredMoments().size(), all);

    QTest::mouseClick(dock, Qt::LeftButton);
    ASSERT_TRUE(test::waitVideo([&] { return !view.session().isMomentsPanelPoppedOut.get() && dockedSearch->isVisible(); }));
    EXPECT_EQ(view.canvas().window(), view.window());
    EXPECT_FALSE(search->isVisible());
}

} // namespace
} // namespace vantorel
