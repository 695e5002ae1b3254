/*
 * Checks the plan that lays a clip and its voice note on one timeline. The constructor turns clip
 * length, freeze holds, voice length and start offset into alternating play and hold segments, and
 * the queries then translate between clip time, presentation time and voice time. A play segment
 * gives a from and a to in clip time; a hold gives a clip time and a duration. Stored holds may be
 * unsorted, duplicated, out of range or huge, and the plan must still come out ordered and free of
 * overflow.
 */
#include <gtest/gtest.h>

#include <limits>

#include "records/ClipPresentation.h"

using namespace vantorel;
using Play = ClipPresentation::Play;
using Hold = ClipPresentation::Hold;
using Segments = std::vector<ClipPresentation::Segment>;

TEST(ClipPresentation, WorkedPlansMatchTheirSegmentsAndOffsets) {
    struct Case {
        int64_t clipMs;
        std::vector<VoiceNoteHold> holds;
        int64_t voiceMs;
        // A positive value starts later in the clip, a negative one earlier. Holds shift by it: a
        // hold at 4000 with 2000 here lands at 2000, and one at 2000 with -1500 lands at 3500.
        int64_t fromMs;
        Segments segments;
        // Voice time that belongs to the part cut off the front, including the holds in it: 2000
        // of clip plus a 500 hold gives 2500.
        int64_t skip;
        int64_t delay;
    };
    // In the third case the two holds at 3000 merge into 2000 ms and the zero-length hold
    // vanishes. Playing 10000 plus that hold reaches 12000, so an end hold of 2000 lets the 14000
    // ms voice finish. In the fifth case the voice starts 1500 late and ends at 10500, while clip
    // and hold fill 10000, hence an end hold of 500.
    const std::vector<Case> cases = {
        {8000, {}, 5000, 0, {Play{0, 8000}}, 0, 0},
        {8000, {}, 10000, 0, {Play{0, 8000}, Hold{8000, 2000}}, 0, 0},
        {10000,
         {{3000, 1500}, {3000, 500}, {7000, 0}, {12000, 1000}},
         14000,
         0,
         {Play{0, 3000}, Hold{3000, 2000}, Play{3000, 10000}, Hold{10000, 2000}},
         0,
         0},
        {6000, {{1000, 500}, {4000, 800}}, 9000, 2000, {Play{0, 2000}, Hold{2000, 800}, Play{2000, 6000}}, 2500, 0},
        {9000,
         {{2000, 1000}},
         9000,
         -1500,
         {Play{0, 3500}, Hold{3500, 1000}, Play{3500, 9000}, Hold{9000, 500}},
         0,
         1500},
        {0, {{500, 400}}, 1000, 0, {Hold{0, 1000}}, 0, 0},
        {-20, {}, 0, 0, {}, 0, 0},
        // A hold at the trimmed start lands at 0 with nothing played before it; out of order
        // holds come out sorted.
        {5000, {{4000, 100}, {2000, 300}}, 0, 2000, {Hold{0, 300}, Play{0, 2000}, Hold{2000, 100}, Play{2000, 5000}}, 2000, 0},
    };
    for (const auto& c : cases) {
        const ClipPresentation plan(c.clipMs, c.holds, c.voiceMs, c.fromMs);
        EXPECT_EQ(plan.segments, c.segments) << c.clipMs << " from " << c.fromMs;
        EXPECT_EQ(plan.voiceSkipMs, c.skip) << c.clipMs;
        EXPECT_EQ(plan.voiceDelayMs, c.delay) << c.clipMs;
    }
}

TEST(ClipPresentation, MapsClipTimesSnapsAndListsHoldsAhead) {
    const ClipPresentation plan(10000, {{3000, 1500}, {3000, 500}, {7000, 0}, {12000, 1000}}, 14000, 0);
    EXPECT_EQ(plan.durationMs(), 14000);
    EXPECT_EQ(plan.presentationMs(2999), 2999);
    EXPECT_EQ(plan.presentationMs(3000), 3000);
    // At 3000 the hold has not run yet; one millisecond later its full 2000 ms lie behind, so 3001
    // becomes 5001.
    EXPECT_EQ(plan.presentationMs(3001), 5001);
    EXPECT_EQ(plan.presentationMs(10000), 12000);
    EXPECT_EQ(plan.presentationMs(-5), 0);
    // Times past the clip are clamped to 10000, which maps to the beginning of the end hold and
    // not to its finish at 14000.
    EXPECT_EQ(plan.presentationMs(99999), 12000);
    EXPECT_EQ(plan.snappedToHold(3040), 3000);
    // The snap distance is 50 ms, inclusive.
    EXPECT_EQ(plan.snappedToHold(3050), 3000);
    EXPECT_EQ(plan.snappedToHold(3051), 3051);
    EXPECT_EQ(plan.snappedToHold(10010), 10010); // the end hold is never a snap target
    using Ahead = std::vector<std::pair<int64_t, int64_t>>;
    // Pairs a hold's clip time with the presentation time at which it is over. A hold exactly at
    // the asked time still counts as ahead.
    EXPECT_EQ(plan.holdsAhead(3000), (Ahead{{3000, 5000}, {10000, 14000}}));
    EXPECT_EQ(plan.holdsAhead(3001), (Ahead{{10000, 14000}}));

    const ClipPresentation earlier(9000, {{2000, 1000}}, 9000, -1500);
    EXPECT_EQ(earlier.voiceMs(earlier.presentationMs(1500)), 0);
    const ClipPresentation twoClose(1000, {{100, 10}, {130, 10}}, 0, 0);
    // 140 is within reach of both holds; the earlier one wins although 130 is nearer.
    EXPECT_EQ(twoClose.snappedToHold(140), 100);
}

TEST(ClipPresentation, StoredHoldsOfAnySizeSaturateInsteadOfWrapping) {
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    // Merging two maximal holds, and subtracting the minimal offset from 100, would both overflow
    // int64, which is undefined behaviour in C++. The sums must stop at the limit instead.
    const ClipPresentation plan(1000, {{100, huge}, {100, huge}, {-huge, huge}}, huge, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(plan.durationMs(), huge);
    EXPECT_GE(plan.voiceMs(plan.presentationMs(500)), std::numeric_limits<int64_t>::min());
    const ClipPresentation skipped(1000, {{-5, huge}, {-4, huge}}, 0, huge);
    EXPECT_EQ(skipped.voiceSkipMs, huge);
}
