/*
 * Runs a voice-over against the real multi-angle playback manager, with one angle loaded and no
 * audible or visible output. The rig loads a generated game, installs a voice note for a clip
 * range and starts playback at the clip's start; from there the voice-over freezes and releases
 * the angles by itself. Loading, seeking and playback are asynchronous, so the tests wait for a
 * state and then check times within a tolerance. The order matters: load the game, install the
 * note, seek, then play.
 */
#include <gtest/gtest.h>

#include "../../engines/PlaybackTestSupport.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/voice/SyncedVoiceOver.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;

namespace {

std::filesystem::path syncedVoiceFile() {
    return test::TestMedia::make("synced-voice-sine.m4a", "-f lavfi -i sine=frequency=300:duration=6 -ac 1 -c:a aac");
}

// One angle of a 12 s game on a real mpv player that shows nothing and makes no sound.
struct SyncedRig {
    // Declared before the manager, so the folder is destroyed after the manager that was given its
    // path.
    test::TempDir bundle;
    SyncedVideoPlayerManager manager{[] {
        return std::make_unique<MpvAnglePlayer>(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, "null"});
    }};
    int finished = 0;

    SyncedRig() {
        // The option factory is static and shared by all voice-overs, so it is replaced before a
        // note is installed, and the destructor puts the audio-only default back.
        SyncedVoiceOver::audioOptions = [] {
            auto options = StageVoiceOverPlayer::audioOnly();
            options.audioOutput = QStringLiteral("null");
            return options;
        };
    }
    ~SyncedRig() {
        SyncedVoiceOver::audioOptions = [] { return StageVoiceOverPlayer::audioOnly(); };
    }

    bool load() {
        FootageVideo video;
        video.videoId = "a";
        video.filePath = test::TestMedia::make("synced-voice-game.mp4",
                                               "-f lavfi -i testsrc2=size=320x180:rate=25:duration=12 -f lavfi -i "
                                               "sine=frequency=440:duration=12 -c:v libx264 -preset veryfast -g 25 "
                                               "-pix_fmt yuv420p -c:a aac -shortest")
                             .string();
        bool done = false;
        manager.ensureGameLoaded(
            "g", [video](const std::string&) { return std::vector<FootageVideo>{video}; }, bundle.path(), 0,
            [&] { done = true; });
        if (!test::waitUntil([&] { return done; }, 30'000)) return false;
        // A loaded game doesn't mean a player that can seek. The active item's readiness is
        // awaited separately, so that the tests' first seek has something to act on.
        manager.setSingleAngleMode(true);
        bool ready = false;
        manager.waitUntilActiveItemReady(10, [&] { ready = true; });
        return test::waitUntil([&] { return ready; });
    }

    bool install(std::vector<VoiceNoteHold> holds, int64_t startMs, int64_t endMs,
                 std::filesystem::path file = syncedVoiceFile()) {
        VoiceNote note;
        note.path = file.string();
        note.holds = std::move(holds);
        // Recorded against the same start the clip has now, so the voice begins with the clip,
        // without a skip or a delay.
        note.fromMs = startMs;
        return SyncedVoiceOver::install(manager, note, startMs, endMs, static_cast<double>(startMs) / 1000.0,
                                        std::nullopt, [this] { ++finished; });
    }

    // A seek that reports failure leaves the flag false, so it ends as a timeout and play() is
    // never called from the wrong place.
    bool startAt(double seconds) {
        bool landed = false;
        manager.seek(seconds, true, [&](bool ok) { landed = ok; });
        if (!test::waitUntil([&] { return landed; })) return false;
        manager.play();
        return true;
    }

    // Null when no voice-over is installed, or when the installed one is of another type.
    SyncedVoiceOver* voice() const { return dynamic_cast<SyncedVoiceOver*>(manager.voiceOver().get()); }
    double time() const { return manager.player(0)->currentTime(); }
};

} // namespace

TEST(SyncedVoiceOver, TheAnglesStandStillOnAHoldUnderTheVoiceAndThenPlayOn) {
    SyncedRig rig;
    ASSERT_TRUE(rig.load());
    // A hold of 0.8 s, 1 s into a clip from 2 s to 10 s.
    ASSERT_TRUE(rig.install({{1000, 800}}, 2000, 10000));
    ASSERT_NE(rig.voice(), nullptr);
    ASSERT_TRUE(rig.startAt(2.0));
    ASSERT_TRUE(test::waitUntil([&] { return rig.manager.isFrozen(); }, 5000)) << "the picture stops on the hold";
    // The clip starts at 2 s and the hold is 1 s in, so the picture should stand at 3.0. The
    // tolerance allows for a few frames of 0.04 s before the freeze takes effect.
    EXPECT_NEAR(rig.time(), 3.0, 0.15);
    EXPECT_TRUE(rig.manager.isPlaying()) << "a held picture still counts as playing";
    EXPECT_TRUE(rig.voice()->voice().isHeard());
    EXPECT_NEAR(rig.manager.player(0)->volume(), 0.3, 1e-9) << "the clip sound is lowered while the voice talks";

    // Released, the picture goes on past the hold instead of being placed on it again.
    ASSERT_TRUE(test::waitUntil([&] { return !rig.manager.isFrozen() && rig.time() > 3.4; }, 5000));
    EXPECT_FALSE(rig.voice()->voice().isHolding());
    // While the picture stood still the voice went on. With the picture at 3.4 s, for example, the
    // clip is 1.4 s in and the voice at about 2.2 s.
    EXPECT_NEAR(rig.voice()->voice().audio().currentTime() - (rig.time() - 2.0), 0.8, 0.25)
        << "the voice runs 0.8 s ahead of the clip after the hold";

    rig.manager.pause();
    EXPECT_FALSE(rig.voice()->voice().isHeard());
    EXPECT_NEAR(rig.manager.player(0)->volume(), 1.0, 1e-9) << "paused: the clip sound comes back";
}

TEST(SyncedVoiceOver, TheClipEndWaitsForTheVoiceAndANoteThatCannotPlayInstallsNone) {
    SyncedRig rig;
    ASSERT_TRUE(rig.load());
    // A 6 s voice over a 1 s clip.
    ASSERT_TRUE(rig.install({}, 4000, 5000));
    ASSERT_TRUE(rig.startAt(4.0));
    ASSERT_TRUE(test::waitUntil([&] { return rig.time() >= 5.0; }, 5000));
    // The question has an effect: when the voice still has something to say, asking it freezes the
    // angles at the clip end.
    EXPECT_TRUE(SyncedVoiceOver::holdsClipEnd(rig.manager));
    EXPECT_TRUE(rig.manager.isFrozen());
    EXPECT_TRUE(SyncedVoiceOver::holdsClipEnd(rig.manager)) << "asked again on the next tick, it still waits";
    // About 1 s of the 6 s voice has played by now; the jump cuts the remaining wait to roughly
    // 0.2 s.
    rig.voice()->voice().audio().seek(5.8);
    ASSERT_TRUE(test::waitUntil([&] { return rig.finished == 1; }, 8000)) << "the screen's end runs once the voice is done";
    EXPECT_FALSE(SyncedVoiceOver::holdsClipEnd(rig.manager));

    // A failed install also removes the voice-over that was there before, so the old voice can't
    // play over the next clip.
    EXPECT_FALSE(rig.install({}, 4000, 5000, "/nonexistent/voice.m4a"));
    EXPECT_EQ(rig.manager.voiceOver(), nullptr);
    EXPECT_FALSE(SyncedVoiceOver::holdsClipEnd(rig.manager));
    EXPECT_FALSE(SyncedVoiceOver::install(rig.manager, std::nullopt, 0, 1000, 0, std::nullopt, {}));
}
