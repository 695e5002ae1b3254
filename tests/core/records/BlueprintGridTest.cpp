/*
 * Pins the numbers of the button grid on the canvas, plus the snapping and zoom arithmetic beside
 * it. Cells start at 20,20 and repeat every 120 across and 60 down, and a cell's button area is
 * 100 by 44. Placement, snapping and content size all rest on these figures, so changing one of
 * them shifts expectations in several tests at once.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "records/BlueprintGrid.h"
#include "records/CanvasZoom.h"

using namespace vantorel;

TEST(BlueprintGrid, CellOriginsAndContentSizes) {
    // Index 5 in 4 columns is column 1 of row 1: 20 + 120 = 140 and 20 + 60 = 80.
    EXPECT_EQ(BlueprintGrid::origin(5, 4), (CanvasPoint{140, 80}));
    // A negative index and a zero column count both fall back to the first cell.
    EXPECT_EQ(BlueprintGrid::origin(-3, 0), (CanvasPoint{20, 20}));
    EXPECT_TRUE(BlueprintGrid::origins(0).empty());
    EXPECT_EQ(BlueprintGrid::origins(3, 2).back(), (CanvasPoint{20, 80}));

    // The size includes a margin of 20 on both sides. Five items in 4 columns fill two rows, so
    // the height is 20 + 60 + 44 + 20 = 144. Zero columns count as one, which stacks three items
    // to 204.
    struct Case {
        int64_t count, columns;
        CanvasSize expected;
    } cases[] = {{0, 4, {0, 0}}, {1, 4, {140, 84}}, {3, 4, {380, 84}}, {5, 4, {500, 144}}, {-2, 4, {0, 0}},
                 {3, 0, {140, 204}}};
    for (const auto& c : cases)
        EXPECT_EQ(BlueprintGrid::contentSize(c.count, c.columns), c.expected) << c.count << "/" << c.columns;
    EXPECT_EQ(BlueprintGrid::contentSizeWithSpareRow(0, 4), (CanvasSize{500, 84}));
    EXPECT_EQ(BlueprintGrid::contentSizeWithSpareRow(-5, 4), (CanvasSize{500, 84}));
}

// Height 1500 holds 24 full rows, so 4 columns give 96. Heights too small for a row, negative or
// NaN still yield one row.
TEST(BlueprintGrid, CapacityCountsRowsOfTheHeightAndSurvivesInfinity) {
    struct Case {
        double height;
        int64_t expected;
    } cases[] = {{1500, 96}, {84, 4}, {83, 4}, {0, 4}, {std::nan(""), 4}, {-1e300, 4}};
    for (const auto& c : cases) EXPECT_EQ(BlueprintGrid::capacity(4, {0, c.height}), c.expected) << c.height;
    // The row count from an infinite height has to be bounded before it becomes an integer, and
    // the result must still be whole rows.
    const int64_t huge = BlueprintGrid::capacity(4, {0, std::numeric_limits<double>::infinity()});
    EXPECT_GT(huge, 0);
    EXPECT_EQ(huge % 4, 0);
}

TEST(BlueprintGrid, FirstFreeOriginSkipsOccupiedCells) {
    EXPECT_EQ(BlueprintGrid::firstFreeOrigin(4, {}, {100, 44}), (CanvasPoint{20, 20}));
    EXPECT_EQ(BlueprintGrid::firstFreeOrigin(4, {{20, 20, 100, 44}}, {100, 44}), (CanvasPoint{140, 20}));
    // A 30-high button is placed as 44 high, so it collides with a rectangle starting at y 60.
    EXPECT_EQ(BlueprintGrid::firstFreeOrigin(1, {{20, 60, 100, 10}}, {100, 30}), (CanvasPoint{20, 80}));
    // A column count whose 24 rows overflow still searches from the first cell.
    EXPECT_EQ(BlueprintGrid::firstFreeOrigin(std::numeric_limits<int64_t>::max(), {{20, 20, 100, 44}}, {100, 44}),
              (CanvasPoint{140, 20}));
    // Everything taken: back to the first cell.
    EXPECT_EQ(BlueprintGrid::firstFreeOrigin(2, {{0, 0, 2000, 1500}}, {100, 44}), (CanvasPoint{20, 20}));
}

TEST(BlueprintGrid, SnapClampAndGridFrame) {
    EXPECT_EQ(BlueprintGrid::snap({79, 49}), (CanvasPoint{20, 20}));
    EXPECT_EQ(BlueprintGrid::snap({80, 50}), (CanvasPoint{140, 80}));
    // Plain snapping does not clamp, so cells left of and above the canvas margin are valid
    // results.
    EXPECT_EQ(BlueprintGrid::snap({-100, -100}), (CanvasPoint{-100, -100}));
    // The nearest column, 1940, would run past the right margin. The last column that fits a width
    // of 100 is 1820.
    EXPECT_EQ(BlueprintGrid::snappedOrigin({1900, 1400}, {100, 44}), (CanvasPoint{1820, 1400}));
    EXPECT_EQ(BlueprintGrid::snappedOrigin({-500, -500}, {100, 44}), (CanvasPoint{20, 20}));
    EXPECT_EQ(BlueprintGrid::snappedOrigin({900, 900}, {5000, 5000}), (CanvasPoint{20, 20}));
    // Clamping alone leaves the grid: 1880 is simply 2000 - 20 - 100. A button too wide to fit
    // goes to the left margin.
    EXPECT_EQ(BlueprintGrid::clampedOrigin({1950, 10}, {100, 30}), (CanvasPoint{1880, 20}));
    EXPECT_EQ(BlueprintGrid::clampedOrigin({700, 300}, {2100, 44}).x, 20);
    EXPECT_EQ(BlueprintGrid::gridFrame(CanvasRect{1, 2, 3, 4}), (CanvasRect{1, 2, 3, 44}));
}

TEST(GridSnap, RoundsHalvesAwayFromZeroAndIgnoresBadSteps) {
    EXPECT_EQ(GridSnap::snap(-25, 10), -30);
    EXPECT_EQ(GridSnap::snap(24.9, 10), 20);
    EXPECT_EQ(GridSnap::snap(25, 50), 50);
    EXPECT_EQ(GridSnap::snap(7, 0), 7);
    EXPECT_EQ(GridSnap::snap(7, -5), 7);
    EXPECT_EQ(GridSnap::snap(7, std::nan("")), 7);
}

TEST(CanvasZoom, StepsStopAtTheRangeWithoutRounding) {
    EXPECT_DOUBLE_EQ(CanvasZoom::zoomIn(1.45), 1.5);
    EXPECT_DOUBLE_EQ(CanvasZoom::zoomIn(1.5), 1.5);
    EXPECT_DOUBLE_EQ(CanvasZoom::zoomIn(0.75), 0.85);
    EXPECT_DOUBLE_EQ(CanvasZoom::zoomOut(0.35), 0.3);
    // Zooming out from above the range takes a normal step and is not pulled down to 1.5 first.
    EXPECT_DOUBLE_EQ(CanvasZoom::zoomOut(2.0), 1.9);
    // The anchor keeps its distance from the offset: 100 - 10 = 90 before, and 100 * 1.5 - 60 = 90
    // after.
    const auto offset = CanvasZoom::anchoredOffset({10, 20}, {100, 200}, 1.0, 1.5);
    EXPECT_DOUBLE_EQ(offset.x, 60);
    EXPECT_DOUBLE_EQ(offset.y, 120);
}
