/*
 * Checks the geometry and texts of a view that compares two clips. One group fits two 16:9
 * pictures into a screen or projection area, another turns a linked clock into offsets, progress
 * and lanes, and a third maps between fractions and positions on the scrubber. The functions
 * return plain numbers, so the tests need no window. Unknown times arrive as NaN and have to come
 * out as zero.
 */
#include "records/CompareLayout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace vantorel;

TEST(CompareLayout, ScreenArrangementFitsTheCardsToTheArea) {
    struct Case {
        double width, height;
        CompareLayout layout;
        bool linked;
        bool stacked;
        double sideWidth;
    };
    // Side by side, the width is (1000 - 10) / 2 = 495, with a floor of 220. Automatic stacks once
    // the height exceeds 0.9 of the width, so 900 stays side by side and 901 stacks. Stacked cards
    // are bound by height: (1000 - 166) / 2 * 16 / 9 = 741.33. When linked, 136 is taken off
    // instead of 166, which gives 768.
    const std::vector<Case> cases = {
        {1000, 800, CompareLayout::automatic, false, false, 495},
        {800, 1000, CompareLayout::automatic, false, true, 741.33},
        {800, 1000, CompareLayout::automatic, true, true, 768},
        {1000, 900, CompareLayout::automatic, false, false, 495},
        {1000, 901, CompareLayout::automatic, false, true, 653.33},
        {300, 200, CompareLayout::automatic, false, false, 220},
        {1600, 600, CompareLayout::stacked, false, true, 385.78},
        {800, 1400, CompareLayout::sideBySide, false, false, 395},
    };
    for (const Case& c : cases) {
        const auto got = compareScreenArrangement(c.width, c.height, c.layout, c.linked);
        EXPECT_EQ(got.stacked, c.stacked) << c.width << "x" << c.height;
        EXPECT_NEAR(got.sideWidth, c.sideWidth, 0.01) << c.width << "x" << c.height;
    }
}

TEST(CompareLayout, ProjectionShowsPicturesOnly) {
    const auto wide = compareProjectionArrangement(1908, 1068, CompareLayout::automatic);
    EXPECT_FALSE(wide.stacked);
    // The gap is 6 here: (1908 - 6) / 2 = 951, and 951 * 9 / 16 gives the height.
    EXPECT_NEAR(wide.sideWidth, 951, 0.01);
    EXPECT_NEAR(wide.sideHeight, 534.94, 0.01);
    const auto portrait = compareProjectionArrangement(1068, 1908, CompareLayout::automatic);
    EXPECT_TRUE(portrait.stacked);
    // Two pictures at full width fit the height, so the width is the limit.
    EXPECT_NEAR(portrait.sideWidth, 1068, 0.01);
    const auto stacked = compareProjectionArrangement(1908, 1068, CompareLayout::stacked);
    EXPECT_TRUE(stacked.stacked);
    // Now the height is the limit: (1068 - 6) / 2 = 531, and 531 * 16 / 9 = 944.
    EXPECT_NEAR(stacked.sideWidth, 944, 0.01);
    EXPECT_NEAR(stacked.sideHeight, 531, 0.01);
}

TEST(CompareLayout, TimeTextIsMinutesSecondsAndTenths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Tenths are cut: 61.25 reads 1:01.2, and 59.99 does not jump to a full minute.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0:00.0"}, {-3, "0:00.0"}, {nan, "0:00.0"}, {59.99, "0:59.9"}, {61.25, "1:01.2"}, {600, "10:00.0"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(compareTimeText(seconds), text) << seconds;
}

TEST(CompareLayout, OffsetIsSideBLaterInItsClipInTenths) {
    // The anchors are measured from their own clip starts. For 3.0 and 5.46 that is 3.46 - 2.0 =
    // 1.46 seconds, rounded to 15 tenths. An offset that rounds to 0 is reported as none, as 4.04
    // shows.
    const auto offset = [](double anchorA, double anchorB) {
        CompareClock clock({1, 10}, {2, 10});
        clock.link({anchorA, anchorB});
        return compareOffsetTenths(clock);
    };
    EXPECT_EQ(offset(3.0, 5.46), 15);
    EXPECT_EQ(offset(3.0, 4.04), std::nullopt);
    EXPECT_EQ(offset(3.0, 4.05), 1);
    EXPECT_EQ(offset(3.8, 4.0), -8);
    EXPECT_EQ(compareOffsetTenths(CompareClock({1, 10}, {2, 10})), std::nullopt);
}

TEST(CompareLayout, SideProgressFollowsTheClock) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto mid = compareSideProgress(12, 20, 15.5);
    // 3.5 of 8 seconds.
    EXPECT_DOUBLE_EQ(mid.progress, 0.4375);
    EXPECT_EQ(compareTimeText(mid.elapsed) + " / " + compareTimeText(mid.length), "0:03.5 / 0:08.0");
    // 7.95 of 8 seconds would be 0.994. This close to the end the progress is reported as
    // complete.
    EXPECT_DOUBLE_EQ(compareSideProgress(12, 20, 19.95).progress, 1);
    const auto unknown = compareSideProgress(12, 20, nan);
    EXPECT_EQ(unknown.progress, 0);
    EXPECT_EQ(compareTimeText(unknown.elapsed), "0:00.0");
}

TEST(CompareLayout, LinkedBarPlacesBothClipsOnTheSharedTimeline) {
    CompareClock clock({10, 20}, {3, 9});
    EXPECT_FALSE(compareLinkedValues(clock, {10, 3}));
    // The first clip then spans -5 to 5 in shared time and the second -2 to 4, so the bar runs
    // from -5 to 5. The second lane lies from (-2 + 5) / 10 = 0.3 to (4 + 5) / 10 = 0.9.
    clock.link({15, 5});
    struct Case {
        std::vector<double> times;
        double now, progress;
    };
    for (const Case& c : std::vector<Case>{{{17, 3}, 2, 0.7}, {{10, 3}, -5, 0}, {{20, 9}, 5, 1}}) {
        const auto values = compareLinkedValues(clock, c.times);
        ASSERT_TRUE(values);
        EXPECT_DOUBLE_EQ(values->start, -5);
        EXPECT_DOUBLE_EQ(values->end, 5);
        EXPECT_DOUBLE_EQ(values->now, c.now);
        EXPECT_NEAR(values->progress.progress, c.progress, 1e-9);
        ASSERT_EQ(values->lanes.size(), 2u);
        EXPECT_NEAR(values->lanes[0].lowerBound, 0, 1e-9);
        EXPECT_NEAR(values->lanes[0].upperBound, 1, 1e-9);
        EXPECT_NEAR(values->lanes[1].lowerBound, 0.3, 1e-9);
        EXPECT_NEAR(values->lanes[1].upperBound, 0.9, 1e-9);
    }
    // Elapsed counts from the start of the bar, not from the anchor: 2 + 5 = 7 seconds.
    EXPECT_EQ(compareTimeText(compareLinkedValues(clock, {17, 3})->progress.elapsed), "0:07.0");

    // Both clips have no length, so the shared range is empty and a fraction of it would divide by
    // zero. The values still exist, with progress 0 and no lanes.
    CompareClock still({5, 5}, {5, 5});
    still.link({5, 5});
    const auto empty = compareLinkedValues(still, {5, 5});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->progress.progress, 0);
    EXPECT_TRUE(empty->lanes.empty());
}

TEST(CompareLayout, ScrubberKnobLanesAndPointer) {
    // The knob is 12 wide and stays inside the bar, so its left edge travels over 200 - 12 = 188.
    EXPECT_DOUBLE_EQ(compareKnobX(0.5, 200), 94);
    EXPECT_DOUBLE_EQ(compareKnobX(0, 200), 0);
    EXPECT_DOUBLE_EQ(compareKnobX(1, 200), 188);
    // An empty lane keeps a width of 2 so that it stays visible.
    EXPECT_EQ(compareLaneSpan({0.5, 0.5}, 200), (std::pair{100.0, 2.0}));
    EXPECT_EQ(compareLaneSpan({-0.5, 1.5}, 200), (std::pair{0.0, 200.0}));
    EXPECT_DOUBLE_EQ(compareScrubFraction(-20, 200), 0);
    EXPECT_DOUBLE_EQ(compareScrubFraction(250, 200), 1);
    // The pointer is divided by the full 200, not by the knob's travel of 188.
    EXPECT_DOUBLE_EQ(compareScrubFraction(50, 200), 0.25);
}

TEST(CompareLayout, LayoutNamesRoundTrip) {
    for (auto layout : {CompareLayout::automatic, CompareLayout::sideBySide, CompareLayout::stacked})
        EXPECT_EQ(compareLayoutFromString(toString(layout)), layout);
    EXPECT_FALSE(compareLayoutFromString("grid"));
}
