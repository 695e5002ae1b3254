// Recording over a playbook clip is refused, with the reason, whenever the take could not work.
#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/ScreenCompanions.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Drives voice-note recording and clip comparison on a PlaybookContent built over the fixture's
// manager, with no window. The span is computed from a bare ClipInfo; the refusals, the take and
// the comparison run on a playlist opened first. A take goes through the voiceNotes pointer, which
// a test sets itself. The shared display controller outlives a test, so presenting is stopped
// before the content goes, and the content goes before the manager it was built on.
struct PlaybookContentVoiceNotes : PlaybookWindowFixture {
    std::unique_ptr<PlaybookContent> content;
    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        content = std::make_unique<PlaybookContent>(*manager);
    }
    void TearDown() override {
        ExternalDisplayController::shared().stopPresenting();
        content.reset();
        PlaybookWindowFixture::TearDown();
    }
};

TEST(PlaybookVoiceNoteSpan, TheTakeCoversTheEffectiveSpanInTheClipsOwnFile) {
    PlaylistFileManifest::ClipInfo clip;
    clip.startTimeMs = 10'000;
    clip.endTimeMs = 20'000;
    // The last two numbers are seconds from the clip's start, where the first two are its own
    // milliseconds: untrimmed, 10 s long gives 0 to 10.
    EXPECT_EQ(PlaybookContent::voiceNoteSpan(clip), (PlaybookContent::VoiceNoteSpan{10'000, 20'000, 0, 10}));
    clip.trimStartMs = 12'000;
    clip.trimEndMs = 15'000;
    // Trims at 12,000 and 15,000 against a start of 10,000 give 2 s and 5 s into the file.
    EXPECT_EQ(PlaybookContent::voiceNoteSpan(clip), (PlaybookContent::VoiceNoteSpan{12'000, 15'000, 2, 5}));
}

TEST_F(PlaybookContentVoiceNotes, RefusalsSayWhyInOrder) {
    open(addPlaylist("Drills", 3, {}, {2}));
    const auto& clips = manager->currentClips.get();
    const auto refusal = [&](const PlaylistFileManifest::ClipInfo& clip) {
        const auto why = content->voiceNoteRefusal(clip);
        return why ? why->text.text : std::string();
    };
    EXPECT_EQ(refusal(clips[0]), "");
    // A copy, so the manager's own clip keeps its file name.
    auto noFile = clips[0];
    noFile.mediaFilename.reset();
    EXPECT_EQ(refusal(noFile), "This clip's video isn't on this computer.");
    EXPECT_EQ(content->voiceNoteRefusal(noFile)->log, "voice note refused: no clip video");
    EXPECT_EQ(refusal(clips[2]), "") << "a file gone since: the take opens without its picture";
    auto backwards = clips[0];
    backwards.trimStartMs = 1500;
    backwards.trimEndMs = 500;
    EXPECT_EQ(refusal(backwards), "This clip ends before it starts, so a voice note can't be recorded over it.");

    // Presenting comes first, whatever the clip.
    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    EXPECT_EQ(refusal(clips[0]), "Stop presenting to record a voice note.");
    // The same clip was refused for its missing video above; now the presenting reason wins, which
    // fixes the order of the checks.
    EXPECT_EQ(refusal(noFile), "Stop presenting to record a voice note.");
    content->startVoiceNoteTake(clips[0]);
    EXPECT_THAT(lastLog(), testing::HasSubstr("voice note refused: presenting"));
}

TEST_F(PlaybookContentVoiceNotes, ATakeOpensOverTheClipsOwnFileWithItsStampedId) {
    open(addPlaylist("Drills", 3));
    PlaybookVoiceNotes notes;
    content->startVoiceNoteTake(manager->currentClips.get()[0]);
    EXPECT_FALSE(notes.hasTake()) << "no window holds takes";
    content->voiceNotes = &notes;
    auto clip = manager->currentClips.get()[0];
    clip.trimStartMs = clip.startTimeMs + 500;
    content->startVoiceNoteTake(clip);
    ASSERT_TRUE(notes.hasTake());
    const auto& take = *notes.voiceTake.get();
    ASSERT_TRUE(manager->currentClips.get()[0].id.has_value());
    // The id is read back from the manager's list, since the take was started from an edited copy.
    EXPECT_EQ(take.target().clipId, *manager->currentClips.get()[0].id);
    EXPECT_EQ(take.target().startMs, clip.startTimeMs + 500);
    EXPECT_DOUBLE_EQ(take.source().range.first, 0.5) << "the picture starts half a second into the clip's file";
    content->startVoiceNoteTake(clip); // one take at a time
    EXPECT_EQ(notes.voiceTake.get().get(), &take);
    notes.discardTake();
    // The notes are a local that dies before the content does, so the pointer is cleared first.
    content->voiceNotes = nullptr;
}

TEST_F(PlaybookContentVoiceNotes, CompareOpensOnlyForTwoComparableClips) {
    open(addPlaylist("Drills", 3));
    CompareHost host;
    int paused = 0;
    const auto& clips = manager->currentClips.get();
    EXPECT_FALSE(content->compareClips({clips[0], clips[1], clips[2]}, host, [&] { ++paused; }));
    EXPECT_FALSE(host.hasSession());
    EXPECT_TRUE(content->compareClips({clips[0], clips[1]}, host, [&] { ++paused; }));
    EXPECT_TRUE(host.hasSession());
    // Both calls share the counter, so 1 also shows that the refused comparison paused nothing.
    EXPECT_EQ(paused, 1);
    host.close();
}

} // namespace
