/*
 * Checks where the two pop-out windows are placed for a given usable screen area, and how a window
 * behaves when it is shown and closed twice.
 */
#include <gmock/gmock.h>

#include "screens/tagging/TaggingPanelWindow.h"

namespace vantorel {
namespace {

TEST(TaggingPanelWindow, WindowsOpenCentredFiftyPointsAboveTheBottomOfTheScreen) {
    // 1440 wide from the left edge, the usable area ending 25 points above a 900-point screen.
    const QRect available(0, 0, 1440, 875);
    EXPECT_EQ(TaggingPanelWindow::momentsPanelFrame(available), QRect(220, 325, 1000, 500));
    EXPECT_EQ(TaggingPanelWindow::timelineFrame(available), QRect(144, 475, 1152, 350));
    // Four fifths of 2000 would be 1600, so the width stops at 1200 and x becomes (2000 - 1200) /
    // 2 = 400.
    EXPECT_EQ(TaggingPanelWindow::timelineFrame(QRect(0, 0, 2000, 875)), QRect(400, 475, 1200, 350));
}

TEST(TaggingPanelWindow, ClosingHandsTheRegionBackOnce) {
    int docks = 0;
    TaggingPanelWindow window("Timeline", {600, 200}, [&] { ++docks; });
    window.show();
    window.close();
    window.show();
    window.close();
    EXPECT_EQ(docks, 1);
    EXPECT_EQ(window.windowTitle(), "Timeline");
    EXPECT_EQ(window.minimumSize(), QSize(600, 200));
}

} // namespace
} // namespace vantorel
