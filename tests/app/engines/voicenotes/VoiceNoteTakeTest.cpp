/*
 * Runs whole voice note takes, in which a voice is recorded while a clip plays and the picture can
 * be held. A take is prepared, counts down, records, switches between recording and holding, and
 * ends in keep or close. The tests check where holds land on the clip, what the save callback
 * receives and which report comes back. Audio sources and the countdown step are static and shared
 * by all takes, and only one take may be open at a time, so a take left open would affect the
 * next.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "../PlaybackFixtures.h"
#include "engines/voicenotes/VoiceNoteTake.h"
#include "testing/TempDir.h"
#include "ui/ToastManager.h"

using namespace vantorel;

namespace {

using Stage = VoiceNoteTake::Stage;

// A take over seconds 2 to 4 of a frame-stamped clip, with an FFmpeg test source standing in for
// the microphone in real time (this machine has none). The countdown is shortened; the picture
// draws nothing.
class VoiceNoteTaking : public ::testing::Test {
protected:
    test::TempDir dir;
    decltype(AudioCapture::sources) previous = AudioCapture::sources;
    // Read before SetUp shortens the step, because members are initialised first; TearDown puts
    // this value back.
    double previousStep = VoiceNoteTake::countdownStepSeconds;

    // Three steps of 0.05 s make the countdown last about 0.15 s.
    void SetUp() override { VoiceNoteTake::countdownStepSeconds = 0.05; }
    void TearDown() override {
        AudioCapture::sources = previous;
        VoiceNoteTake::countdownStepSeconds = previousStep;
    }
    void useSource(const std::string& lavfi) {
        AudioCapture::sources = [lavfi] { return std::vector<AudioCapture::Source>{{"lavfi", lavfi}}; };
    }
    // Player, countdown and recorder all advance through the event loop, so waiting has to process
    // events. The result is asked anew after the loop, which lets a condition met in the last
    // slice count.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Without a file the take uses a 10 s clip. The target gives its range in milliseconds and the
    // picture in seconds, and both must name the same stretch, 2000 to 4000 and 2.0 to 4.0. Video
    // is discarded and sound goes to a null output.
    std::unique_ptr<VoiceNoteTake> take(std::optional<std::filesystem::path> file = std::nullopt) {
        const auto clip = file.value_or(test::playbackClip("voice-take-10s.mp4", 10));
        VoiceNoteTarget target{"playlist-1", "clip-1", "Press Break", 2000, 4000};
        return std::make_unique<VoiceNoteTake>(target, VoiceNotePicture{{2.0, 4.0}, VoiceNotePicture::asset(clip)},
                                               dir / "media", nullptr,
                                               MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    }
    // Prepares, counts down and waits until the voice is being recorded.
    static void startRecording(VoiceNoteTake& take) {
        take.prepare();
        // A fatal assertion leaves only this helper and not the calling test, so after a failure
        // here the test goes on with a take that is not recording.
        ASSERT_TRUE(waitFor([&] { return !take.phase().is(Stage::preparing); }));
        ASSERT_EQ(take.phase(), VoiceNoteTake::Phase::of(Stage::ready));
        take.startCountdown();
        // The countdown shows 3 at once, before any step has passed.
        EXPECT_EQ(take.phase(), VoiceNoteTake::Phase::countdown(3));
        ASSERT_TRUE(waitFor([&] { return take.phase().is(Stage::recording); }));
    }
};

} // namespace

TEST_F(VoiceNoteTaking, HoldsArePlacedOnTheClipAndTheKeptRecordingIsHandedOverWithThem) {
    // The arealtime filter paces the source like a real microphone. Without it the sound would
    // arrive as fast as it can be generated, and recorder time would run away from the picture.
    useSource("sine=frequency=440:sample_rate=48000,arealtime");
    auto recording = take();
    startRecording(*recording);
    // The clip is silent during a take, so its sound cannot get into the recording.
    EXPECT_TRUE(recording->picture().player().isMuted());

    ASSERT_TRUE(waitFor([&] { return recording->picture().time() > 2.5; }));
    recording->toggleHold();
    ASSERT_EQ(recording->phase(), VoiceNoteTake::Phase::of(Stage::holding));
    ASSERT_TRUE(recording->pauses().openAtMs.has_value());
    // The recorder keeps running during a hold. Waiting for 0.3 s more of its time is what makes
    // the hold at least 300 ms long further down.
    const double held = recording->recorder().currentTime();
    ASSERT_TRUE(waitFor([&] { return recording->recorder().currentTime() > held + 0.3; }));
    // The hold is on the frame the picture stopped on, to the millisecond.
    const int64_t heldAt = *recording->pauses().openAtMs;
    // Holds count from the start of the range: the picture was past 2.5 s, which is 500 ms after
    // 2.0 s. The lower bound leaves 50 ms of play for the frame it stopped on, the upper one
    // allows for a slow machine.
    EXPECT_GE(heldAt, 450);
    EXPECT_LT(heldAt, 1500);
    const double frozen = recording->picture().player().readTimeNow();
    EXPECT_NEAR(frozen - 2.0, heldAt / 1000.0, 0.001) << "the picture stood on the held frame";
    recording->toggleHold(); // Play On
    EXPECT_EQ(recording->phase(), VoiceNoteTake::Phase::of(Stage::recording));
    ASSERT_EQ(recording->pauses().holds.size(), 1u);
    // Playing on closes the open hold without moving it; only its length is added.
    EXPECT_EQ(recording->pauses().holds[0].atMs, heldAt);
    EXPECT_GE(recording->pauses().holds[0].durMs, 300);

    // The voice may go on after the picture has reached the end of its range, but there is no
    // running picture left to hold.
    ASSERT_TRUE(waitFor([&] { return recording->isPastTheEnd(); }));
    EXPECT_FALSE(recording->canHold());
    recording->toggleHold();
    EXPECT_EQ(recording->phase(), VoiceNoteTake::Phase::of(Stage::recording)) << "no hold after the clip ended";

    std::optional<VoiceNoteTakeResult> stored;
    // The callback stands for storing the note. It gets the staged file and the holds, and its
    // return value decides whether the report is a success.
    const auto report = recording->keep([&](const VoiceNoteTakeResult& result) {
        stored = result;
        return true;
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(std::filesystem::exists(stored->staged));
    // The start of the range goes along because the holds are relative to it.
    EXPECT_EQ(stored->fromMs, 2000);
    EXPECT_EQ(stored->holds, recording->pauses().holds);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->succeeded);
    EXPECT_EQ(report->log, "voice note saved");
    EXPECT_TRUE(recording->isClosed());
    EXPECT_FALSE(VoiceNoteRecorder::isAnyInUse());

    ToastManager toasts;
    report->show(toasts);
    EXPECT_TRUE(toasts.showToast());
    // Only the start of the time is compared, since the exact length depends on how long the waits
    // took.
    EXPECT_TRUE(toasts.toastMessage().startsWith(QStringLiteral("Voice note saved (0:0"))) << toasts.toastMessage().toStdString();
    EXPECT_EQ(toasts.toastIcon(), QStringLiteral("checkmark.circle.fill"));
}

TEST_F(VoiceNoteTaking, EachWayATakeEndsIsReportedAndKeepsNothingWhenNotStored) {
    // The value of stores is what the save callback answers. The silent case would answer true, so
    // its failed report cannot come from storing.
    struct Case {
        const char* source;
        bool stores;
        const char* log;
    };
    for (const Case& c : {Case{"sine=frequency=440:sample_rate=48000,arealtime", false, "voice note could not be saved"},
                          Case{"anullsrc=sample_rate=48000,arealtime", true, "voice note discarded: no sound from the microphone"}}) {
        SCOPED_TRACE(c.log);
        useSource(c.source);
        auto recording = take();
        startRecording(*recording);
        const bool silent = std::string(c.source).starts_with("anullsrc");
        if (silent) {
            // Silence is not claimed at the start of a recording; it needs time without sound,
            // which is why the test waits for it.
            EXPECT_FALSE(recording->isSilent());
            ASSERT_TRUE(waitFor([&] { return recording->isSilent(); })) << "no sound for more than 2 s";
        } else {
            // Some sound has to be recorded first, or this take could end as silent and never
            // reach the callback.
            ASSERT_TRUE(waitFor([&] { return recording->recorder().elapsed() > 0.3; }));
        }
        int saves = 0;
        const auto report = recording->keep([&](const VoiceNoteTakeResult&) {
            ++saves;
            return c.stores;
        });
        ASSERT_TRUE(report.has_value());
        EXPECT_FALSE(report->succeeded);
        EXPECT_EQ(report->log, c.log);
        // A silent take is dropped before the callback is asked, while a take with sound asks
        // exactly once even if storing then fails.
        EXPECT_EQ(saves, silent ? 0 : 1);
        EXPECT_TRUE(recording->isClosed());
    }
}

TEST_F(VoiceNoteTaking, AMissingPictureFailsTheTakeAndAClosedCountdownNeverRecords) {
    useSource("sine=frequency=440:sample_rate=48000,arealtime");
    auto missing = take(dir / "gone.mp4");
    missing->prepare();
    ASSERT_TRUE(waitFor([&] { return !missing->phase().is(Stage::preparing); }));
    EXPECT_EQ(missing->phase(), VoiceNoteTake::Phase::of(Stage::failed));
    // A failed take stays failed; the countdown starts only from a ready one.
    missing->startCountdown();
    EXPECT_EQ(missing->phase(), VoiceNoteTake::Phase::of(Stage::failed));
    missing->close();
    EXPECT_FALSE(VoiceNoteRecorder::isAnyInUse());

    auto counting = take();
    counting->prepare();
    ASSERT_TRUE(waitFor([&] { return counting->phase().is(Stage::ready); }));
    counting->startCountdown();
    // A second prepare during the countdown must not throw the take back to preparing.
    counting->prepare(); // once only
    EXPECT_EQ(counting->phase(), VoiceNoteTake::Phase::countdown(3));
    counting->close();
    // Closing twice is allowed, so an owner need not keep track of whether it has closed the take.
    counting->close();
    QElapsedTimer wait;
    // 300 ms is twice the shortened countdown of three 50 ms steps, so a timer that survived the
    // close would have started the recorder by then.
    wait.start();
    while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(counting->recorder().phase(), VoiceNoteRecorder::Phase::idle);
    EXPECT_EQ(counting->phase(), VoiceNoteTake::Phase::countdown(3)) << "closing changes no phase";
}

TEST_F(VoiceNoteTaking, RefusalsComeInTheirOrder) {
    useSource("sine=frequency=440:sample_rate=48000,arealtime");
    EXPECT_FALSE(VoiceNoteTake::refusal(false).has_value());
    // No take is open yet, so presenting alone is enough for a refusal.
    EXPECT_EQ(VoiceNoteTake::refusal(true)->log, "voice note refused: presenting");
    auto open = take();
    open->prepare();
    ASSERT_TRUE(waitFor([&] { return !open->phase().is(Stage::preparing); }));
    // Both reasons apply now, and presenting is named first. The open take is reported only when
    // nothing is being presented.
    EXPECT_EQ(VoiceNoteTake::refusal(true)->log, "voice note refused: presenting");
    EXPECT_EQ(VoiceNoteTake::refusal(false)->log, "voice note refused: another take is open");
    EXPECT_EQ(VoiceNoteTake::refusal(false)->text.text,
              "A voice note is open in another window — finish or cancel it first.");
    // Closing gives the single place free again, without the take having recorded anything.
    open->close();
    EXPECT_FALSE(VoiceNoteTake::refusal(false).has_value());
}
