/*
 * Checks that app prompts are deferred exactly while something is being presented or recorded. The
 * fixture installs the hooks, and the test then drives the shared display controller and a real
 * recorder through idle, busy and idle again, asking shouldDeferAppPrompts() at each step. The
 * controller and the audio sources are process-wide, so TearDown stops presenting and puts the
 * sources back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "app/PromptGuardHooks.h"
#include "diagnostics/ShouldDeferAppPrompts.h"
#include "engines/voicenotes/VoiceNoteRecorder.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

// The update prompt waits while the real owners report a presentation or a voice-note take.
struct PromptGuardHooksTest : ::testing::Test {
    AppPromptGuards saved;
    // Copied when the fixture is constructed, before the test replaces the static source list.
    decltype(AudioCapture::sources) sources = AudioCapture::sources;
    test::TempDir dir;

    void SetUp() override {
        saved.presentationActive = AppPromptGuards::presentationActive;
        saved.clipPlayerFullScreen = AppPromptGuards::clipPlayerFullScreen;
        saved.voiceNoteRecording = AppPromptGuards::voiceNoteRecording;
        PromptGuardHooks::install();
    }
    void TearDown() override {
        ExternalDisplayController::shared().stopPresenting();
        AudioCapture::sources = sources;
        AppPromptGuards::presentationActive = saved.presentationActive;
        AppPromptGuards::clipPlayerFullScreen = saved.clipPlayerFullScreen;
        AppPromptGuards::voiceNoteRecording = saved.voiceNoteRecording;
    }
};

TEST_F(PromptGuardHooksTest, APresentationOrAVoiceNoteTakeHoldsThePromptBack) {
    EXPECT_FALSE(shouldDeferAppPrompts());
    ExternalDisplayController& display = ExternalDisplayController::shared();
    PresentationSession session;
    session.owner = QUuid::createUuid();
    // A still image is enough to make the controller active, so no video or player is needed.
    display.startPresenting(ProjectedContent::still(QImage(64, 36, QImage::Format_RGB32)), session);
    ASSERT_TRUE(display.isActive());
    EXPECT_TRUE(shouldDeferAppPrompts()) << "presenting";
    display.stopPresenting();
    EXPECT_FALSE(shouldDeferAppPrompts());

    // FFmpeg's lavfi input generates a 440 Hz tone, so the recorder can become ready and record on
    // a machine without a microphone.
    AudioCapture::sources = [] { return std::vector<AudioCapture::Source>{{"lavfi", "sine=frequency=440:sample_rate=48000"}}; };
    VoiceNoteRecorder recorder;
    recorder.prepare(dir / "media");
    ASSERT_EQ(recorder.phase(), VoiceNoteRecorder::Phase::ready);
    EXPECT_FALSE(shouldDeferAppPrompts()) << "a recorder ready but not recording lets it through";
    recorder.start();
    EXPECT_TRUE(shouldDeferAppPrompts()) << "recording a voice note";
    recorder.discard();
    EXPECT_FALSE(shouldDeferAppPrompts());
}

} // namespace
} // namespace vantorel
