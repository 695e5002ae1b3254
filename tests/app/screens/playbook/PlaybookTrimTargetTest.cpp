// Trims from the playbook land on the item pinned when the command first asked, in its manifest.
#include <cmath>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookTrimTarget.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Runs the clip and video subjects of PlaybookTrimTarget against a playlist opened in the
// fixture's manager. A test builds a subject from a copy of the item, lets isReady() or apply()
// look the item up, then reads the result back from the manager or the reloaded manifest. The two
// callbacks handed to a subject share the fixture's state: onScreen decides whether the item
// counts as still showing, and shown records what the player would be told.
struct PlaybookTrimTargetTest : PlaybookWindowFixture {
    std::vector<std::pair<int64_t, std::optional<int64_t>>> shown;
    bool onScreen = true;

    // Reads onScreen when called, not when built, so a test can take the item off screen after
    // making its subject.
    PlaybookTrimTarget::Showing showing() {
        return [this](const PlaybookTrimTarget::Item&) { return onScreen; };
    }
    PlaybookTrimTarget::OnShown onShown() {
        return [this](int64_t start, std::optional<int64_t> end) { shown.emplace_back(start, end); };
    }
    // The "x" merely satisfies slide(); the id is overwritten below and may end up empty. The 10
    // is a length in seconds, which the video subject reports as 10,000 ms.
    static PlaylistFileManifest::CustomItemInfo video(std::optional<std::string> id, int64_t order) {
        auto item = slide(id.value_or("x"), order, 10);
        item.id = std::move(id);
        item.itemType = "video";
        item.title = "Film";
        item.mediaFilename = "film.mov";
        return item;
    }
};

TEST_F(PlaybookTrimTargetTest, AClipSubjectSpansItsTrimAndCountsThePlayheadFromItsStart) {
    open(addPlaylist("Drills", 2, {}, {}, [](PlaylistFileManifest& file) {
        file.clips[1].startTimeMs = 60'000;
        file.clips[1].endTimeMs = 64'000;
    }));
    const auto clip = manager->currentClips->at(1);
    double seconds = 2.5;
    // The playhead callback holds seconds by reference, so the loop below changes what the same
    // subject reads.
    auto subject = PlaybookTrimTarget::clipSubject(*manager, 1, clip, [&] { return std::optional(seconds); }, {}, showing(), onShown());
    EXPECT_EQ(subject.startMs, 60'000);
    EXPECT_EQ(subject.endMs, clip.endTimeMs);
    EXPECT_EQ(subject.noun, TrimNoun::clip);
    // 2.5 s into a clip that starts at 60,000 ms gives 60,000 + 2,500 = 62,500.
    EXPECT_EQ(subject.playheadMs(), 62'500);
    for (double bad : {-1.0, std::nan(""), HUGE_VAL}) {
        seconds = bad;
        EXPECT_FALSE(subject.playheadMs());
    }
}

TEST_F(PlaybookTrimTargetTest, AReorderBeforeTheTrimStillTrimsThePinnedClip) {
    const auto id = addPlaylist("Drills", 3);
    open(id);
    auto subject = PlaybookTrimTarget::clipSubject(*manager, 0, manager->currentClips->at(0), {}, {}, showing(), onShown());
    ASSERT_TRUE(subject.isReady()); // pins c0
    // c0 goes from first to last, so a trim that went by the old position 0 would hit another
    // clip.
    ASSERT_TRUE(manager->items().commitReorder({{PlaybookItemID::Kind::clip, 1}, {PlaybookItemID::Kind::clip, 2},
                                                {PlaybookItemID::Kind::clip, 0}},
                                       {}, id));
    onScreen = false;
    subject.apply(200, 1500);
    const auto loaded = manager->items().loadItems(id);
    ASSERT_TRUE(loaded);
    for (const auto& clip : loaded->clips) {
        SCOPED_TRACE(*clip.id);
        // Checks all the clips, so a trim that strayed onto c1 or c2 fails as surely as one
        // missing from c0.
        EXPECT_EQ(clip.trimStartMs.has_value(), clip.id == "c0");
    }
    const auto c0 = std::ranges::find(loaded->clips, std::optional<std::string>("c0"), &PlaylistFileManifest::ClipInfo::id);
    EXPECT_EQ(c0->trimStartMs, 200);
    EXPECT_EQ(c0->trimEndMs, 1500);
    EXPECT_TRUE(shown.empty()); // no longer on screen: the player is left alone
}

TEST_F(PlaybookTrimTargetTest, VideoTrimsBackToTheWholeLengthStoreNoTrim) {
    const auto id = addPlaylist("Film", 0, {video("V", 0)});
    open(id);
    auto subject = PlaybookTrimTarget::videoSubject(*manager, manager->currentCustomItems->at(0), {}, {}, showing(), onShown());
    EXPECT_EQ(subject.startMs, 0);
    EXPECT_EQ(subject.endMs, 10'000);
    subject.apply(1000, 4000);
    EXPECT_EQ(manager->currentCustomItems->at(0).trimStartMs, 1000);
    EXPECT_EQ(manager->currentCustomItems->at(0).trimEndMs, 4000);
    // 0 to 10,000 is the full length, so both trim fields are emptied rather than stored as
    // numbers.
    subject.apply(0, 10'000);
    EXPECT_FALSE(manager->currentCustomItems->at(0).trimStartMs);
    EXPECT_FALSE(manager->currentCustomItems->at(0).trimEndMs);
    ASSERT_EQ(shown.size(), 2u);
    // The player hears of the reset as start 0 with no end.
    EXPECT_EQ(shown[1], (std::pair<int64_t, std::optional<int64_t>>{0, std::nullopt}));
}

TEST_F(PlaybookTrimTargetTest, TwoMatchingVideosWithoutIdAreRefused) {
    open(addPlaylist("Film", 0, {video("A", 0), video("B", 1)}));
    auto onScreenVideo = manager->currentCustomItems->at(0);
    // Clears the id on the copy alone. The two videos share title and media file, and their
    // differing order does not settle which one is meant.
    onScreenVideo.id.reset();
    auto subject = PlaybookTrimTarget::videoSubject(*manager, onScreenVideo, {}, {}, showing(), onShown());
    EXPECT_FALSE(subject.isReady());
    EXPECT_THAT(lastLog(), testing::HasSubstr("Playbook trim refused: 2 videos match the one trimmed"));
    // Applying after the refusal must leave both candidates untouched.
    subject.apply(1000, 2000);
    EXPECT_FALSE(manager->currentCustomItems->at(0).trimStartMs);
    EXPECT_FALSE(manager->currentCustomItems->at(1).trimStartMs);
}

} // namespace
