/*
 * Checks how side panels share a row's width and how dragging a handle resizes them. The first
 * test covers the arithmetic alone, the second sends mouse events to handles bound to local
 * variables, and the third sees the same sums applied to a laid-out row with padding, strips and
 * gaps.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ui/ResizableSidebarLayout.h"

namespace vantorel {
namespace {

// The centre's minimum comes off first and the sides share the rest in proportion: 700 − 300
// leaves 400 for 600 asked, so each 300 becomes 200. At 500 that share would be 100, so the floor
// of 150 holds and the centre drops to 200.
TEST(SidebarSqueeze, KeepsTheCentreWhileThereIsRoomThenHoldsTheFloors) {
    struct Case {
        const char* name;
        // A side of 0 is hidden and stays 0; the floor does not lift it.
        double available, left, right, centreMin, floor;
        // Expected widths in the order left, right, centre.
        SidebarSqueeze shown;
    } cases[] = {
        {"room for all", 1000, 300, 300, 300, 150, {300, 300, 400}},
        {"scaled by two thirds", 700, 300, 300, 300, 150, {200, 200, 300}},
        {"left at its floor", 500, 300, 300, 300, 150, {150, 150, 200}},
        {"narrower than the floors", 200, 300, 300, 300, 150, {150, 150, 0}},
        {"both hidden", 640, 0, 0, 300, 150, {0, 0, 640}},
        {"right alone", 500, 0, 400, 300, 150, {0, 200, 300}},
        {"right at its floor", 520, 400, 100, 300, 150, {150, 150, 220}},
        {"negative available", -20, 300, 0, 300, 150, {150, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = SidebarSqueeze::compute(c.available, c.left, c.right, c.centreMin, c.floor);
        EXPECT_DOUBLE_EQ(s.left, c.shown.left);
        EXPECT_DOUBLE_EQ(s.right, c.shown.right);
        EXPECT_DOUBLE_EQ(s.centre, c.shown.centre);
    }
}

// The free function adds the drag and then clamps: 300 − 200 gives 100, raised to the minimum of
// 200.
TEST(PanelResizeHandle, DragsWithinTheLimitsAndInvertsForTheRightSide) {
    EXPECT_DOUBLE_EQ(draggedPanelSize(300, 40, 200, 450), 340);
    EXPECT_DOUBLE_EQ(draggedPanelSize(300, -200, 200, 450), 200);
    EXPECT_DOUBLE_EQ(draggedPanelSize(300, 40, 500, 450), 450) << "the maximum wins when the limits cross";

    // Declared before the window so that it outlives the handle bound to it.
    double width = 300;
    QWidget window;
    window.resize(400, 300);
    auto* right = new PanelResizeHandle(PanelResizeHandle::Orientation::vertical, Binding<double>::of(width), 200, 450,
                                        /*invertDrag=*/true, nullptr, &window);
    right->setGeometry(200, 0, 8, 300);
    window.show();
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(4, 100));
    EXPECT_TRUE(right->isDragging());
    // Positions are in the handle's own coordinates: from x = 4 to −36 is a move of −40, which
    // invertDrag turns into +40.
    QTest::mouseMove(right, QPoint(-36, 100));
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(-36, 100));
    EXPECT_DOUBLE_EQ(width, 340) << "40 points to the left widens the right sidebar by 40";
    EXPECT_FALSE(right->isDragging());

    double height = 900; // outside the limits: a press alone pulls it inside
    auto* lying = new PanelResizeHandle(PanelResizeHandle::Orientation::horizontal, Binding<double>::of(height), 150,
                                        500, false, nullptr, &window);
    lying->setGeometry(0, 200, 400, 8);
    QTest::mousePress(lying, Qt::LeftButton, {}, QPoint(100, 4));
    QTest::mouseRelease(lying, Qt::LeftButton, {}, QPoint(100, 4));
    EXPECT_DOUBLE_EQ(height, 500);
}

TEST(ResizableSidebarLayout, ReservesStripsHandlesAndGaps) {
    double leftWidth = 300, rightWidth = 300;
    bool leftCollapsed = false, rightCollapsed = true;
    auto* centre = new QWidget();
    // Of the closing values, 10 is the padding, taken on both sides, and 6 the gap beside each
    // strip.
    ResizableSidebarLayout row({Binding<double>::of(leftWidth), Binding<bool>::of(leftCollapsed), 200, 450, true,
                                new QWidget()},
                               centre,
                               {Binding<double>::of(rightWidth), Binding<bool>::of(rightCollapsed), 200, 450, true,
                                new QWidget()},
                               {150, 300, 10, 6});
    // The row is never shown and Qt holds back a hidden widget's resize event, so refresh()
    // follows the new size.
    row.resize(1000, 500);
    row.refresh();
    // 1000 − 20 padding − (8 + 6) left − (18 + 6) right = 942; the left shows 300.
    EXPECT_DOUBLE_EQ(row.displayed().left, 300);
    // Collapsed, the right side shows 0 although its bound width remains 300.
    EXPECT_DOUBLE_EQ(row.displayed().right, 0);
    // 942 − 300 = 642, well above the centre's minimum, so nothing is squeezed.
    EXPECT_DOUBLE_EQ(row.displayed().centre, 642);
    EXPECT_EQ(centre->width(), 642);
}

} // namespace
} // namespace vantorel
