// What a playbook window does with its selection: the stage plays the selected clip or video,
// slides empty it, and the selection follows the playlist when its rows or the playlist change.
#include <cmath>

#include <gmock/gmock.h>

#include <QTimer>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookContent.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

struct PlaybookContentTest : PlaybookContentFixture {};

TEST_F(PlaybookContentTest, SelectingAClipPlaysItAndSelectingASlideEmptiesTheStage) {
    open(addPlaylist("Drills", 3, {slide("S", 15)})); // c0 c1 S c2
    // True asks for playback as soon as the clip has landed.
    content->selectItem(1, true);
    ASSERT_TRUE(content->selectedClipKey());
    // This row counts clips alone. It equals the merged position here only because the slide comes
    // after c1.
    EXPECT_EQ(content->selectedClipRow(), 1);
    ASSERT_TRUE(landed());
    EXPECT_EQ(content->stage().shown()->key, *content->selectedClipKey());
    EXPECT_TRUE(waitVideo([&] { return content->stage().isPlaying(); }));
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::player);
    EXPECT_EQ(content->selectedItemID(), "clip:c1");
    EXPECT_GT(content->duration(), 1.5);

    content->selectItem(2, true);
    // A slide has no clip key, and the stage lets go of the clip, so time and duration fall back
    // to 0 rather than keep c1's values.
    EXPECT_FALSE(content->selectedClipKey());
    EXPECT_EQ(content->selectedItemID(), "custom:S");
    EXPECT_FALSE(content->stage().isBusy());
    EXPECT_EQ(content->currentTime(), 0);
    EXPECT_EQ(content->duration(), 0);
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::slide);

    // Four items make 3 the last valid position, so 4 is the nearest one outside.
    content->selectItem(4, true); // beyond the items: ignored
    content->selectItem(-1, true);
    EXPECT_EQ(content->selectedItemID(), "custom:S");
}

// Each announcement redraws the whole window: a clip landing is announced once, with the
// transport already showing where it stands.
TEST_F(PlaybookContentTest, AClipLandingIsAnnouncedOnce) {
    open(addPlaylist("Drills", 2));
    // The first round lands on an empty stage, the second on one that already holds a clip.
    for (const int item : {0, 1}) {
        SCOPED_TRACE(item);
        int announced = 0;
        bool counting = true;
        const auto connection = QObject::connect(content.get(), &PlaybookContent::changed, [&] {
            // Announcements made while the stage has no player belong to the selection and not to
            // the landing, so they are not counted.
            if (!counting || !content->stage().currentPlayer()) return;
            ++announced;
            EXPECT_GT(content->duration(), 1.5);
        });
        content->selectItem(item, false);
        // The landing's own turn ends the count; the player's time reports follow later.
        content->stage().arrival = [&](MediaPlayer*) { QTimer::singleShot(0, [&] { counting = false; }); };
        ASSERT_TRUE(landed());
        // Waits for the zero timer set in arrival, so that announcements made in the same turn as
        // the landing still count.
        ASSERT_TRUE(waitVideo([&] { return !counting; }));
        // The lambda refers to this round's locals, so it must be disconnected before they go.
        QObject::disconnect(connection);
        EXPECT_EQ(announced, 1);
    }
}

TEST_F(PlaybookContentTest, TrimsAreCutRelativeToTheClipsOwnFootage) {
    open(addPlaylist("Trims", 2, {}, {}, [](PlaylistFileManifest& file) {
        // In the manifest trims are on the same clock as the clip's start, while the stage wants
        // them from the start of the footage: start + 500 becomes 500.
        file.clips[1].trimStartMs = file.clips[1].startTimeMs + 500;
        file.clips[1].trimEndMs = file.clips[1].startTimeMs + 1500;
    }));
    struct Case {
        int item;
        std::optional<int64_t> startMs, endMs;
    };
    // An untrimmed clip still has a trim value, with both ends unset.
    for (const Case& c : {Case{0, std::nullopt, std::nullopt}, Case{1, 500, 1500}}) {
        content->selectItem(c.item, false);
        ASSERT_TRUE(landed()) << c.item;
        const auto& trim = content->stage().shown()->cut.trim;
        ASSERT_TRUE(trim) << c.item;
        EXPECT_EQ(trim->startMs, c.startMs) << c.item;
        EXPECT_EQ(trim->endMs, c.endMs) << c.item;
        EXPECT_EQ(trim->recordedSeconds, 2.0) << c.item;
    }
    // The loop leaves the trimmed clip selected, so its 500 and 1500 ms come back as about 0.5 and
    // 1.5 seconds.
    const auto [start, end] = content->stageBounds();
    EXPECT_NEAR(start, 0.5, 0.05);
    EXPECT_NEAR(end, 1.5, 0.05);
}

TEST_F(PlaybookContentTest, AClipWithoutFootageLeavesTheStageEmpty) {
    // The last argument lists the clips whose footage is left out, here the second one.
    open(addPlaylist("Missing", 2, {}, {1}));
    content->selectItem(0, false);
    ASSERT_TRUE(landed());
    // The first clip is on the stage by now, so this also checks that its player is cleared away.
    // The clip without footage stays selected all the same.
    content->selectItem(1, true);
    EXPECT_EQ(content->selectedClipRow(), 1);
    EXPECT_FALSE(content->stage().isBusy());
    EXPECT_EQ(content->currentTime(), 0);
    // The stage says why, rather than a grey player at 0:00.
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::clipVideoMissing);
    EXPECT_THAT(content->missingVideoAdvice().toStdString(), testing::HasSubstr("Export the playlist again"));
    content->selectItem(0, false);
    // The mode turns back at once, without waiting for the clip to land.
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::player);

    // A reference file, as the menu command writes it, never carries videos: exporting it again
    // brings none, so the stage names the ways that do.
    auto reference = playlistFile("Referenced", 1);
    reference.type = PlaylistFileManifest::kReference;
    const auto file = root / "incoming" / "Referenced.vantorel-playlist";
    reference.write(file);
    manager->playlistImport().importPlaylistAt(file);
    // The imported playlist is taken from the end of the list, where the import puts it.
    open(manager->playlists->back().id);
    content->selectItem(0, true);
    ASSERT_EQ(content->stageMode(), PlaybookStageMode::clipVideoMissing);
    const std::string advice = content->missingVideoAdvice().toStdString();
    EXPECT_THAT(advice, testing::HasSubstr("\"Add to Playbook\""));
    EXPECT_THAT(advice, testing::HasSubstr("Standalone playlist and export it again"));
}

TEST_F(PlaybookContentTest, TheStageSaysWhatToDoWhenItHasNothingToShow) {
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::noPlaylists);
    const auto clips = addPlaylist("Clips", 2);
    const auto slides = addPlaylist("Slides", 0, {slide("A", 0), slide("B", 1)});
    // Clears the open playlist, so that playlists exist but none is chosen.
    manager->resetPlaylistSelection();
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::noSelection);
    open(clips);
    // Clips are there but none is selected yet, which differs from having nothing to play.
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::clipsReady);
    open(slides);
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::slidesOnly);
    manager->createEmptyPlaylist("Empty", "teaching");
    // A playlist without clips or slides gives the same mode as having none open.
    EXPECT_EQ(content->stageMode(), PlaybookStageMode::noSelection);
}

TEST_F(PlaybookContentTest, NextAndPreviousGoRoundTheEndsWhenNotPresenting) {
    open(addPlaylist("Round", 2, {slide("S", 15)})); // c0 c1 S
    struct Step {
        bool next;
        int expected;
    };
    // Even a step backwards starts at the first item, not at the last.
    content->stepToPreviousItem(); // nothing selected: the first item
    EXPECT_EQ(content->currentMergedPosition(), 0);
    // From 0, back wraps to 2 and forward wraps to 0 again, then 1 and 2. Slides are stops like
    // clips.
    for (const Step& step : {Step{false, 2}, Step{true, 0}, Step{true, 1}, Step{true, 2}}) {
        if (step.next) content->stepToNextItem();
        else content->stepToPreviousItem();
        EXPECT_EQ(content->currentMergedPosition(), step.expected);
    }
}

TEST_F(PlaybookContentTest, PlayFirstClipPlaysTheFirstClipNotTheSlideBeforeIt) {
    // Place -1 sorts the slide ahead of all three clips.
    open(addPlaylist("Moved", 3, {slide("S", -1)}));
    content->playFirstClip();
    // The merged position counts the slide, so the first clip is at 1 there and at 0 among the
    // clips.
    EXPECT_EQ(content->currentMergedPosition(), 1);
    EXPECT_EQ(content->selectedClipRow(), 0);
}

TEST_F(PlaybookContentTest, TheSelectionFollowsRemovedRowsAndAnotherPlaylist) {
    const auto first = addPlaylist("First", 3);
    const auto second = addPlaylist("Second", 1);
    open(first);
    content->selectItem(2, false);
    ASSERT_TRUE(landed());
    manager->items().removeClip(0, first); // the selected clip moves up a row and stays selected
    // c2 moves from row 2 to row 1. The selection holds on to the clip itself, so its footage
    // stays on the stage.
    EXPECT_EQ(content->selectedClipRow(), 1);
    EXPECT_TRUE(content->stage().isBusy());

    // This removes the selected clip itself; no neighbour takes its place.
    manager->items().removeClip(1, first);
    EXPECT_FALSE(content->selectedClipKey());
    EXPECT_FALSE(content->stage().isBusy());

    content->selectItem(0, false);
    // Opening another playlist drops the selection even though the new one also has a row 0.
    open(second);
    EXPECT_FALSE(content->selectedClipKey());
    EXPECT_FALSE(content->stage().isBusy());
    EXPECT_EQ(content->currentTime(), 0);
    EXPECT_FALSE(content->currentMergedPosition());
}

TEST_F(PlaybookContentTest, RateAndVolumeStayWithinTheirRanges) {
    struct Case {
        float asked, stored;
    };
    // The range runs from 0.25 to 8. NaN would slip through a plain comparison with the bounds, so
    // it has to become 1.
    for (const Case& c : {Case{10, 8}, Case{0.1f, 0.25f}, Case{1.5f, 1.5f}, Case{NAN, 1}}) {
        content->setRate(c.asked);
        EXPECT_EQ(content->rate(), c.stored) << c.asked;
    }
    content->setVolume(0.4f);
    content->toggleMute();
    EXPECT_EQ(content->volume(), 0.0f);
    content->toggleMute();
    EXPECT_EQ(content->volume(), 1.0f); // the level before muting is not remembered
}

} // namespace

namespace {

// Restores the user's choice after a test changed it.
struct ConfirmSetting {
    // Filled before the constructor's body changes the setting, and written back by the
    // destructor, so a failed assertion that leaves the test early restores it too.
    bool before = SettingsManager::shared().confirmBeforeDelete();
    explicit ConfirmSetting(bool value) { SettingsManager::shared().setConfirmBeforeDelete(value); }
    ~ConfirmSetting() { SettingsManager::shared().setConfirmBeforeDelete(before); }
};

TEST_F(PlaybookContentTest, RemovingAClipAsksWhenTheUserWantsToBeAskedAndCanBeUndone) {
    const auto playlist = addPlaylist("Remove", 3);
    open(playlist);
    {
        // The guard lives for this block only, so the user's own setting is back before the next
        // guard reads it.
        ConfirmSetting ask(true);
        content->askToRemoveClip(1);
        ASSERT_TRUE(content->pendingRemoval());
        EXPECT_EQ(manager->currentClips->size(), 3u);
        // A second question replaces the first: c0 is now the one to go and c1 stays.
        content->askToRemoveClip(0);
        manager->items().removeClip(2, playlist); // the rows move before the answer
        content->answerRemoval(true);
        EXPECT_FALSE(content->pendingRemoval());
        // From c0 c1 c2, the direct removal takes c2 and the answer takes c0.
        ASSERT_EQ(manager->currentClips->size(), 1u); // c0 went, as asked, not the row now at 0
        EXPECT_EQ(manager->currentClips->front().id, "c1");
    }
    {
        ConfirmSetting dontAsk(false);
        // c1 is the only clip left and so stands at row 0.
        content->askToRemoveClip(0);
        EXPECT_FALSE(content->pendingRemoval());
        EXPECT_TRUE(manager->currentClips->empty());
    }
    undo.manager().undo();
    // One undo brings back the last removal alone; c0 and c2 stay gone.
    ASSERT_EQ(manager->currentClips->size(), 1u);
    EXPECT_EQ(manager->currentClips->front().id, "c1");
}

TEST_F(PlaybookContentTest, AnAnswerAfterAnotherPlaylistOpenedRemovesNothing) {
    ConfirmSetting ask(true);
    const auto first = addPlaylist("First", 2);
    const auto second = addPlaylist("Second", 2);
    open(first);
    content->askToRemoveClip(0);
    open(second);
    // The question was about the first playlist. Saying yes now must not take the row with the
    // same number from the second.
    content->answerRemoval(true);
    EXPECT_EQ(manager->currentClips->size(), 2u);
    // Opens the first playlist again, to see that the late answer did not reach it either.
    open(first);
    EXPECT_EQ(manager->currentClips->size(), 2u);
}

TEST_F(PlaybookContentTest, TheStageHeaderCountsClipsAndTheirTrimmedRunningTime) {
    open(addPlaylist("Running", 3, {slide("S", 5)}, {}, [](PlaylistFileManifest& file) {
        file.clips[2].trimStartMs = file.clips[2].startTimeMs + 1500; // 0.5 s left of its 2 s
    }));
    EXPECT_EQ(content->playlistName(), "Running");
    // Two whole clips of 2000 ms and the trimmed one of 500 ms make 4500; the slide adds nothing.
    EXPECT_EQ(content->runningTimeMs(), 4500);

    // Lengths whose sum leaves 64 bits count as no time, without overflowing.
    open(addPlaylist("Huge", 2, {}, {}, [](PlaylistFileManifest& file) {
        // Each length fits in 64 bits by itself; only the sum of the two does not.
        for (auto& clip : file.clips) {
            clip.startTimeMs = 0;
            clip.endTimeMs = INT64_MAX;
        }
    }));
    EXPECT_LT(content->runningTimeMs(), 0);
}

} // namespace
