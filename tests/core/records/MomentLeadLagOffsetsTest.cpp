/*
 * Checks the widening of a moment by a lead before it and a lag after it. Times are in
 * milliseconds while lead and lag are whole seconds, and the result is held between zero and the
 * media duration when that is known. One call reports an empty result as no window, and the other
 * falls back to the range it was given.
 */
#include <limits>

#include <gtest/gtest.h>

#include "records/MomentLeadLagOffsets.h"

using namespace vantorel;

TEST(MomentLeadLagOffsets, WidensWithinTheMedia) {
    using W = MomentLeadLagOffsets::Window;
    struct Case {
        int64_t start, end;
        std::optional<int64_t> lead, lag, duration;
        std::optional<W> expected;
    } cases[] = {
        {5000, 8000, 3, 2, 60000, W{2000, 10000}},
        {1000, 2000, 3, std::nullopt, std::nullopt, W{0, 2000}},
        {10000, 59000, std::nullopt, 5, 60000, W{10000, 60000}},
        {10000, 59000, std::nullopt, 5, std::nullopt, W{10000, 64000}},
        {5000, 8000, -2, 0, 60000, W{5000, 8000}},
        {5000, 8000, std::nullopt, std::nullopt, 60000, W{5000, 8000}},
        {5000, 6000, std::nullopt, std::nullopt, 4000, std::nullopt},
        {3000, 3000, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {3000, 1000, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MomentLeadLagOffsets::window(c.start, c.end, c.lead, c.lag, c.duration), c.expected)
            << c.start << "-" << c.end;
        // The fallback returns the input untouched, even when it is inverted, such as 3000 to
        // 1000.
        EXPECT_EQ(MomentLeadLagOffsets::applied(c.start, c.end, c.lead, c.lag, c.duration),
                  c.expected.value_or(W{c.start, c.end}));
    }
}

TEST(MomentLeadLagOffsets, ExtremeValuesSaturateInsteadOfOverflowing) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const auto wide = MomentLeadLagOffsets::window(kMin + 10, kMax - 10, kMax, kMax, std::nullopt);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->startMs, 0);
    EXPECT_EQ(wide->endMs, kMax);
    // The lag of kMax / 100 seconds overflows once multiplied by 1000, so it has to saturate
    // before the cap of 60000 applies.
    const auto capped = MomentLeadLagOffsets::window(1000, kMax - 1, 1, kMax / 100, 60000);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->endMs, 60000);
    EXPECT_EQ(capped->startMs, 0);
}
