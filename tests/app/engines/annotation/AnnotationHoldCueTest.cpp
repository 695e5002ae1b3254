/*
 * Checks when playback pauses for drawings that carry a hold, which drawings share a pause and how
 * long it lasts. Candidates are written by hand for pure timing cases or built from real drawings
 * together with a flag for keyframe animation. They go into the stop function with the times
 * before and after a playback step, and the result names the drawings held, the time to stop at
 * and the total hold.
 */
#include <gtest/gtest.h>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"


namespace vantorel {
namespace {

using AnnotationHoldCue::Candidate;

// Leaving out the own frame makes a candidate that can join any nearby stop, while giving one ties
// it to that frame as for a move.
Candidate cueHolding(std::string id, int64_t start, int64_t hold, std::optional<MeasuredFrame> own = std::nullopt) {
    Candidate c;
    c.id = std::move(id);
    c.startTimeMs = start;
    c.holdMs = hold;
    c.ownFrame = own;
    return c;
}

// The counter gives each drawing its own id, which matters because stops report sets of ids. Its
// large base keeps the last group at twelve digits. The end of 0 leaves the drawing open.
AnnotationCommon cueDrawing(int64_t start) {
    static int made = 0;
    return {"00000000-0000-4000-8000-" + std::to_string(200000000000 + ++made), "Cue", "angle_0", Qt::red, 4, 1, start, 0};
}

std::shared_ptr<ArrowAnnotation> cueArrow(int64_t start, int64_t holdMs) {
    const AnnotationCommon common = cueDrawing(start);
    auto a = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
    a->holdMs = holdMs;
    return a;
}

// The start and the cut-out frame are both 5000, so the move lies on its own frame. No frame
// duration is set here, and a later test checks the default.
std::shared_ptr<PlayerMoveAnnotation> cueMoveOnItsFrame(int64_t runMs, int64_t holdMs) {
    const AnnotationCommon common = cueDrawing(5000);
    PlayerCutoutSource source;
    source.frameMs = 5000;
    auto m = std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{0, 0}, {100, 0}}, runMs, source);
    m->holdMs = holdMs;
    return m;
}

// A start is crossed when from <= start < to, for steps of at most 1000 ms. Leaving out the upper
// end means that two steps meeting at a start stop there once, not twice.
TEST(AnnotationHoldCue, StepsUpToOneSecondStopAndLongerOnesAreSeeks) {
    const std::vector<Candidate> one{cueHolding("a", 10000, 2000)};
    struct Case { int64_t from, to; bool playing; bool stops; };
    for (const Case& c : {Case{9000, 10000 + 1, true, false},  // 1001 ms: a seek
                          Case{9001, 10001, true, true},       // exactly 1000 ms
                          Case{10000, 10000, true, false},     // from = to crosses nothing
                          Case{9990, 10000, true, false},      // starting exactly at `to` waits for the next step
                          Case{10000, 10033, true, true},      // starting exactly at `from` is crossed
                          Case{10023, 9990, true, false},      // backwards
                          Case{9990, 10023, false, false}}) {  // not playing
        const auto stop = AnnotationHoldCue::stop(c.from, c.to, c.playing, one);
        EXPECT_EQ(stop.has_value(), c.stops) << c.from << " → " << c.to;
    }
}

TEST(AnnotationHoldCue, DrawingsWithin750MsHoldTogetherOnTheFirstFrame) {
    const auto together = AnnotationHoldCue::stop(9990, 10023, true, {cueHolding("a", 10000, 2000), cueHolding("b", 10600, 3000)});
    ASSERT_TRUE(together);
    EXPECT_EQ(together->ids, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(together->atMs, 10000);
    // Drawing b starts after this step ends but joins because it is 600 ms from the first. The
    // total is the longest hold, not the sum of 5000.
    EXPECT_EQ(together->totalMs, 3000);

    // At 751 ms behind the first, b is just out of reach and its longer hold no longer counts.
    const auto apart = AnnotationHoldCue::stop(9990, 10023, true, {cueHolding("a", 10000, 2000), cueHolding("b", 10751, 3000)});
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->ids, std::set<std::string>{"a"});
    EXPECT_EQ(apart->totalMs, 2000);

    // A move is pulled in only when the stop lies on the frame its cut-out was taken from.
    const auto elsewhere = AnnotationHoldCue::stop(9990, 10023, true,
                                                   {cueHolding("a", 10000, 2000), cueHolding("m", 10300, 1200, MeasuredFrame{10300, 33.3})});
    EXPECT_EQ(elsewhere->ids, std::set<std::string>{"a"});
    // The frame starts at 10001 and the stop is at 10000. That still counts as on the frame, which
    // reaches 1 ms before its start.
    const auto onIt = AnnotationHoldCue::stop(9990, 10023, true,
                                              {cueHolding("a", 10000, 2000), cueHolding("m", 10300, 1200, MeasuredFrame{10001, 33.3})});
    EXPECT_EQ(onIt->ids, (std::set<std::string>{"a", "m"}));
}

TEST(AnnotationHoldCue, KeyframedDrawingsNeverStopWhileTheyAnimate) {
    auto a = cueArrow(10000, 2000);
    // One keyframe is enough to make the hold ignored, and just while animation is on. With it
    // off, the same drawing stops playback again.
    a->keyframes.push_back(Keyframe{"k", 10500, {}});
    EXPECT_FALSE(AnnotationHoldCue::holds(*a, true));
    EXPECT_TRUE(AnnotationHoldCue::pauseIsIgnored(*a, true));
    EXPECT_FALSE(AnnotationHoldCue::stop(9990, 10023, true, {Candidate(*a, true)}));
    EXPECT_TRUE(AnnotationHoldCue::holds(*a, false));
    EXPECT_FALSE(AnnotationHoldCue::pauseIsIgnored(*a, false));
    EXPECT_TRUE(AnnotationHoldCue::stop(9990, 10023, true, {Candidate(*a, false)}));

    // Without a positive hold there is nothing to ignore, so both answers are false even with
    // animation off.
    for (int64_t none : {0, -5}) {
        auto b = cueArrow(10000, none);
        EXPECT_FALSE(AnnotationHoldCue::holds(*b, false));
        EXPECT_FALSE(AnnotationHoldCue::pauseIsIgnored(*b, false));
        EXPECT_FALSE(AnnotationHoldCue::stop(9990, 10023, true, {Candidate(*b, false)}));
    }
}

TEST(AnnotationHoldCue, AMoveOnItsCutoutFrameHoldsForItsRunPlusItsHold) {
    using Case = std::pair<int64_t, int64_t>;
    // The hold is added to the run of 1200, so a move pauses playback even with a hold of 0. A
    // negative hold counts as 0 and does not shorten the run to 900.
    for (auto [hold, expected] : {Case{0, 1200}, Case{500, 1700}, Case{-300, 1200}}) {
        const auto move = cueMoveOnItsFrame(1200, hold);
        EXPECT_EQ(AnnotationHoldCue::holdDuration(*move), expected) << hold;
        const Candidate c(*move, true);
        ASSERT_TRUE(c.ownFrame);
        EXPECT_EQ(c.ownFrame->startMs, 5000);
        EXPECT_DOUBLE_EQ(c.ownFrame->durationMs, 1000.0 / 30);
    }
}

// Both ends of the frame are shifted 1 ms earlier: 999 up to 1000 + 33.3 - 1 = 1032.3. So 1033 is
// outside, and neighbouring frames do not overlap.
TEST(AnnotationHoldCue, FramesIncludeOneMillisecondBeforeTheirStart) {
    const MeasuredFrame frame{1000, 33.3};
    EXPECT_FALSE(liesOnFrame(998, frame));
    EXPECT_TRUE(liesOnFrame(999, frame));
    EXPECT_TRUE(liesOnFrame(1032, frame));
    EXPECT_FALSE(liesOnFrame(1033, frame));
}

} // namespace
} // namespace vantorel
