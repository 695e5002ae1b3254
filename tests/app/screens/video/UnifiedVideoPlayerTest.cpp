// The unified player on real footage: clip times, skips kept to the clip, speed and sound, frame
// steps, a missing file and the end of the item.
#include <gtest/gtest.h>

#include <cmath>

#include "keys/RoutedKey.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "VideoTestSupport.h"

namespace vantorel {
namespace {

using test::waitVideo;

// The state is a member of the fixture while the players are locals of the test bodies, so it
// outlives the players that write to it.
struct UnifiedPlayer : ::testing::Test {
    void SetUp() override {
        // This hook must be set before open() builds a player, which then renders frames but sends
        // its sound to the "null" output. TearDown puts back a factory for default options, so
        // later tests don't inherit this one.
        UnifiedVideoPlayer::playerOptions = [] {
            return MediaPlayer::Options{MediaPlayer::VideoOutput::render, QStringLiteral("null")};
        };
    }
    void TearDown() override { UnifiedVideoPlayer::playerOptions = [] { return MediaPlayer::Options{}; }; }

    std::unique_ptr<UnifiedVideoPlayer> open(const std::filesystem::path& file, VideoPlayerConfiguration config) {
        auto player = std::make_unique<UnifiedVideoPlayer>(QString::fromStdString(file.string()), config, state);
        player->resize(480, 320);
        player->show();
        return player;
    }
    // The player's own clock and the shared state must both agree, since a seek may reach one
    // before the other. The 0.02 s tolerance is half a frame at 25 fps (1/25 = 0.04 s), so a
    // neighbouring frame does not pass. A player that doesn't exist yet counts as not landed.
    bool landedAt(UnifiedVideoPlayer& player, double seconds) {
        return waitVideo([&] {
            MediaPlayer* p = player.ownedPlayer();
            return p && std::abs(p->readTimeNow() - seconds) < 0.02 && std::abs(state.currentTime() - seconds) < 0.02;
        });
    }

    VideoPlayerState state{true, 1.0};
};

TEST_F(UnifiedPlayer, AClipReadsFromItsStartAndSkipsStayInsideIt) {
    VideoPlayerConfiguration config;
    config.autoPlay = false;
    config.clipStartMs = 10'000;
    config.clipEndMs = 30'000;
    auto player = open(test::videoClip("unified_40s.mp4", 40), config);
    // The state's duration is that of the whole 40 s file, not of the 20 s clip, hence the check
    // against 39.
    ASSERT_TRUE(waitVideo([&] { return !state.isLoading() && state.duration() > 39; }));
    ASSERT_TRUE(landedAt(*player, 10));

    // Seek requests are in file time, while the label counts from the clip start: 15 s in the file
    // reads as 15 - 10 = 5 s, out of 30 - 10 = 20 s.
    state.setRequestSeekTime(15.0);
    EXPECT_FALSE(state.requestSeekTime()); // performed and cleared
    ASSERT_TRUE(landedAt(*player, 15));
    EXPECT_EQ(player->timeText(), "00:05 / 00:20");

    state.setRequestSeekTime(12.0);
    ASSERT_TRUE(landedAt(*player, 12));
    // 12 - 5 = 7 s lies before the clip, so the skip stops at the clip start, 10 s.
    player->skip(-5);
    ASSERT_TRUE(waitVideo([&] { return std::abs(player->ownedPlayer()->readTimeNow() - 10) < 0.02; }));

    // The landing above is exact only to 0.02 s, so the step is measured from the time actually
    // read. A request for 0.01 s still moves a whole frame, 0.04 s, and the 0.005 s tolerance
    // rules out zero or two frames.
    const double before = player->ownedPlayer()->readTimeNow();
    state.setRequestStepSeconds(0.01); // one frame at 25 fps
    ASSERT_TRUE(waitVideo([&] { return std::abs(player->ownedPlayer()->readTimeNow() - (before + 0.04)) < 0.005; }));
}

TEST_F(UnifiedPlayer, ThePresentButtonPutsItsPlayerOnTheAudienceDisplayAndTakesItOff) {
    auto player = open(test::videoClip("unified_40s.mp4", 40), {});
    ASSERT_TRUE(waitVideo([&] { return !state.isLoading() && player->ownedPlayer(); }));
    auto& display = ExternalDisplayController::shared();
    EXPECT_EQ(player->presentIconName(), "arrow.up.left.and.arrow.down.right");
    // The audience display gets the very player this screen owns, not a second one on the same
    // file. The same call takes it off again, and the icon follows straight away in both
    // directions.
    player->toggleFullscreen();
    EXPECT_TRUE(display.isPresenting(player->presentationOwner()));
    EXPECT_EQ(display.currentMediaPlayer(), player->ownedPlayer());
    EXPECT_EQ(player->presentIconName(), "arrow.down.right.and.arrow.up.left");
    player->toggleFullscreen();
    EXPECT_FALSE(display.isActive());
    EXPECT_EQ(player->presentIconName(), "arrow.up.left.and.arrow.down.right");
}

TEST_F(UnifiedPlayer, FastSpeedsPlaySilentlyAndTheEndShowsTheRewindIcon) {
    VideoPlayerConfiguration config;
    auto player = open(test::videoClip("unified_2s.mp4", 2), config);
    MediaPlayer* media = player->ownedPlayer();
    ASSERT_TRUE(media);
    // Sound is cut at 4x and back at 3x, so the switch lies above 3. A speed beyond the range is
    // not refused but brought down to the maximum: 20 becomes 8.
    player->setSpeed(4);
    EXPECT_TRUE(media->isSoundSilenced());
    player->setSpeed(3);
    EXPECT_FALSE(media->isSoundSilenced());
    player->setSpeed(20);
    EXPECT_FLOAT_EQ(state.playbackSpeed(), 8);
    // Back to normal speed so the 2 s clip runs out by itself; the test never calls play, as the
    // default configuration starts playback.
    player->setSpeed(1);

    ASSERT_TRUE(waitVideo([&] { return state.isAtEnd(); }));
    EXPECT_FALSE(state.isPlaying());
    EXPECT_EQ(player->playIconName(), "arrow.counterclockwise");
    player->togglePlayPause(); // rewinds and plays again
    EXPECT_TRUE(state.isPlaying());
    EXPECT_FALSE(state.isAtEnd());
}

TEST_F(UnifiedPlayer, TheSpeedKeysStepAQuarterAndStopAtTheLimits) {
    VideoPlayerConfiguration config;
    config.autoPlay = false;
    config.keyScreen = AppScreen::liveCapture;
    auto player = open(test::videoClip("unified_2s.mp4", 2), config);
    const auto press = [&](const char* text) {
        RoutedKey key;
        key.chord = KeyChord::character(text);
        key.keymap = Keymap();
        return player->handleKey(key);
    };
    // The steps are clamped, not dropped, near a limit: 7.9 + 0.25 = 8.15 gives 8, and 0.4 - 0.25
    // = 0.15 gives 0.25. At the limit itself the speed stays put, yet the key still counts as
    // handled.
    struct Case {
        float from;
        const char* key;
        float to;
    } cases[] = {{1, "]", 1.25f}, {1, "[", 0.75f}, {7.9f, "]", 8}, {8, "]", 8}, {0.4f, "[", 0.25f}, {0.25f, "[", 0.25f}};
    for (const auto& c : cases) {
        player->setSpeed(c.from);
        EXPECT_TRUE(press(c.key));
        EXPECT_FLOAT_EQ(state.playbackSpeed(), c.to) << c.from << " " << c.key;
    }
}

TEST_F(UnifiedPlayer, AMissingFileShowsTheErrorAndRetryTriesAgain) {
    VideoPlayerConfiguration config;
    test::TempDir dir;
    auto player = open(dir / "missing.mp4", config);
    ASSERT_TRUE(waitVideo([&] { return state.hasError(); }));
    EXPECT_TRUE(player->isErrorShown());
    EXPECT_EQ(player->errorTitle(), "Unable to load video");
    EXPECT_FALSE(state.isLoading());
    // A retry is the same call as the first setup. It clears the error and returns to loading
    // before it comes back, so both are checked without waiting.
    player->setupPlayer();
    EXPECT_FALSE(state.hasError());
    EXPECT_TRUE(state.isLoading());
}

TEST_F(UnifiedPlayer, RequestsWithoutAPlayerStayPendingAndNoUrlSaysSo) {
    VideoPlayerConfiguration config;
    UnifiedVideoPlayer player(std::nullopt, config, state);
    player.setupPlayer();
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.errorMessage().value_or(""), "No video URL");
    // With no URL there is no media player to perform the seek, so the request keeps its value
    // instead of being cleared as in the clip test.
    state.setRequestSeekTime(3.0);
    EXPECT_EQ(state.requestSeekTime(), 3.0);
    player.setVolume(0);
    player.toggleMute();
    EXPECT_EQ(player.volumeIconName(), "speaker.slash.fill");
    player.setVolume(0.005f);
    EXPECT_FALSE(state.isMuted()); // raising the volume unmutes
    EXPECT_EQ(player.volumeIconName(), "speaker.fill");
}

} // namespace
} // namespace vantorel
