/*
 * Checks the rules behind a clip player as plain functions, with no player or window involved.
 * Indexes, selections, seek times, notes and frames go in as values, and the decision comes back
 * as a value to compare. A thread through the cases is input that no longer fits, such as an index
 * outside the list, a ticked id that is gone or a moment without an end, which has to lead to a
 * defined result. The small builders fill in just the fields that these rules read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "records/ClipNavigation.h"
#include "records/ClipPlayerClips.h"
#include "records/ClipSelection.h"
#include "records/ClipTransport.h"

namespace vantorel {
namespace {

Clip playerClip(const std::string& id, int64_t start = 0, int64_t end = 1000) {
    Clip c;
    c.id = id;
    c.startTimeMs = start;
    c.endTimeMs = end;
    return c;
}

// An end of nullopt makes a moment that is still running. The start is fixed at 1000 ms, which the
// clip expectations further down rely on.
Moment playerMoment(const std::string& id, std::optional<int64_t> end, std::string category = "Shot") {
    Moment m;
    m.id = id;
    m.gameId = "G";
    m.momentCategory = std::move(category);
    m.startTimestampMs = 1000;
    m.endTimestampMs = end;
    return m;
}

Note note(const std::string& id, const std::string& content, std::vector<NoteAttachment> attachedTo = {},
          std::optional<std::string> playerId = std::nullopt) {
    Note n;
    n.id = id;
    n.content = content;
    n.attachedTo = std::move(attachedTo);
    n.playerId = std::move(playerId);
    return n;
}

TEST(ClipNavigation, StepsGoRoundBothEnds) {
    // Stepping forward from the last index (3 of 4) gives 0 and sets the wrapped flag; stepping
    // back from 0 gives 3. A single clip steps onto itself and still counts as wrapped in both
    // directions.
    struct Case {
        int current, count;
        bool backward;
        ClipStep expected;
    } cases[] = {
        {1, 10, false, {2, ClipNavigationEvent::next(false)}},
        {3, 4, false, {0, ClipNavigationEvent::next(true)}},
        {0, 4, true, {3, ClipNavigationEvent::previous(true)}},
        {2, 4, true, {1, ClipNavigationEvent::previous(false)}},
        {0, 1, false, {0, ClipNavigationEvent::next(true)}},
        {0, 1, true, {0, ClipNavigationEvent::previous(true)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipStep(c.current, c.count, c.backward), c.expected) << c.current << "/" << c.count;
}

TEST(ClipNavigation, StartIndexIsClampedIntoTheList) {
    EXPECT_EQ(clampedClipIndex(7, 3), 2);
    EXPECT_EQ(clampedClipIndex(-4, 3), 0);
    // An empty list also yields 0, so the result alone does not prove that there is a clip at that
    // index.
    EXPECT_EQ(clampedClipIndex(5, 0), 0);
}

TEST(ClipNavigation, LogLinesAndPositionToastsFollowTheEvent) {
    // Indexes are zero-based in the code and one-based in text: index 2 reads as clip 3.
    EXPECT_EQ(clipNavigationLogLine(ClipNavigationEvent::next(false), 2, 10), "ClipNav: next(wrapped: false) \u2192 clip 3/10");
    EXPECT_EQ(clipNavigationLogLine(ClipNavigationEvent::jump(), 4, 10), "ClipNav: jump \u2192 clip 5/10");
    // A wrapped step swaps the chevron for a circular arrow, so the user can see that the list
    // started over. Jumps and the initial clip show no toast.
    struct Case {
        ClipNavigationEvent event;
        int index;
        std::optional<ClipPositionToast> expected;
    } cases[] = {
        {ClipNavigationEvent::next(false), 1, ClipPositionToast{2, 3, "chevron.right"}},
        {ClipNavigationEvent::next(true), 0, ClipPositionToast{1, 3, "arrow.counterclockwise"}},
        {ClipNavigationEvent::previous(false), 1, ClipPositionToast{2, 3, "chevron.left"}},
        {ClipNavigationEvent::previous(true), 2, ClipPositionToast{3, 3, "arrow.clockwise"}},
        {ClipNavigationEvent::jump(), 2, std::nullopt},
        {ClipNavigationEvent::initial(), 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(clipPositionToast(c.event, c.index, 3), c.expected) << c.event.text();
}

TEST(ClipSelection, TicksAndStarsCountOnlyListedClips) {
    const std::vector<Clip> list = {playerClip("a"), playerClip("b"), playerClip("c")};
    // "zz" is ticked but not listed, so the count is 1 and not 2.
    EXPECT_EQ(selectedClipCount({"a", "zz"}, list), 1);
    const auto chosen = selectedClips({"c", "a", "b"}, list, playerClip("x"));
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].id, "a");
    EXPECT_EQ(chosen[2].id, "c");
    // With no listed clip ticked, the clip passed as the last argument is returned alone, so an
    // action on the selection still has something to work on.
    const auto fallback = selectedClips({"zz"}, list, playerClip("x"));
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].id, "x");

    // Everything listed is ticked, so the toggle clears the selection.
    EXPECT_EQ(toggledSelectAll({"a", "b", "c"}, list), std::set<std::string>{});
    // Two ticks are not a full selection when one of them is stale. The toggle compares with the
    // list, ticks a, b and c, and drops "zz".
    EXPECT_EQ(toggledSelectAll({"a", "zz"}, list), (std::set<std::string>{"a", "b", "c"}));
    // An empty list leaves nothing to select, and the stale tick goes too.
    EXPECT_EQ(toggledSelectAll({"zz"}, {}), std::set<std::string>{});
    EXPECT_EQ(prunedSelection({"b", "zz"}, list), std::set<std::string>{"b"});
}

TEST(ClipTransport, SeeksAndStepsStayInsideTheClip) {
    const auto clipAt10To20 = ClipTransport::of({10.0, 20.0}, 60);
    // 12 - 5 is 7, before the clip's start, so the seek lands on 10.
    EXPECT_EQ(clipAt10To20.seekTarget(12, -5), 10);
    EXPECT_EQ(clipAt10To20.seekTarget(12, 5), 17);
    // 19.99 + 1/30 would be about 20.02, past the end, so the step becomes a seek to exactly 20.
    // At 15 the step fits, and the second member carries the plain offset instead. One of the two
    // members is set in both results.
    EXPECT_EQ(clipAt10To20.step(19.99, 1.0 / 30), (ClipTransport::Step{20.0, std::nullopt}));
    EXPECT_EQ(clipAt10To20.step(15, 1.0 / 30), (ClipTransport::Step{std::nullopt, 1.0 / 30}));

    // No end bound and no known duration yet: nothing limits a seek forward.
    const auto open = ClipTransport::of({5.0, std::nullopt}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(open.upper, std::numeric_limits<double>::max());
    EXPECT_EQ(open.seekTarget(100, 500), 600);
}

TEST(ClipPlayerClips, MomentsBecomeClipsInTheAskedOrder) {
    Moment running = playerMoment("run", std::nullopt);
    Moment shot = playerMoment("shot", 4000);
    shot.notes = "good";
    // The output follows the ids, not the moment list. "gone" matches no moment and "run" has no
    // end, so both drop out, while the repeated "shot" is kept twice; that is why two clips are
    // expected.
    const auto clips = clipsForMoments({"shot", "gone", "run", "shot"}, {running, shot});
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].id, "shot");
    EXPECT_EQ(clips[0].startTimeMs, 1000);
    EXPECT_EQ(clips[0].endTimeMs, 4000);
    EXPECT_EQ(clips[0].title, "Shot");
    EXPECT_EQ(clips[0].notes, "good");
    EXPECT_EQ(clips[0].tags, std::vector<std::string>{"Shot"});
    EXPECT_FALSE(clips[0].isStarred);
    EXPECT_EQ(clipIndexOf(clips, "run"), 0); // left out: the first playerClip
    EXPECT_EQ(clipIndexOf({playerClip("a"), playerClip("b")}, "b"), 1);
}

TEST(ClipPlayerClips, NotesPickedForOverlayAndQuickNote) {
    const std::string player = "7d9f1a2b-0000-4000-8000-00000000abcd";
    const Note forPlayer = note("p", "player", {{NoteAttachmentType::player, player}});
    // Carries the player in playerId instead of an attachment, and in upper case. It must still
    // match the lower-case id below, so the comparison ignores case.
    const Note byPlayerId = note("q", "legacy", {}, "7D9F1A2B-0000-4000-8000-00000000ABCD");
    const Note own = note("m", "own");
    const Note quickEdit = note("v", "qe", {{NoteAttachmentType::velviewQuickEdit, "X"}});
    const Note momentAttached = note("ma", "attached", {{NoteAttachmentType::moment, "X"}});

    // The unattached note and the quick-edit note belong to no player and are left out; the
    // remaining rows keep their input order.
    const auto rows = playerNoteRows({own, forPlayer, byPlayerId, quickEdit}, {player});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "p");
    EXPECT_EQ(rows[1].id, "q");

    // A player filter picks that player's note. Without a filter, the quick flag decides between
    // the note attached to a moment and the one attached to nothing. The input lists the
    // quick-edit note first, so taking simply the first note would fail these cases.
    struct Case {
        std::optional<std::string> filter;
        bool quick;
        std::string expected;
    } cases[] = {
        {player, false, "player"},
        {std::nullopt, true, "attached"},
        {std::nullopt, false, "own"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickNotePrefill({quickEdit, forPlayer, own, momentAttached}, c.filter, c.quick), c.expected);
    // A quick-edit note is not offered as prefill even when it is the sole note; the text is then
    // empty.
    EXPECT_EQ(quickNotePrefill({quickEdit}, std::nullopt, false), "");
}

TEST(ClipPlayerClips, TextsKeysAndLayerGroups) {
    // Part seconds are cut: 59,999 ms stays 0:59 and 75,500 ms reads 1:15.
    EXPECT_EQ(clipClockText(59'999), "0:59");
    EXPECT_EQ(clipClockText(600'000), "10:00");
    EXPECT_EQ(clipClockText(75'500), "1:15");
    EXPECT_EQ(clipPlayerOverlayKey("P1"), "clipPlayerOverlayConfig_P1");
    Moment m = playerMoment("x", 2000);
    // "Result" occurs twice but is listed once. "Tag" has no value and "Area" an empty one, so
    // neither shows up under its own type.
    for (const auto& [type, value] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"Result", "Made"}, {"Tag", std::nullopt}, {"Result", "Miss"}, {"Area", ""}}) {
        Layer layer;
        layer.layerType = type;
        layer.value = value;
        m.layers.push_back(layer);
    }
    EXPECT_EQ(overlayLayerTypes(m), (std::vector<std::string>{"Result", "Ungrouped"}));
    EXPECT_TRUE(overlayLayerTypes(std::nullopt).empty());
}

TEST(ClipPlayerClips, RoomFramesFitTheAudienceAndCentreTheCompanion) {
    // Shrunk to the visible area, never enlarged, centred on the full screen.
    EXPECT_EQ(roomFrame({0, 0, 950, 550}, {1920, 25, 800, 575}, {1920, 0, 800, 600}),
              (ScreenRect{1920, 25, 800, 550}));
    // The window already fits, so it is just centred: x is 1920 + (1920 - 720) / 2 = 2520 and y is
    // (1080 - 550) / 2 = 265.
    EXPECT_EQ(roomFrame({0, 0, 720, 550}, {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}),
              (ScreenRect{2520, 265, 720, 550}));
    // x is (1600 - 300) / 2 = 650. The area ends at 30 + 970 = 1000 and the frame at 900 + 76 =
    // 976, which leaves a gap of 24.
    EXPECT_EQ(companionFrame({0, 30, 1600, 970}), (ScreenRect{650, 900, 300, 76}));
}

} // namespace
} // namespace vantorel
