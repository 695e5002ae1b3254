/*
 * Checks what the external display receives when the playback screen presents. Clicking the toggle
 * hands over the session's own player, and the session's projector then pushes the label, clip
 * bounds and overlay as the selection changes. Pushes are scheduled rather than immediate, so
 * pushed results are polled for with waitFor. Both tests use one shared display controller, so
 * teardown has to stop whatever is still presenting.
 */
#include <gmock/gmock.h>

#include <QTest>

#include "PlaybackTestSupport.h"
#include "screens/playback/MomentRowsModel.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "testing/RenderedFrame.h"
#include "ui/PresentToggleButton.h"

namespace vantorel {
namespace {

using test::waitFor;

// The playback screen over a one-angle game whose players draw into the screen's cells.
struct PresentingPlayback : test::PlaybackGame {
    std::unique_ptr<PlaybackView> view;
    ExternalDisplayController& display = ExternalDisplayController::shared();
    Moment first, second;

    void SetUp() override {
        PlaybackGame::SetUp();
        const std::string file = test::TestMedia::standardClip().string();
        ASSERT_TRUE(database->saveVideo(gameId, file, "A", 5000, 30, 640, 360, "h264", std::nullopt, std::nullopt));
        // The video and the chosen angle go in before the screen is built, because building it
        // starts the loading that the wait below depends on.
        session.selectedAngles = std::set<std::string>{"A"};
        first = addMoment("Drive", 1000, 2000);
        second = addMoment("Post", 2500, 4000);
        view = screen(MediaPlayer::VideoOutput::render);
        view->resize(1400, 800);
        view->show();
        ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2 && session.player && !view->controller().isLoading(); }));
    }
    void TearDown() override {
        // The display outlives the fixture, so it is stopped first, while the view and its player
        // still exist. This also ends the foreign presentation that the first test leaves running.
        display.stopPresenting();
        view.reset();
        PlaybackGame::TearDown();
    }
    // The cast is unchecked and relies on presentButton() really being a PresentToggleButton.
    auto* button() { return static_cast<PresentToggleButton*>(view->presentButton()); }
    // Converts the selected clip to the display's unit, so 1000 to 2000 ms becomes (1.0, 2.0). The
    // result is empty when no clip is selected.
    std::optional<std::pair<double, double>> selectedClipSeconds() const {
        const auto& clip = selection.selectedClip.get();
        if (!clip) return std::nullopt;
        return std::pair{clip->startTimeMs / 1000.0, clip->endTimeMs / 1000.0};
    }
};

TEST_F(PresentingPlayback, TheAudienceFollowsTheSelectionUntilAnotherPresenterTakesOver) {
    ASSERT_TRUE(waitFor([&] { return button()->isEnabled(); })) << "the toggle waits for a player";
    button()->click();
    ASSERT_TRUE(view->isPresenting());
    EXPECT_TRUE(button()->isPresenting());
    EXPECT_EQ(button()->accessibleName(), QStringLiteral("Stop Presenting"));
    EXPECT_EQ(display.currentMediaPlayer(), session.player.data());
    EXPECT_EQ(display.clipLabel(), QStringLiteral("1/2"));
    EXPECT_TRUE(waitFor([&] { return display.clipBoundsSeconds() == selectedClipSeconds(); }));
    // The audience sees the screen's own picture, which shows the clip's first frame (1 s at 30 fps).
    EXPECT_TRUE(waitFor([&] { return test::frameIndexOf(display.videoView()->picture().image()) == 30; }));

    // No overlay field: an empty overlay; with one, the moment's overlay.
    AudienceOverlayHost* overlay = display.momentOverlayHostingView();
    ASSERT_NE(overlay, nullptr);
    // With a push still pending, the overlay could be empty merely because nothing had arrived
    // yet, so the check waits for the projector to be idle.
    EXPECT_TRUE(waitFor([&] { return !session.projector->isPushScheduled(); }));
    EXPECT_FALSE(overlay->hasRoot());
    session.overlayConfig.modify([](OverlayConfig& config) { config.fields.insert("moment"); });
    EXPECT_TRUE(waitFor([&] { return overlay->hasRoot(); }));

    view->controller().selectAdjacentMoment(1, NavigationDirection::down);
    EXPECT_TRUE(waitFor([&] { return display.clipLabel() == QStringLiteral("2/2"); }));
    EXPECT_TRUE(waitFor([&] { return display.clipBoundsSeconds() == std::pair(2.5, 4.0); }));

    // Another presenter ends this one; later changes here push nothing.
    PresentationSession other;
    // Only the owner is set, so this presentation brings no clip label of its own.
    other.owner = QUuid::createUuid();
    display.startPresenting(ProjectedContent::still(QImage(32, 18, QImage::Format_RGB32)), other);
    EXPECT_FALSE(view->isPresenting());
    EXPECT_FALSE(button()->isPresenting());
    EXPECT_FALSE(session.projector->hasRenderer());
    EXPECT_EQ(session.projector->subscriptionCount(), 0);
    view->controller().selectAdjacentMoment(-1, NavigationDirection::up);
    // Moving back to the first moment would make the label "1/2" if the screen were still pushing.
    // The pause gives such a late push time to show up.
    test::settleFor(50);
    EXPECT_EQ(display.clipLabel(), QString());
}

TEST_F(PresentingPlayback, PressingTheToggleTwiceLeavesNothingBehind) {
    ASSERT_TRUE(waitFor([&] { return button()->isEnabled(); })) << "the toggle waits for a player";
    button()->click();
    ASSERT_TRUE(view->isPresenting());
    // Lets the first push finish, so that the second click stops a presentation that has settled.
    EXPECT_TRUE(waitFor([&] { return !session.projector->isPushScheduled(); }));
    button()->click();
    EXPECT_FALSE(view->isPresenting());
    EXPECT_FALSE(display.isActive());
    EXPECT_FALSE(session.projector->hasRenderer());
    EXPECT_EQ(session.projector->subscriptionCount(), 0);
    EXPECT_EQ(button()->accessibleName(), QStringLiteral("Present"));
}

} // namespace
} // namespace vantorel
