// A jump while a voice note plays over a clip: from the voice-over's sync to the voice heard at its
// new place, against a plain seek of an audio-only player over the same recording in the same run.
#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "../BenchGoal.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "screens/video/StageVoiceOver.h"
#include "screens/voice/StageVoiceOverPlayer.h"
#include "testing/TestMedia.h"

namespace vantorel::bench {

namespace {

using VoiceClock = std::chrono::steady_clock;

// The picture under the voice: the benchmark times only the voice.
class StillPicture final : public QObject, public VoiceOverPicture {
public:
    void holdForVoice() override {}
    void resumeAfterVoice() override {}
    MediaPlayer* voicePlayer() const override { return nullptr; }
    void setClipSoundLowered(bool) override {}
    // Says yes whichever voice-over is asked about, as there is only one here.
    bool isVoiceOver(const StageVoiceOver*) const override { return true; }
};

// Polls without sleeping, so that little waiting is added to the measured times. The condition is
// tested once more at the end, so one met during the last pass still counts after the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// Seconds from now until `player` has landed and plays on from `target`.
double heardAt(MediaPlayer& player, double target, const std::function<void()>& jump) {
    bool landed = false;
    double heard = -1;
    const auto start = VoiceClock::now();
    // Connected before the jump, so that a signal sent during the jump itself is not missed.
    auto seeks = QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64, bool) { landed = true; });
    auto ticks = QObject::connect(&player, &MediaPlayer::timeChanged, [&](double seconds) {
        // Ticks before the landing may still carry the old position. After it, the time must be
        // past the target, which shows that playback moves on: for a target of 12, 12.0 does not
        // count, 12.02 does and 12.6 does not.
        if (landed && heard < 0 && seconds > target && seconds < target + 0.5)
            heard = std::chrono::duration<double>(VoiceClock::now() - start).count();
    });
    jump();
    spinUntil([&] { return heard >= 0; });
    // The handlers write to this function's locals and the player outlives the call, so they must
    // be gone before it returns.
    QObject::disconnect(seeks);
    QObject::disconnect(ticks);
    return heard;
}

// Used for both players, so they differ in what drives them and not in their options.
MediaPlayer::Options silentAudio() {
    auto options = StageVoiceOverPlayer::audioOnly();
    options.audioOutput = QStringLiteral("null");
    return options;
}

void BM_VoiceNoteSeekToVoiceHeard(benchmark::State& state) {
    const auto file = test::TestMedia::make("bench-voice-60s.m4a", "-f lavfi -i sine=frequency=300:duration=60 -ac 1 -c:a aac");
    StageVoiceArm arm;
    arm.note.path = file.string();
    // The clip's 60 s match the recording's, and the voice starts at 10 s on the clip's player: a
    // sync to 22.0 should be heard at 12.0 in the recording.
    arm.clipStartMs = 10000;
    arm.clipEndMs = 70000;
    arm.startsOnPlayerAt = 10.0;
    StillPicture picture;
    auto voice = StageVoiceOverPlayer::make(arm, file, picture, silentAudio());
    MediaPlayer plain(silentAudio());
    plain.load(QString::fromStdString(file.string()));
    if (voice) voice->sync(10.0);
    // A null voice ends the test before the wait, whose condition dereferences it.
    if (!voice || !spinUntil([&] { return voice->audio().isLoaded() && plain.isLoaded(); })) {
        state.SkipWithError("the recording did not open");
        return;
    }
    double ours = 0, baseline = 0;
    int jumps = 0;
    for (auto _ : state) {
        // Gives 5, 12, 19 and so on to 54, then 11: forward and backward jumps with no target
        // repeated in 20 rounds, and at least 6 s of recording left after each.
        const double target = 5.0 + (jumps * 7) % 50;
        ++jumps;
        ours += heardAt(voice->audio(), target, [&] { voice->sync(10.0 + target); });
        baseline += heardAt(plain, target, [&] {
            plain.seek(target);
            plain.play();
        });
    }
    voice->stop();
    state.counters["voice_ms"] = benchmark::Counter(ours * 1000 / jumps);
    state.counters["plain_ms"] = benchmark::Counter(baseline * 1000 / jumps);
    // The ratio of the two totals, so long jumps weigh more than they would in a mean of ratios.
    state.counters["x_plain"] = benchmark::Counter(ours / baseline);
    goal(state, "goal_x_plain", 1.5);
}
// The time reported per iteration covers both jumps; the counters tell them apart.
BENCHMARK(BM_VoiceNoteSeekToVoiceHeard)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

} // namespace vantorel::bench
