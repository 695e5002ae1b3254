/*
 * Checks the clock that runs two clips on one shared timeline. Linking sets an anchor in both
 * clips, and shared time is media time minus that anchor, so both anchors meet at 0. Until the
 * clock is linked, and again after unlinking, the queries return nothing.
 */
#include "records/CompareClock.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
CompareClock linkedClock() {
    // With anchors 15 and 110 the clips span -5 to 5 and -10 to 20 in shared time. The
    // expectations below follow from these spans.
    CompareClock clock({10, 20}, {100, 130});
    clock.link({15, 110});
    return clock;
}
} // namespace

TEST(CompareClock, LinkedClockSpansBothClips) {
    const auto clock = linkedClock();
    EXPECT_TRUE(clock.isLinked());
    EXPECT_EQ(clock.sharedRange(), (ClosedRange{-10, 20}));
    EXPECT_EQ(clock.mediaTimes(-8), (std::vector<double>{10, 102}));
    // At -8 the first clip begins in 3 seconds, so it waits at 10 while the second plays.
    EXPECT_EQ(clock.starts(-8), (std::vector{CompareClock::Start::play(10, 3), CompareClock::Start::play(102, 0)}));
    // The first clip would be at 21, past its end, so it holds its last position.
    EXPECT_EQ(clock.starts(6), (std::vector{CompareClock::Start::hold(20), CompareClock::Start::play(116, 0)}));
}

TEST(CompareClock, AnchorsAreClampedIntoTheirClips) {
    CompareClock clock({10, 20}, {100, 130});
    clock.link({25, 90});
    EXPECT_EQ(clock.anchors, (std::vector<double>{20, 100}));
}

TEST(CompareClock, SharedTimeFollowsTheSideStillPlaying) {
    const auto clock = linkedClock();
    // Shared values are media minus anchor: 12 - 15 = -3 in the first row. With 20 and 100 they
    // are 5 and -10, and the larger wins. A list with one time for two clips gives nothing.
    struct Case {
        std::vector<double> media;
        std::optional<double> shared;
    } cases[] = {
        {{12, 130}, -3},  // the first side is inside its clip and decides
        {{10, 100}, -10}, // both at their starts: the smaller
        {{20, 130}, 20},  // both at their ends: the larger
        {{20, 100}, 5},   // one ended, one not started: the larger
        {{12}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(clock.sharedTime(c.media), c.shared) << c.media.size();
}

TEST(CompareClock, StepStopsAtTheEndOfTheSharedRange) {
    const auto clock = linkedClock();
    // 5 steps of 1/30 from 19.9 would reach about 20.07, so the result is cut to 20.
    EXPECT_EQ(clock.step(19.9, 5, 1.0 / 30), 20.0);
    EXPECT_DOUBLE_EQ(*clock.step(0, -2, 0.5), -1.0);
    EXPECT_EQ(clock.step(0, -1000, 1), -10.0);
}

TEST(CompareClock, UnlinkedClockAnswersNothing) {
    auto clock = linkedClock();
    clock.unlink();
    EXPECT_FALSE(clock.isLinked());
    EXPECT_EQ(clock.sharedRange(), std::nullopt);
    EXPECT_EQ(clock.mediaTimes(0), std::nullopt);
    EXPECT_EQ(clock.starts(0), std::nullopt);
    EXPECT_EQ(clock.sharedTime({12, 110}), std::nullopt);
    EXPECT_EQ(clock.step(0, 1, 1), std::nullopt);
}
