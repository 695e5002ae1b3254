/*
 * Exercises two things behind the audience window: a projector that folds change announcements
 * from observed objects into one renderer call on a later event loop turn, and the choice of the
 * screen to show it on. The projection tests share a fixture whose renderer counts its calls, and
 * they alternate announcements with passes over the event loop to see when a render happens. The
 * screen tests run a table of display lists through the chooser, then check ids and lookup against
 * the real primary screen, so they need a running QGuiApplication.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "state/AudienceDisplay.h"
#include "state/AudienceProjector.h"
#include "services/Published.h"

namespace vantorel {
namespace {

// A push is only scheduled when it is asked for, so each count has to be read after the pending
// events have run.
void nextTurn() { QCoreApplication::processEvents(); }

struct Projection : ::testing::Test {
    SessionObject session, selection, table;
    AudienceProjector projector;
    int renders = 0;
};

TEST_F(Projection, ChangesInOneTurnFoldIntoOneRenderAfterTheirValuesAreIn) {
    projector.observe({&session, &selection, &table});
    projector.setRenderer([this] { ++renders; });
    EXPECT_EQ(renders, 0) << "the first push waits for the next turn";
    nextTurn();
    EXPECT_EQ(renders, 1);

    session.notifyChanged();
    selection.notifyChanged();
    table.notifyChanged();
    EXPECT_TRUE(projector.isPushScheduled());
    nextTurn();
    EXPECT_EQ(renders, 2);
    // A turn without a new announcement must not render, which shows that a push does not schedule
    // the next one.
    nextTurn();
    EXPECT_EQ(renders, 2);
}

TEST_F(Projection, ObservingAgainForgetsTheEarlierSourcesAndStopForgetsEverything) {
    projector.observe({&session});
    projector.setRenderer([this] { ++renders; });
    nextTurn();
    projector.observe({&table});
    session.notifyChanged();
    nextTurn();
    EXPECT_EQ(renders, 1);
    table.notifyChanged();
    nextTurn();
    EXPECT_EQ(renders, 2);

    projector.stop();
    EXPECT_FALSE(projector.hasRenderer());
    EXPECT_EQ(projector.subscriptionCount(), 0);
    table.notifyChanged();
    nextTurn();
    EXPECT_EQ(renders, 2);
}

TEST_F(Projection, APendingPushCallsTheNewestRendererOnce) {
    int first = 0;
    projector.setRenderer([&] { ++first; });
    projector.setRenderer([this] { ++renders; });
    nextTurn();
    nextTurn();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(renders, 1);
}

TEST_F(Projection, ASourceThatAnnouncesNothingIsSkippedAndTheOthersAreFollowed) {
    QObject plain;
    projector.observe({&plain, &selection});
    EXPECT_EQ(projector.subscriptionCount(), 1);
    // Setting the renderer accounts for the first render and the change in selection for the
    // second, giving 2.
    projector.setRenderer([this] { ++renders; });
    nextTurn();
    selection.notifyChanged();
    nextTurn();
    EXPECT_EQ(renders, 2);
}

TEST_F(Projection, AProjectorGoneBeforeItsPushRendersNothing) {
    auto doomed = std::make_unique<AudienceProjector>();
    doomed->setRenderer([this] { ++renders; });
    // The push is still pending here. The lambda captures the fixture, not the projector, so the
    // count stays readable afterwards.
    doomed.reset();
    nextTurn();
    EXPECT_EQ(renders, 0);
}

TEST(AudienceScreen, TheFirstScreenNotBuiltInWinsElseTheFirstLeft) {
    using D = AudienceDisplay::Display;
    struct Case {
        const char* what;
        std::vector<D> displays;
        std::optional<uint32_t> excluding;
        std::optional<uint32_t> chosen;
    };
    // In the third row, excluding 1 leaves 2, 3 and 4; 2 is built in, so 3 wins although 2 comes
    // first. In the second row only the built-in 1 is left, and it is taken rather than nothing.
    const std::vector<Case> cases = {
        {"laptop main, one monitor", {{1, true}, {2, false}}, 1, 2},
        {"monitor main, laptop left", {{1, true}, {2, false}}, 2, 1},
        {"two monitors besides the main", {{1, false}, {2, true}, {3, false}, {4, false}}, 1, 3},
        {"a single screen", {{7, false}}, 7, std::nullopt},
        {"no main screen", {{7, true}}, std::nullopt, 7},
        {"excluding an unknown id", {{1, true}, {2, false}}, 99, 2},
        {"no screens", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AudienceDisplay::choose(c.displays, c.excluding), c.chosen) << c.what;
}

TEST(AudienceScreen, IdsStayWithTheirScreenAndGoWhenItIsUnplugged) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const auto id = AudienceDisplay::displayID(screen);
    ASSERT_TRUE(id);
    EXPECT_EQ(AudienceDisplay::displayID(screen), id);
    EXPECT_EQ(AudienceDisplay::displayID(nullptr), std::nullopt);
    EXPECT_TRUE(AudienceDisplay::isConnected(*id));
    // One screen: nothing besides the presenter's; no presenter's screen: that one.
    EXPECT_EQ(AudienceDisplay::audienceScreen(screen), nullptr);
    EXPECT_EQ(AudienceDisplay::audienceScreen(nullptr), screen);

    // The screen source is a replaceable static shared by the whole process, so it has to be put
    // back. The checks in between are EXPECTs, which carry on after a failure and so still reach
    // the restore.
    const auto restore = AudienceDisplay::connectedScreens;
    AudienceDisplay::connectedScreens = [] { return QList<QScreen*>(); };
    EXPECT_FALSE(AudienceDisplay::isConnected(*id));
    EXPECT_EQ(AudienceDisplay::audienceScreen(nullptr), nullptr);
    AudienceDisplay::connectedScreens = restore;
}

} // namespace
} // namespace vantorel
