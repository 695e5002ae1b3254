/*
 * Checks how a recorded voice is laid over a clip: where in the recording it starts, when it
 * freezes the picture, and what happens when the clip ends first. The tests build an arm from a
 * note and a clip range, make a player from it and feed it picture times through sync(), then read
 * back its position. A counting picture stands in for the video and records the holds, releases
 * and sound changes asked of it. The last test covers how a note's stored path is turned into a
 * file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "engines/voicenotes/VoiceNoteFiles.h"
#include "screens/video/FootageStage.h"
#include "screens/voice/StageVoiceOverPlayer.h"
#include "testing/TestMedia.h"

using namespace vantorel;

namespace {

// The picture a voice-over plays over, counting what the voice asks of it.
class CountingPicture final : public QObject, public VoiceOverPicture {
public:
    int holds = 0;
    int releases = 0;
    std::vector<bool> lowered;
    // Null until a test installs a voice-over, so until then the picture answers no when a
    // voice-over asks whether it is the current one.
    const StageVoiceOver* installed = nullptr;

    void holdForVoice() override { ++holds; }
    void resumeAfterVoice() override { ++releases; }
    MediaPlayer* voicePlayer() const override { return nullptr; }
    void setClipSoundLowered(bool down) override { lowered.push_back(down); }
    bool isVoiceOver(const StageVoiceOver* voiceOver) const override { return voiceOver == installed; }
};

std::filesystem::path voiceFile() {
    return test::TestMedia::make("voice-over-sine.m4a", "-f lavfi -i sine=frequency=300:duration=6 -ac 1 -c:a aac");
}

MediaPlayer::Options silentAudio() {
    auto options = StageVoiceOverPlayer::audioOnly();
    options.audioOutput = QStringLiteral("null");
    return options;
}

// Events are processed here because loading and the end of the voice arrive through the event
// loop; sleeping would hold them back.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Clip times are in milliseconds of the footage, while the player's start is in seconds: 10000
// becomes 10.0. The optional fromMs is the clip start the note was recorded against, which need
// not be the clip's present start.
StageVoiceArm arm(std::vector<VoiceNoteHold> holds, std::optional<int64_t> fromMs, int64_t startMs = 10000,
                  int64_t endMs = 20000) {
    StageVoiceArm a;
    a.note.path = voiceFile().string();
    a.note.holds = std::move(holds);
    a.note.fromMs = fromMs;
    a.clipStartMs = startMs;
    a.clipEndMs = endMs;
    a.startsOnPlayerAt = static_cast<double>(startMs) / 1000.0;
    return a;
}

} // namespace

TEST(StageVoiceOverPlayer, PlacesTheVoiceAfterATrimAndReplaysAHoldJustPassed) {
    CountingPicture picture;
    // The clip now starts 2.5 s after the start the note was recorded against.
    auto trimmed = StageVoiceOverPlayer::make(arm({}, 7500), voiceFile(), picture, silentAudio());
    ASSERT_NE(trimmed, nullptr);
    // 10000 - 7500 = 2500 ms of the recording belong to footage now cut away, so at the clip's
    // first frame the voice is already 2.5 s in.
    EXPECT_EQ(trimmed->presentation().voiceSkipMs, 2500);
    trimmed->sync(10.0);
    EXPECT_DOUBLE_EQ(trimmed->placedAt(), 2.5);
    EXPECT_TRUE(trimmed->isHeard());
    ASSERT_FALSE(picture.lowered.empty());
    EXPECT_TRUE(picture.lowered.back()) << "the clip sound goes down while the voice is heard";
    trimmed->stop();
    EXPECT_FALSE(picture.lowered.back());

    CountingPicture held;
    // The hold sits 3 s into the clip and lasts 1 s. At 13.050 the clip is at 3.050, within the 50
    // ms window, so the voice goes back to 3.0 and the picture is held. At 13.051 the hold counts
    // as done and its length is added: 3.051 + 1 = 4.051.
    auto voice = StageVoiceOverPlayer::make(arm({{3000, 1000}}, 10000), voiceFile(), held, silentAudio());
    ASSERT_NE(voice, nullptr);
    voice->sync(13.050);
    EXPECT_TRUE(voice->isHolding()) << "50 ms past the hold's frame replays the hold";
    EXPECT_DOUBLE_EQ(voice->placedAt(), 3.0);
    EXPECT_EQ(held.holds, 1);
    voice->sync(13.051);
    EXPECT_FALSE(voice->isHolding()) << "51 ms past it plays on";
    EXPECT_DOUBLE_EQ(voice->placedAt(), 4.051);
    EXPECT_GE(held.releases, 1);
}

TEST(StageVoiceOverPlayer, AVoiceThatComesInLaterLeavesTheClipSoundUntilThen) {
    CountingPicture picture;
    auto voice = StageVoiceOverPlayer::make(arm({}, 11500), voiceFile(), picture, silentAudio());
    ASSERT_NE(voice, nullptr);
    // The reverse of a trim: 11500 - 10000 = 1500 ms of clip come before the recording, and the
    // negative position counts down to its start.
    EXPECT_EQ(voice->presentation().voiceDelayMs, 1500);
    voice->sync(10.0);
    EXPECT_DOUBLE_EQ(voice->placedAt(), -1.5);
    EXPECT_FALSE(voice->isHeard());
    voice->stop();
    EXPECT_TRUE(picture.lowered.empty()) << "stopped before it came in: the clip sound was never lowered";

    // At 19.9 the clip is 9.9 s in and the voice would be at 9.9 - 1.5 = 8.4 s, beyond its 6 s, so
    // there is nothing for the clip end to wait for.
    voice->sync(19.9);
    EXPECT_FALSE(voice->isHeard()) << "past the end of the recording the voice stays silent";
    EXPECT_FALSE(voice->holdAtClipEnd());
}

TEST(StageVoiceOverPlayer, TheEndWaitsForTheVoiceThenRunsTheOwnersAction) {
    CountingPicture picture;
    // A 6 s voice over a 1 s clip: the picture waits at the end.
    auto voice = StageVoiceOverPlayer::make(arm({}, std::nullopt, 10000, 11000), voiceFile(), picture, silentAudio());
    ASSERT_NE(voice, nullptr);
    picture.installed = voice.get();
    bool finished = false;
    voice->setFinishedAtEnd([&] { finished = true; });
    voice->sync(10.0);
    // The seek needs a loaded file. Jumping to 5.8 s leaves about 0.2 s of voice, so the wait at
    // the end stays short.
    ASSERT_TRUE(waitUntil([&] { return voice->audio().isLoaded(); }));
    voice->audio().seek(5.8);
    EXPECT_TRUE(voice->holdAtClipEnd());
    EXPECT_TRUE(voice->isWaitingAtEnd());
    EXPECT_TRUE(waitUntil([&] { return finished; }, 8000));
    EXPECT_FALSE(voice->isHeard());
    EXPECT_GE(picture.releases, 1);
    // A recording that isn't there yields null instead of a silent player, so callers have to
    // check the result.
    EXPECT_EQ(StageVoiceOverPlayer::make(arm({}, std::nullopt), std::filesystem::path("/nonexistent.m4a"), picture), nullptr);
}

TEST(StageVoiceFiles, AStoredPathResolvesInsideItsBundleAndNeverClimbsOut) {
    const auto bundle = voiceFile().parent_path().parent_path();
    const auto relative = std::filesystem::relative(voiceFile(), bundle).string();
    const std::optional<std::filesystem::path> folder = bundle;
    VoiceNote note;
    note.path = voiceFile().string();
    EXPECT_EQ(video::FootageStageBase::findVoiceFile(note, std::nullopt), voiceFile()) << "absolute, as the reader resolves it";
    // Written out, this path leads back to the real recording, yet it is refused because it climbs
    // with "..".
    note.path = "media/../" + relative;
    EXPECT_EQ(video::FootageStageBase::findVoiceFile(note, folder), std::nullopt);
    note.path = "elsewhere/voice.m4a";
    EXPECT_EQ(video::FootageStageBase::findVoiceFile(note, folder), std::nullopt);
    note.path = "media/missing.m4a";
    EXPECT_EQ(video::FootageStageBase::findVoiceFile(note, folder), std::nullopt);
    EXPECT_EQ(video::FootageStageBase::findVoiceFile(note, std::nullopt), std::nullopt);
    EXPECT_NEAR(VoiceNoteFiles::length(voiceFile()).value_or(0), 6.0, 0.1);
}
