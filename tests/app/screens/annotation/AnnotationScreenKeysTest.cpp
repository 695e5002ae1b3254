// The drawing screen's keys on real footage: paused steps land on whole frames, Ctrl+R loads the
// game again from its start.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/annotation/AnnotationScreen.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"
#include "testing/WindowContext.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

// Each test runs once per frame rate. SetUp writes a project holding one game with a numbered clip
// at that rate, opens a window context on the bundle and moves to the annotation screen. Tests
// send keys with press() and read the outcome from the players with settlesOnFrame().
struct DrawingScreenKeys : ::testing::TestWithParam<int> {
    test::TempDir root;
    std::filesystem::path bundle = root / "Stepped.vantorel";
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        const int fps = GetParam();
        std::string projectId;
        {
            // Goes out of scope before the context opens the same bundle; the project id is copied
            // out because the context needs it afterwards.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Stepped", "Basketball");
            projectId = made.projectId;
            const auto clip = test::TestMedia::numberedClip(fps, 4);
            // The 4000 ms duration matches the 4 second clip. A failed assertion leaves SetUp with
            // a null context: GoogleTest then skips the test body but still runs TearDown, where
            // reset() on null does nothing.
            ASSERT_TRUE(made.database.saveVideo(made.gameId, clip.string(), "baseline", 4000, fps, 320, 180, "h264",
                                                std::nullopt, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Stepped", bundle,
                                            std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>()));
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::annotation);
    }
    void TearDown() override {
        // The context goes first, then the empty job waits its turn on the database queue, before
        // the fixture's members, the directory among them, are destroyed.
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    SyncedVideoPlayerManager& players() const { return context->playerManager(); }
    // Hands the chord straight to the window's key router with a default keymap, so no widget
    // needs keyboard focus. The tests take a true result as the key having been handled.
    bool press(KeyChord chord) const {
        RoutedKey key;
        key.chord = std::move(chord);
        key.keymap = Keymap();
        return WindowState::of(context->services())->keyRouter().route(key, AppScreen::annotation);
    }
    // The frame the players stand on once they settle within a tenth of a frame of one.
    bool settlesOnFrame(int64_t frame) const {
        const double fps = GetParam();
        // Time times rate gives a fractional frame number: at 25 fps frame 27 is 1.08 s, and 0.1
        // of a frame allows 4 ms either way. It polls because a seek may finish after the call
        // returns.
        return test::waitVideo([&] { return std::abs(players().currentTime() * fps - static_cast<double>(frame)) < 0.1; });
    }
};

TEST_P(DrawingScreenKeys, PausedArrowStepsLandOnConsecutiveFramesAndCtrlRLoadsTheGameFromItsStart) {
    const int fps = GetParam();
    AnnotationScreen screen(*context, *navigation);
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    ASSERT_TRUE(test::waitVideo([&] { return players().playerCount() == 1 && players().duration() > 3; }));
    // Every later check counts in frames of this rate, so the players must report it before any
    // stepping starts.
    ASSERT_TRUE(test::waitVideo([&] { return std::abs(players().detectedFrameRate() - fps) < 0.01; }));
    players().pause();
    const int64_t start = fps; // one second in
    players().seek(1.0, true);
    ASSERT_TRUE(settlesOnFrame(start)) << players().currentTime();

    // Each step has to settle before the next key goes out, so a skipped or doubled frame shows at
    // the step that caused it. At 25 fps the frames are 26, 27, 28 and 29.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(press(KeyChord::named(NamedKey::right)));
        ASSERT_TRUE(settlesOnFrame(start + i)) << "step " << i << " forward at " << players().currentTime();
    }
    // Starts at 3 because the players already stand on start + 4. The last step returns to start,
    // which the check after R relies on.
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(press(KeyChord::named(NamedKey::left)));
        ASSERT_TRUE(settlesOnFrame(start + i)) << "step back to " << i << " at " << players().currentTime();
    }
    EXPECT_FALSE(players().isPlaying());

    // R alone picks the rectangle and leaves the footage; Ctrl+R loads it afresh, paused at its start.
    ASSERT_TRUE(press(KeyChord::character("R")));
    EXPECT_EQ(screen.manager().currentTool(), AnnotationToolType::rectangle);
    EXPECT_TRUE(settlesOnFrame(start));
    // The footage was paused until now; playing first makes the paused check after Ctrl+R mean
    // something.
    players().play();
    ASSERT_TRUE(press(KeyChord::character("r", KeyModifiers::command)));
    EXPECT_FALSE(players().isPlaying());
    // Playback was near one second, so a time under 0.01 shows a return to the start.
    ASSERT_TRUE(test::waitVideo([&] { return players().playerCount() == 1 && players().currentTime() < 0.01; }))
        << players().currentTime();
    // Checked again after loading, since playback could resume once the player is ready.
    EXPECT_FALSE(players().isPlaying());
}

// A frame lasts a whole 40 ms at 25 fps but 33.33 ms at 30, so steps rounded to milliseconds would
// drift only at the second rate.
INSTANTIATE_TEST_SUITE_P(FramesPerSecond, DrawingScreenKeys, ::testing::Values(30, 25));

} // namespace
} // namespace vantorel
