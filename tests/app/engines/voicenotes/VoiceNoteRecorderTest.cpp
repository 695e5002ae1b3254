/*
 * Runs the voice note recorder through whole takes and checks its phases, its sound levels and the
 * file it leaves. A take goes from prepare to start, runs until its time limit and is closed by
 * finish, which reports it as kept, silent or failed. The audio source and the permission check
 * are replaceable static members shared by all recorders, so each test sets the source it needs
 * and the fixture puts both back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "engines/voicenotes/VoiceNoteRecorder.h"
#include "movie/MediaProbe.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// The recorder against an FFmpeg test source standing in for the microphone: this machine has none.
class VoiceNoteRecording : public ::testing::Test {
protected:
    test::TempDir dir;
    // Saved when the fixture is built, before a test replaces it, so that the tests running later
    // in this process get the real source list again.
    decltype(AudioCapture::sources) previous = AudioCapture::sources;

    void TearDown() override {
        AudioCapture::sources = previous;
        VoiceNoteRecorder::microphonePermission = [] { return true; };
    }
    void useSource(const std::string& lavfi) {
        AudioCapture::sources = [lavfi] { return std::vector<AudioCapture::Source>{{"lavfi", lavfi}}; };
    }
    // The recorder's progress reaches the test through the event loop, so events are processed in
    // slices of up to 20 ms. The condition is asked once more at the end, so one that came true in
    // the last slice still counts.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

} // namespace

TEST_F(VoiceNoteRecording, ASpokenTakeIsKeptAsMonoAacAndASilentOneIsThrownAway) {
    useSource("sine=frequency=440:sample_rate=48000");
    VoiceNoteRecorder recorder;
    // A short limit ends the take without a call from the test; the kept file must then last about
    // 1.5 s.
    recorder.limitSeconds = 1.5;
    recorder.prepare(dir / "media");
    ASSERT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::ready);
    EXPECT_TRUE(VoiceNoteRecorder::isAnyInUse());
    EXPECT_FALSE(VoiceNoteRecorder::isAnyRecording());
    recorder.start();
    EXPECT_TRUE(VoiceNoteRecorder::isAnyRecording());
    ASSERT_TRUE(waitFor([&] { return recorder.phase() == VoiceNoteRecorder::Phase::atTheLimit; }));
    EXPECT_TRUE(recorder.levels().heardSound);
    EXPECT_GT(recorder.levels().now, 0.5);
    EXPECT_TRUE(VoiceNoteRecorder::isAnyInUse()) << "a take at its limit is still open";
    const auto kept = recorder.finish();
    ASSERT_EQ(kept.kind, VoiceNoteRecorder::Outcome::Kind::kept);
    EXPECT_EQ(kept.file.extension(), ".m4a");
    const auto info = probeMedia(kept.file);
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->streams.size(), 1u);
    EXPECT_EQ(info->streams[0].codecName, "aac");
    EXPECT_NEAR(info->durationSeconds, 1.5, 0.1);
    EXPECT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::idle);
    EXPECT_EQ(recorder.finish().kind, VoiceNoteRecorder::Outcome::Kind::failed) << "nothing open any more";

    useSource("anullsrc=channel_layout=mono:sample_rate=44100");
    VoiceNoteRecorder quiet;
    quiet.limitSeconds = 0.5;
    quiet.prepare(dir / "media");
    quiet.start();
    ASSERT_TRUE(waitFor([&] { return quiet.phase() == VoiceNoteRecorder::Phase::atTheLimit; }));
    // Two files may lie in the folder by now, so the kept one from the first take is left out. The
    // path must be found before finish, which removes the file.
    std::filesystem::path staged;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "media"))
        if (entry.path().extension() == ".m4a" && entry.path() != kept.file) staged = entry.path();
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(quiet.finish().kind, VoiceNoteRecorder::Outcome::Kind::silent);
    EXPECT_FALSE(std::filesystem::exists(staged)) << "a take without sound leaves no file";
}

TEST_F(VoiceNoteRecording, AnInputThatWillNotOpenFailsAndARefusedPermissionIsDenied) {
    AudioCapture::sources = [] { return std::vector<AudioCapture::Source>{{"lavfi", "nosuchsource"}}; };
    VoiceNoteRecorder recorder;
    recorder.prepare(dir / "media");
    EXPECT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::failed);
    // A failed prepare must give the recorder free again, or it would block other takes.
    EXPECT_FALSE(VoiceNoteRecorder::isAnyInUse());
    recorder.prepare(dir / "media");
    EXPECT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::failed) << "only discard leads back";
    recorder.discard();
    EXPECT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::idle);

    VoiceNoteRecorder::microphonePermission = [] { return false; };
    recorder.prepare(dir / "media");
    EXPECT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::denied);

    VoiceNoteLevels levels;
    // The first argument stays at -10 and the level follows the second: -50 maps to 0 and 0 to 1
    // in a straight line, so -25 gives (-25 + 50) / 50 = 0.5. Values outside are clamped, -80 to 0
    // and 6 to 1.
    for (const auto& [average, level] : std::vector<std::pair<float, double>>{{-50, 0}, {-25, 0.5}, {0, 1}, {-80, 0}, {6, 1}}) {
        levels.hear(-10, average);
        EXPECT_DOUBLE_EQ(levels.now, level) << average;
    }
}
