// The footage stage lands only the latest request (and says which key a time bar follows), ducks the footage under a voice, waits for
// the voice before it reports the end, and serves later requests from the players it emptied.
#include <gtest/gtest.h>

#include <QPointer>

#include <mpv/client.h>

#include "engines/voicenotes/VoiceNoteFiles.h"
#include "screens/video/FootageStage.h"
#include "VideoTestSupport.h"

namespace vantorel {
namespace {

using test::waitVideo;
using Stage = video::FootageStage<std::string>;

// Stands in for the voice-note subsystem's voice-over.
struct FakeVoice : StageVoiceOver {
    bool speaking = false;
    // The start value of -1 lies outside the level the tests hand out, so reading 0.8 back proves
    // that the stage called setVolume.
    float volume = -1;
    // Holds the stage's action without running it, so that a test picks the moment at which the
    // voice ends.
    std::function<void()> finished;
    void stop() override {}
    void sync(double) override {}
    // Answering true makes the stage keep back its end report until the stored action is called.
    bool holdAtClipEnd() override { return speaking; }
    void setFinishedAtEnd(std::function<void()> action) override { finished = std::move(action); }
    void setVolume(float v) override { volume = v; }
};

// Player options, voice factory and voice file lookup are statics shared by all stages, so they
// must be set before a stage uses them and put back after each test. SetUp discards the video and
// sends the sound to mpv's null output, so the tests need neither a window nor a sound device.
struct FootageStageTest : ::testing::Test {
    void SetUp() override {
        video::FootageStageBase::playerOptions = [] {
            return MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")};
        };
    }
    void TearDown() override {
        video::FootageStageBase::playerOptions = [] { return MediaPlayer::Options{}; };
        // The factories set by the tests capture locals by reference, and those are gone once the
        // test body returns; left in place, a later stage would call into dead variables.
        video::FootageStageBase::makeVoiceOver = nullptr;
        video::FootageStageBase::findVoiceFile = VoiceNoteFiles::existingURL;
    }
};

TEST_F(FootageStageTest, TwoQuickShowsLandOnlyTheSecond) {
    Stage stage;
    const auto a = test::videoClip("stage_a.mp4", 2);
    const auto b = test::videoClip("stage_b.mp4", 2, "testsrc");
    std::vector<std::string> shownKeys;
    Stage::Hooks hooks;
    hooks.shown = [&](const Stage::Shown& shown) { shownKeys.push_back(shown.key); };
    using Presented = std::pair<std::optional<std::string>, bool>;
    // The flag beside the key says whether that key is settled. With nothing shown or loading the
    // fallback comes back with true; during a first load there is no key and false; while "a"
    // loads over "b" the answer is "b" with false.
    const std::optional<std::string> fallback = "fallback";
    EXPECT_EQ(stage.presentedKey(fallback), (Presented{"fallback", true})) << "nothing shown, nothing loading";
    stage.show({"a", a, {}}, false, hooks);
    stage.show({"b", b, {}}, true, hooks);
    EXPECT_EQ(stage.currentPlayer(), nullptr);
    EXPECT_TRUE(stage.isBusy());
    EXPECT_EQ(stage.presentedKey(fallback), (Presented{std::nullopt, false})) << "loading, nothing shown";
    ASSERT_TRUE(waitVideo([&] { return stage.shown().has_value(); }));
    // Both requests carry the same hooks, so a landing of "a" would have left its key here too.
    EXPECT_EQ(shownKeys, std::vector<std::string>{"b"});
    EXPECT_EQ(stage.shown()->key, "b");
    EXPECT_EQ(stage.presentedKey(fallback), (Presented{"b", true}));
    EXPECT_TRUE(waitVideo([&] { return stage.isPlaying(); }));

    stage.show({"a", a, {}}, false, hooks);
    EXPECT_EQ(stage.presentedKey(fallback), (Presented{"b", false})) << "the old footage stays while the new loads";
    stage.unload(); // the pending landing is dropped when it returns
    EXPECT_FALSE(stage.shown());
    EXPECT_FALSE(stage.loadingKey());
    EXPECT_EQ(stage.presentedKey(fallback), (Presented{"fallback", true}));
    // The condition never holds, so this is a plain wait that gives the dropped landing time to
    // turn up if it were still coming.
    test::waitVideo([] { return false; }, 600);
    EXPECT_EQ(shownKeys, std::vector<std::string>{"b"});
}

TEST_F(FootageStageTest, DuckingLowersTheFootageAndTheEndWaitsForTheVoice) {
    const auto clip = test::videoClip("stage_short.mp4", 1);
    FakeVoice* voice = nullptr;
    // Any note resolves to the clip's path, so "note.m4a" need not exist; the fake never opens
    // what it is given.
    video::FootageStageBase::findVoiceFile = [clip](const VoiceNote&, const std::optional<std::filesystem::path>&) {
        return std::optional(clip);
    };
    video::FootageStageBase::makeVoiceOver = [&](const StageVoiceArm&, const std::filesystem::path&, VoiceOverPicture&) {
        auto made = std::make_unique<FakeVoice>();
        // The raw pointer is taken before ownership moves out with the return value, and is good
        // only as long as the stage keeps this voice.
        voice = made.get();
        return std::unique_ptr<StageVoiceOver>(std::move(made));
    };
    Stage stage;
    stage.clipSoundUnderVoice = [] { return ClipSoundUnderVoice::quiet; };
    int ends = 0;
    std::vector<std::string> ended;
    stage.onEnds([&](const std::string& key) { ended.push_back(key); });
    Stage::Hooks hooks;
    hooks.voice = [](const std::string&) { return std::optional(StageVoiceArm{VoiceNote{"note.m4a", {}, 0}, 0, 1000, 0}); };
    hooks.level = [] { return 0.8f; };
    hooks.end = [&] { ++ends; };
    stage.show({"clip", clip, {}}, false, hooks);
    ASSERT_TRUE(waitVideo([&] { return stage.shown().has_value(); }));
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->volume, 0.8f);
    stage.setClipSoundLowered(true);
    // Quiet leaves a tenth of the level: 0.8 becomes 0.08. The tolerance absorbs the rounding of
    // 0.8f when it widens to double.
    EXPECT_NEAR(stage.footageVolume(), 0.08, 1e-6);
    stage.setClipSoundLowered(false);
    EXPECT_NEAR(stage.footageVolume(), 0.8, 1e-6);

    // Must be set before the clip runs out, since the stage asks holdAtClipEnd then.
    voice->speaking = true;
    stage.currentPlayer()->play();
    ASSERT_TRUE(waitVideo([&] { return static_cast<bool>(voice->finished); }));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(ended.empty());
    // The reports follow within this call, so the hook and the onEnds listener are checked without
    // another wait.
    voice->finished();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ended, std::vector<std::string>{"clip"});
}

TEST_F(FootageStageTest, AMissingVoiceFilePlaysTheFootageWithoutVoice) {
    const auto clip = test::videoClip("stage_short.mp4", 1);
    bool built = false;
    video::FootageStageBase::makeVoiceOver = [&](const StageVoiceArm&, const std::filesystem::path&, VoiceOverPicture&) {
        built = true;
        return std::unique_ptr<StageVoiceOver>();
    };
    Stage stage;
    Stage::Hooks hooks;
    hooks.voice = [](const std::string&) { return std::optional(StageVoiceArm{VoiceNote{"/no/such/note.m4a", {}, 0}, 0, 1000, 0}); };
    stage.show({"clip", clip, {}}, true, hooks);
    ASSERT_TRUE(waitVideo([&] { return stage.shown().has_value(); }));
    // The factory here returns null, so a null voiceOver alone would not show that it was never
    // asked; this flag does.
    EXPECT_FALSE(built);
    EXPECT_EQ(stage.voiceOver(), nullptr);
}

TEST_F(FootageStageTest, ASparePlayerServesALaterRequestAsANewOneWould) {
    const auto clip = test::videoClip("stage_short.mp4", 1);
    Stage stage;
    std::vector<std::string> ended;
    stage.onEnds([&](const std::string& key) { ended.push_back(key); });
    int firstClipTicks = 0;
    Stage::Hooks first;
    // The first clip's screen tunes its player and ties itself to it.
    first.dress = [&](MediaPlayer* player) {
        // All three values differ from those of a new player, so any that survives the emptying
        // shows up in the checks below.
        player->setRate(2);
        player->setVolume(30);
        player->setSoundSilenced(true);
        // With the player itself as context the connection lasts as long as the player does, so a
        // kept player stays tied unless the stage cuts it.
        QObject::connect(player, &MediaPlayer::timeChanged, player, [&] { ++firstClipTicks; });
    };
    stage.show({"a", clip, {}}, true, first);
    ASSERT_TRUE(waitVideo([&] { return stage.isPlaying(); }));
    // A QPointer turns null when its object is deleted, which is how the test tells a kept player
    // from a freed one.
    const QPointer<MediaPlayer> spare = stage.currentPlayer();
    stage.show({"b", clip, {}}, false, {});
    ASSERT_TRUE(waitVideo([&] { return stage.currentPlayer() != nullptr; }));
    waitVideo([] { return false; }, 100); // a player let go would be gone by now
    ASSERT_TRUE(spare) << "the emptied player is kept";
    EXPECT_EQ(spare->status(), MediaPlayer::Status::idle);

    MediaPlayer* served = nullptr;
    Stage::Hooks later;
    // Runs inside show, before the landing, so the player chosen for "c" is known without waiting.
    later.prepare = [&](MediaPlayer* player) { served = player; };
    stage.show({"c", clip, {}}, false, later);
    EXPECT_EQ(served, spare.data());
    ASSERT_TRUE(waitVideo([&] { return stage.currentPlayer() == spare.data(); }));
    MediaPlayer& player = *spare;
    EXPECT_TRUE(waitVideo([&] { return player.isPaused(); }));
    EXPECT_EQ(player.rate(), 1.0);
    EXPECT_FALSE(player.isMuted());
    EXPECT_FALSE(player.isSoundSilenced());
    double volume = 0;
    // Volume and speed are read from mpv itself, because the wrapper's own values could be reset
    // while mpv still held 30 and 2.
    ASSERT_GE(mpv_get_property(player.handle(), "volume", MPV_FORMAT_DOUBLE, &volume), 0);
    EXPECT_EQ(volume, 100);
    double speed = 0;
    ASSERT_GE(mpv_get_property(player.handle(), "speed", MPV_FORMAT_DOUBLE, &speed), 0);
    EXPECT_EQ(speed, 1);

    // Counted just before playback, whose time changes would raise the number if the first clip's
    // connection were still there.
    const int ticksBefore = firstClipTicks;
    ended.clear();
    player.play();
    ASSERT_TRUE(waitVideo([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<std::string>{"c"});
    EXPECT_EQ(firstClipTicks, ticksBefore) << "the first clip's ties to the player are cut";
}

} // namespace
} // namespace vantorel
