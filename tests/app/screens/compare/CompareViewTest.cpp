#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "CompareTestSupport.h"
#include "screens/compare/CompareControls.h"
#include "screens/compare/CompareLinkedBar.h"
#include "screens/compare/CompareProjection.h"
#include "screens/compare/CompareSideView.h"
#include "screens/compare/CompareView.h"
#include "project/ProjectLog.h"
#include "services/SettingsManager.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/laser/DragTrackingView.h"
#include "screens/video/PausedFrameLaser.h"
#include "state/AudienceDisplay.h"
#include "state/ScreenCovers.h"
#include "services/WindowUndoStack.h"

namespace vantorel {
namespace {

using test::waitFor;

// The playback screen over the compare game, its compare players drawing pictures quietly.
struct CompareScreen : test::CompareGame {
    // Built in SetUp with its own controller, which takes the place of the one from the base
    // fixture.
    std::unique_ptr<PlaybackView> view;
    // Two finished moments of 4 s and 5 s, and one that was started at 15 s and never ended.
    Moment early, late, open;

    // The environment is copied out before the base controller goes, then given the footage cache
    // and handed to the view. The player factory is set before reloadData, so loading already uses
    // quiet players. Compare players render instead of discarding, because tests read their
    // frames.
    void SetUp() override {
        CompareGame::SetUp();
        early = addMoment("Shot", 2'000, 6'000);
        late = addMoment("Shot", 9'000, 14'000);
        open = database->startMoment(gameId, "Drive", std::nullopt, 15'000, std::nullopt).value();
        PlaybackController::Environment env = controller->environment();
        env.footage = &footage;
        controller.reset();
        view = std::make_unique<PlaybackView>(std::move(env), nullptr);
        view->controller().makePlayer = [](const std::string&, QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
        view->compareOptions = {MediaPlayer::VideoOutput::render, QStringLiteral("null")};
        view->resize(1400, 900);
        view->show();
        int reloads = 0;
        QObject::connect(&view->controller(), &PlaybackController::dataReloaded, [&] { ++reloads; });
        view->controller().reloadData();
        // Moments reach the controller through the reload, so no test starts before at least one
        // has completed.
        ASSERT_TRUE(waitFor([&] { return reloads > 0; }));
    }

    // The view goes first because its environment points at the footage cache and database of the
    // fixture.
    void TearDown() override {
        view.reset();
        CompareGame::TearDown();
    }

    // Writes the selection directly, without clicking timeline rows. The menu context is computed
    // from it when asked.
    void select(std::set<std::string> ids) { view->controller().selection().selectedMomentIds = std::move(ids); }
    // Null whenever no compare is open, so it doubles as the check that the cover is gone.
    CompareView* cover() const { return view->compareCover()->view(); }
    CompareHost& host() const { return *view->controller().session().compare; }
};

TEST_F(CompareScreen, TheMomentMenuComparesExactlyTwoFinishedMoments) {
    struct Case {
        std::set<std::string> ids;
        bool offered;
    };
    // Unfinished moments are not counted: one finished plus one open gives no offer, while two
    // finished plus one open still does.
    for (const Case& c : std::vector<Case>{{{early.id}, false},
                                           {{early.id, open.id}, false},
                                           {{early.id, late.id, open.id}, true},
                                           {{early.id, late.id}, true}}) {
        select(c.ids);
        const auto context = view->momentMenuContext();
        ASSERT_TRUE(context);
        EXPECT_EQ(context->compare.has_value(), c.offered) << c.ids.size();
    }
    select({late.id, early.id});
    // The moments are passed latest first to show that their order in time decides the sides, not
    // the order of selection.
    const auto sources = view->compareSources({late, early});
    ASSERT_TRUE(sources);
    EXPECT_EQ((*sources)[0].id, early.id) << "the earlier moment is side A";
}

TEST_F(CompareScreen, CompareCoversTheScreenAndOwnsItsKeysUntilEscape) {
    WindowUndoStack undo;
    ScreenCovers covers(undo);
    view->compareCover()->attach(&covers, nullptr);
    // The hint's dismissal is a stored setting shared between tests, so it is cleared here and
    // again after the click below.
    SettingsManager::shared().setCompareHintDismissed(false);
    select({early.id, late.id});
    (*view->momentMenuContext()->compare)();
    ASSERT_TRUE(host().hasSession());
    ASSERT_NE(cover(), nullptr);
    EXPECT_EQ(cover()->geometry(), view->rect());
    EXPECT_TRUE(covers.isCovered()) << "the window's undo is hidden under the cover";
    EXPECT_FALSE(view->momentMenuContext()) << "no moment commands while covered";
    auto& compare = cover()->session();
    // Linking needs both clips loaded, so the keys are pressed only after this.
    ASSERT_TRUE(waitFor([&] { return compare.allReady(); }));
    for (int side : {0, 1}) {
        EXPECT_EQ(cover()->side(side)->picture()->state(), "picture");
        EXPECT_TRUE(waitFor([&] { return !cover()->side(side)->picture()->frame().isNull(); }));
    }
    EXPECT_FALSE(cover()->isStacked());
    EXPECT_TRUE(cover()->topBar()->linkButton()->isEnabled());

    QTest::keyClick(cover(), Qt::Key_L);
    EXPECT_TRUE(compare.isLinked());
    EXPECT_EQ(cover()->topBar()->linkButton()->text(), "Linked");
    EXPECT_FALSE(cover()->side(0)->transportRow()->isVisible()) << "linked sides lose their own transport";
    EXPECT_TRUE(cover()->linkedBar()->isVisible());
    // Both sides are linked at their clip starts, so the shared timeline runs from 0 to the end of
    // the longer clip: 5 s, not 4.
    EXPECT_EQ(cover()->linkedBar()->timeLabel()->text(), "0:00.0 / 0:05.0");
    QTest::keyClick(cover(), Qt::Key_Space);
    EXPECT_TRUE(compare.isPlaying());
    // The second Space arrives before the players have necessarily started, so it must also cancel
    // a start that is still pending.
    QTest::keyClick(cover(), Qt::Key_Space);
    EXPECT_FALSE(compare.isStarting());
    QTest::keyClick(cover(), Qt::Key_B);
    EXPECT_EQ(compare.activeSide(), 1);
    QTest::keyClick(cover(), Qt::Key_X);
    // X swapped the sides, which puts the later moment first.
    EXPECT_EQ(compare.sides()[0].source.id, late.id);
    compare.setLayout(CompareLayout::stacked);
    EXPECT_TRUE(cover()->isStacked());

    QTest::mouseClick(cover()->hintButton(), Qt::LeftButton);
    EXPECT_TRUE(SettingsManager::shared().compareHintDismissed());
    EXPECT_FALSE(cover()->hint()->isVisible());
    SettingsManager::shared().setCompareHintDismissed(false);

    QTest::keyClick(cover(), Qt::Key_Escape);
    EXPECT_FALSE(host().hasSession());
    EXPECT_EQ(cover(), nullptr);
    EXPECT_FALSE(covers.isCovered());
    EXPECT_TRUE(view->momentMenuContext());
}

// Compare needs the analysis's folder: without it the playback screen refuses as every action
// that needs it does, with the same log line.
TEST_F(CompareScreen, WithoutTheAnalysisFolderCompareIsRefusedByTheSharedGuard) {
    // Copied from the live view before that view is destroyed. Only the folder lookup is changed,
    // so the refusal can have no other cause.
    PlaybackController::Environment env = view->controller().environment();
    view.reset();
    env.bundlePath = [] { return std::optional<std::filesystem::path>(); };
    view = std::make_unique<PlaybackView>(std::move(env), nullptr);
    std::vector<std::string> logged;
    ProjectLog::observer = [&](const DiagnosticEvent& event) {
        if (event.severity == DiagnosticSeverity::error) logged.push_back(event.message);
    };
    select({early.id, late.id});
    view->openCompare({early, late});
    // The observer is static and its lambda refers to a local vector, so it is removed before the
    // checks, which may leave the test early.
    ProjectLog::observer = nullptr;
    EXPECT_FALSE(host().hasSession());
    ASSERT_EQ(logged.size(), 1u);
    // Only the start is compared, as the text after "(from " depends on the call site.
    EXPECT_TRUE(logged[0].starts_with("open Compare: no projectBundle for this window (from ")) << logged[0];
}

TEST_F(CompareScreen, SideCardsShowTheirClipSoundAndCamera) {
    select({early.id, late.id});
    view->openCompare({early, late});
    ASSERT_NE(cover(), nullptr);
    auto& compare = cover()->session();
    ASSERT_TRUE(waitFor([&] { return compare.allReady(); }));
    CompareSideView* a = cover()->side(0);
    CompareSideView* b = cover()->side(1);
    // Start of the clip in the game, then its length: 2 s to 6 s reads 00:02 and 0:04.
    EXPECT_EQ(a->detailLabel()->text(), "00:02 \u00B7 0:04");
    EXPECT_FALSE(a->gameLabel()->isVisible()) << "both clips come from the same game";
    EXPECT_TRUE(a->cameraButton()->isVisible());
    EXPECT_EQ(a->cameraButton()->text(), "Baseline");
    EXPECT_EQ(a->soundButton()->toolTip(), "Sound from this side");
    EXPECT_EQ(b->soundButton()->toolTip(), "Take the sound from this side");
    // The sound moves at once, but the card becomes active a little later, so only the second
    // check waits.
    QTest::mouseClick(b->soundButton(), Qt::LeftButton);
    EXPECT_EQ(compare.heardSide(), 1);
    EXPECT_TRUE(waitFor([&] { return compare.activeSide() == 1; })) << "a click on a card makes its side active";
    compare.setMuted(true);
    for (auto* card : {a, b}) {
        EXPECT_FALSE(card->soundButton()->isEnabled());
        EXPECT_EQ(card->soundButton()->toolTip(), "Sound is off");
    }
    EXPECT_EQ(a->timeLabel()->text(), "0:00.0 / 0:04.0");
    // A click maps its share of the width onto the clip: 9 + 0.5 × 5 = 11.5 s. The side's time
    // label still counts from the clip's start.
    QTest::mouseClick(b->scrubber(), Qt::LeftButton, {}, QPoint(b->scrubber()->width() / 2, 5));
    EXPECT_TRUE(test::CompareGame::landsAt(compare, 1, 11.5)) << "the middle of the 9 … 14 s clip";
    EXPECT_NEAR(b->scrubber()->progress(), 0.5, 0.01);
    EXPECT_TRUE(b->timeLabel()->text().endsWith(" / 0:05.0"));
}

// The audience display as the compare sees it: who it presents for.
struct RoomDisplay : AudienceDisplay {
    // Empty while nobody presents. An empty optional equals no id, so isPresenting is then false
    // for every caller.
    std::optional<QUuid> owner;
    bool isPresenting(const QUuid& who) const override { return owner == who; }
    void stopPresenting() override { owner.reset(); }
};

TEST_F(CompareScreen, EscapeEndsTheProjectionBeforeClosingTheCompare) {
    RoomDisplay room;
    AudienceDisplay* before = &AudienceDisplay::shared();
    AudienceDisplay::setShared(&room);
    std::unique_ptr<CompareProjectionView> projected;
    // Replaces the step that puts a session on the audience display. It records the session as
    // owner, which is how the session later finds out that it is projecting, and builds the
    // projected view at a fixed size without a second screen.
    CompareSession::projector() = [&](CompareSession& compare) {
        room.owner = compare.presentationOwner();
        projected = std::make_unique<CompareProjectionView>(compare);
        projected->resize(1920, 1080);
    };
    view->openCompare({early, late});
    auto& compare = cover()->session();
    // Asked for before the sides are ready, so the projector must not run and the room keeps no
    // owner.
    compare.toggleProjection();
    EXPECT_FALSE(room.owner) << "nothing is projected while a side loads";
    ASSERT_TRUE(waitFor([&] { return compare.allReady(); }));
    QTest::mouseClick(cover()->topBar()->presentButton(), Qt::LeftButton);
    ASSERT_TRUE(compare.isProjecting());
    EXPECT_EQ(cover()->topBar()->presentButton()->text(), "Stop Presenting");
    ASSERT_TRUE(projected);
    EXPECT_FALSE(projected->isStacked());
    EXPECT_EQ(projected->picture(0)->state(), "picture");
    // The letter sits in its side's colour circle beside the title.
    auto* letter = projected->caption(1)->findChild<QLabel*>(QStringLiteral("letter"));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text(), "B");
    EXPECT_TRUE(letter->styleSheet().contains(compareSideColours()[1].name()));

    // A stroke drawn on a paused card shows on the room's picture of that side, and only there.
    for (int side : {0, 1}) {
        ASSERT_NE(cover()->side(side)->picture()->laser(), nullptr);
        ASSERT_NE(projected->picture(side)->laser(), nullptr);
        // Compares addresses: the projected picture reads the very laser state of its side, so
        // strokes need no copying between card and room.
        EXPECT_EQ(&projected->picture(side)->laser()->state(), compare.sides()[side].laser);
    }
    QWidget* tracker = cover()->side(0)->picture()->laser()->tracker();
    QTest::mousePress(tracker, Qt::LeftButton, {}, QPoint(100, 100));
    for (int x : {120, 160, 200}) {
        // Move events are built by hand so that they carry the held left button. In Qt a move has
        // no button of its own, only the set of those pressed.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 110), tracker->mapToGlobal(QPointF(x, 110)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tracker, &move);
    }
    // Read before the release, while the stroke is still being drawn.
    EXPECT_TRUE(projected->picture(0)->laser()->state().activeStroke.get());
    EXPECT_FALSE(projected->picture(1)->laser()->state().activeStroke.get());
    QTest::mouseRelease(tracker, Qt::LeftButton, {}, QPoint(200, 110));

    QTest::keyClick(cover(), Qt::Key_Escape);
    EXPECT_FALSE(room.owner);
    EXPECT_TRUE(host().hasSession()) << "the first Escape only ends the projection";
    // Projects again to show that closing the host ends a running projection without an Escape
    // first.
    compare.toggleProjection();
    ASSERT_TRUE(room.owner);
    host().close();
    EXPECT_FALSE(room.owner) << "closing the compare ends its projection";
    projected.reset();
    // The projector refers to locals of this test and the shared display is one of them, so both
    // are put back before they go out of scope.
    CompareSession::projector() = {};
    AudienceDisplay::setShared(before);
}

TEST_F(CompareScreen, ThePresentButtonPutsBothSidesOnTheAudienceDisplay) {
    auto& display = ExternalDisplayController::shared();
    view->openCompare({early, late});
    auto& compare = cover()->session();
    ASSERT_TRUE(waitFor([&] { return compare.allReady(); }));
    QTest::mouseClick(cover()->topBar()->presentButton(), Qt::LeftButton);
    EXPECT_TRUE(display.isPresenting(compare.presentationOwner()));
    EXPECT_TRUE(compare.isProjecting());
    host().close();
    // The controller outlives the test, so a projection left active would carry over into later
    // ones.
    EXPECT_FALSE(display.isActive()) << "closing the compare ends its projection";
}

} // namespace
} // namespace vantorel
