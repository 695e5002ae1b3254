// A playbook window's voice-note take when the window closes, the voice note a clip plays with,
// and the stage taking up a note kept or deleted over the clip it shows.
#include <QCoreApplication>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "engines/voicenotes/VoiceNoteTake.h"
#include "platform/capture/AudioCapture.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using TakeStage = VoiceNoteTake::Stage;

// A take over a playbook clip, with an FFmpeg test source standing in for the microphone.
struct PlaybookVoiceNotesTest : PlaybookWindowFixture {
    decltype(AudioCapture::sources) previousSources = AudioCapture::sources;
    double previousStep = VoiceNoteTake::countdownStepSeconds;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        // Shortens the countdown so that a test does not wait through it at normal speed.
        VoiceNoteTake::countdownStepSeconds = 0.05;
        AudioCapture::sources = [] {
            // The arealtime filter paces the tone at real time, so elapsed recording time grows as
            // it would with a microphone instead of as fast as frames can be read.
            return std::vector<AudioCapture::Source>{{"lavfi", "sine=frequency=440:sample_rate=48000,arealtime"}};
        };
    }
    void TearDown() override {
        AudioCapture::sources = previousSources;
        VoiceNoteTake::countdownStepSeconds = previousStep;
        // One test sets this hook to a lambda over its own local variables, which are gone by now.
        video::FootageStageBase::makeVoiceOver = nullptr;
        PlaybookWindowFixture::TearDown();
    }
    // Builds a take without starting it. The playlist must belong to the open playbook, since its
    // media directory is dereferenced. The target span of 0 to 2000 ms matches the picture's 0.0
    // to 2.0 s, and the player discards its video.
    std::shared_ptr<VoiceNoteTake> takeOver(const std::string& playlistId, const std::string& clipId) {
        const auto clip = videoClip("playbook_voice.mp4", 3);
        return std::make_shared<VoiceNoteTake>(
            VoiceNoteTarget{playlistId, clipId, "Clip", 0, 2000}, VoiceNotePicture{{0.0, 2.0}, VoiceNotePicture::asset(clip)},
            *manager->voiceNotes().mediaDirectory(playlistId), nullptr,
            MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    }
    // Takes the steps in the order a take needs: prepare, leave the preparing stage, count down,
    // record. It returns past 0.3 s so there is sound to keep. A failed ASSERT ends this helper,
    // not the test that called it.
    static void recordFor(VoiceNoteTake& take) {
        take.prepare();
        ASSERT_TRUE(waitVideo([&] { return !take.phase().is(TakeStage::preparing); }));
        take.startCountdown();
        ASSERT_TRUE(waitVideo([&] { return take.phase().is(TakeStage::recording); }));
        ASSERT_TRUE(waitVideo([&] { return take.recorder().elapsed() > 0.3; }));
    }
    // Looks at the first clip alone, so a note on c1 does not show here.
    std::optional<PlaybookVoiceNote> storedNote() const {
        return manager->currentClips->empty() ? std::nullopt : manager->currentClips->front().voiceNote;
    }
};

TEST_F(PlaybookVoiceNotesTest, ClosingTheWindowKeepsARecordingTakeAndDropsOneNotYetRecording) {
    const auto id = addPlaylist("Sets", 1);
    open(id);
    PlaybookWindowEntry& entry = controller->registerEntry(*manager);
    entry.voiceNotes.settleBeforeClosing(*manager); // nothing open: nothing happens
    EXPECT_FALSE(storedNote());

    auto waiting = takeOver(id, "c0");
    waiting->prepare();
    entry.voiceNotes.voiceTake = waiting;
    // Cleared so that mayClose() is decided by the take and not by unsaved changes.
    manager->hasUnsavedChanges = false;
    EXPECT_TRUE(entry.mayClose());
    EXPECT_FALSE(entry.voiceNotes.hasTake());
    EXPECT_TRUE(waiting->isClosed());
    EXPECT_FALSE(storedNote()) << "nothing was recorded yet";

    auto recording = takeOver(id, "c0");
    recordFor(*recording);
    entry.voiceNotes.voiceTake = recording;
    // Ties the take to the playbook it was made in; a take whose URL is not that of the open
    // playbook is not stored.
    entry.voiceNotes.playbookURL = manager->currentPlaybookURL.get();
    (void)controller->confirmClosing(*manager); // the save question that follows is not answered here
    EXPECT_FALSE(entry.voiceNotes.hasTake());
    ASSERT_TRUE(storedNote());
    EXPECT_THAT(storedNote()->fileName, testing::StartsWith("voice-"));
    // The clip stores a bare file name, which is resolved against its playlist's media directory.
    EXPECT_TRUE(std::filesystem::exists(*manager->voiceNotes().mediaDirectory(id) / storedNote()->fileName));

    // The clip plays with it, over its shown span.
    auto clip = manager->currentClips->front();
    // Trims a local copy, not the manager's clip, to see the arm follow the trim.
    clip.trimStartMs = clip.startTimeMs + 500;
    const auto arm = PlaybookVoiceNotes::voiceArm(*manager, clip);
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->note.path, (*manager->voiceNotes().mediaDirectory(id) / storedNote()->fileName).string());
    EXPECT_EQ(arm->clipStartMs, clip.startTimeMs + 500);
    // No trim end was set here, so the span runs to the clip's own end.
    EXPECT_EQ(arm->clipEndMs, clip.endTimeMs);
    // The 500 ms trimmed from the start come out as 0.5 on the player, which counts in seconds.
    EXPECT_DOUBLE_EQ(arm->startsOnPlayerAt, 0.5);
    // A name that climbs out of the media directory gives no arm at all, rather than one with a
    // corrected path.
    clip.voiceNote->fileName = "../elsewhere.m4a";
    EXPECT_FALSE(PlaybookVoiceNotes::voiceArm(*manager, clip)) << "a stored name is never a path";
    clip.voiceNote.reset();
    EXPECT_FALSE(PlaybookVoiceNotes::voiceArm(*manager, clip));
}

TEST_F(PlaybookVoiceNotesTest, ATakeKeptAfterItsPlaybookClosedStoresNothing) {
    const auto id = addPlaylist("Sets", 1);
    open(id);
    PlaybookVoiceNotes notes;
    EXPECT_FALSE(notes.keepTake(*manager)) << "no take: no report";
    auto recording = takeOver(id, "c0");
    recordFor(*recording);
    notes.voiceTake = recording;
    // Differs from the open playbook's URL, as it would had the window moved on to another
    // playbook.
    notes.playbookURL = root / "Another.vantorel-playbook";
    const auto report = notes.keepTake(*manager);
    ASSERT_TRUE(report);
    // A refused take still yields a report, marked as failed, which sets it apart from the empty
    // result when there was no take.
    EXPECT_FALSE(report->succeeded);
    EXPECT_FALSE(storedNote());
}

// Stands in for the voice-over the application builds, noting which file it plays.
struct NotedVoice : StageVoiceOver {
    // The stage needs an object to hold, not sound, so these do nothing, and holdAtClipEnd() never
    // asks the stage to wait.
    void stop() override {}
    void sync(double) override {}
    bool holdAtClipEnd() override { return false; }
    void setFinishedAtEnd(std::function<void()>) override {}
    void setVolume(float) override {}
};

TEST_F(PlaybookVoiceNotesTest, TheStageTakesUpANoteKeptOrDeletedOverTheClipItShows) {
    const auto id = addPlaylist("Sets", 2);
    open(id);
    std::vector<std::filesystem::path> voiced;
    video::FootageStageBase::makeVoiceOver = [&](const StageVoiceArm&, const std::filesystem::path& file, VoiceOverPicture&) {
        // Gains one entry for each voice-over built, so its size shows whether the stage built
        // another.
        voiced.push_back(file);
        return std::unique_ptr<StageVoiceOver>(std::make_unique<NotedVoice>());
    };
    // Declared before content, which keeps a pointer to it, so that it is destroyed after content.
    PlaybookVoiceNotes notes;
    PlaybookContent content(*manager);
    content.voiceNotes = &notes;
    content.selectItem(0, false);
    // The clip must be fully loaded first; otherwise the missing voice-over below could just mean
    // that loading had not finished.
    ASSERT_TRUE(waitVideo([&] { return content.stage().shown().has_value() && !content.stage().loadingKey(); }));
    EXPECT_FALSE(content.stage().voiceOver());
    const auto keep = [&](const std::string& clipId) {
        auto take = takeOver(id, clipId);
        recordFor(*take);
        notes.voiceTake = take;
        notes.playbookURL = manager->currentPlaybookURL.get();
        // Goes through content rather than notes.keepTake(), because content owns the stage that
        // has to take up the new note.
        const auto report = content.keepVoiceNoteTake();
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->succeeded);
    };

    // Kept over the clip on the stage: it plays with it at once.
    keep("c0");
    ASSERT_TRUE(storedNote());
    ASSERT_TRUE(content.stage().voiceOver());
    EXPECT_EQ(voiced, std::vector<std::filesystem::path>{*manager->voiceNotes().mediaDirectory(id) / storedNote()->fileName});
    // Kept to compare identity: the same pointer later means the stage did not swap its
    // voice-over.
    const StageVoiceOver* armed = content.stage().voiceOver();

    // Another clip's note, kept and deleted, leaves the stage as it was.
    keep("c1");
    EXPECT_EQ(content.stage().voiceOver(), armed);
    content.deleteVoiceNote("c1");
    EXPECT_EQ(content.stage().voiceOver(), armed);
    // Backs up the pointer checks, since a new object could land at a freed address, but building
    // one would have added an entry.
    EXPECT_EQ(voiced.size(), 1u);

    // Deleting the shown clip's note removes it from the clip and from the stage in the same call,
    // with no reselection needed.
    content.deleteVoiceNote("c0");
    EXPECT_FALSE(storedNote());
    EXPECT_FALSE(content.stage().voiceOver()) << "the deleted note no longer plays";
}

} // namespace
