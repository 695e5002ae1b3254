/*
 * Checks where a tip's bubble is put and that a tip is shown once. The first test feeds plain
 * rectangles to the placement calculation, so it needs no window. The second shows a real window
 * and button, finds the bubble among the application's top-level widgets by object name, and
 * compares the two in global coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "services/Tips.h"

namespace vantorel {
namespace {

// The bubble hangs from its control, arrow on the control's centre, and moves sideways only as
// far as staying inside the screen takes.
TEST(Tips, TheBubbleHangsFromItsControlInsideTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize bubble(Tips::kTipWidth, 90);
    struct Case {
        const char* where;
        QRect control;
        int left;
    };
    // A control in the middle has the bubble centred on it: its centre is x = 709, so the left
    // edge is 709 less half the width. Near an edge the margin decides instead, which is why both
    // right-hand controls give the same left edge although one is 36 pixels further along.
    const Case cases[] = {
        {"in the middle", QRect(700, 10, 20, 20), QRect(700, 10, 20, 20).center().x() - Tips::kTipWidth / 2},
        {"near the right edge", QRect(1540, 10, 20, 20), 1600 - Tips::kTipScreenMargin - Tips::kTipWidth},
        {"in the right corner", QRect(1576, 10, 20, 20), 1600 - Tips::kTipScreenMargin - Tips::kTipWidth},
        {"at the left edge", QRect(4, 10, 20, 20), Tips::kTipScreenMargin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const TipPlacement placed = Tips::placement(c.control, bubble, screen);
        EXPECT_EQ(placed.frame.left(), c.left);
        // QRect::bottom() is the last row inside the rectangle, 29 for a control at y = 10 and 20
        // high, so one is added before the gap.
        EXPECT_EQ(placed.frame.top(), c.control.bottom() + 1 + Tips::kTipGap);
        EXPECT_EQ(placed.frame.size(), bubble);
        EXPECT_TRUE(screen.contains(placed.frame));
        const int pointsAt = placed.frame.left() + placed.arrowX;
        const int corner = Tips::kTipCornerRadius + Tips::kTipArrowHalfWidth;
        const int wanted = c.control.center().x() - placed.frame.left();
        // The arrow points at the control's centre, or as near as the rounded corners let it.
        EXPECT_EQ(placed.arrowX, std::clamp(wanted, corner, bubble.width() - corner));
        // Only when the arrow was not held back by a rounded corner must it meet the centre
        // exactly.
        if (wanted >= corner && wanted <= bubble.width() - corner) {
            EXPECT_EQ(pointsAt, c.control.center().x());
        }
    }
}

struct TipSettings : ::testing::Test {
    // The record of tips already shown would make a tip ineligible, so the group is cleared before
    // each test as well as after it.
    void SetUp() override { QSettings().remove(QStringLiteral("tips")); }
    void TearDown() override {
        // topLevelWidgets() returns its own list, so deleting a widget does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("tipBubble")) delete widget;
        QSettings().remove(QStringLiteral("tips"));
    }
};

// A control at the screen's right edge: the bubble stays on screen and below the control.
TEST_F(TipSettings, ATipForAControlAtTheScreensEdgeStaysOnScreen) {
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    window.setGeometry(area);
    auto* button = new QPushButton(QStringLiteral("Vel AI"), &window);
    // Leaves 8 pixels to the right of the button, too little for a bubble centred under it.
    button->setGeometry(area.width() - 40, 8, 32, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Tips::showIfEligible(Tip::aiInsights, button));
    QWidget* bubble = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("tipBubble")) bubble = widget;
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(area.contains(bubble->frameGeometry())) << "inside the screen";
    // The bubble is a top-level widget placed in screen coordinates, so the button's corner is
    // mapped to them before comparing.
    const QRect control(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_GT(bubble->y(), control.bottom()) << "hangs below its control";
    auto* message = bubble->findChild<QLabel*>(QStringLiteral("tipMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), Tips::message(Tip::aiInsights));
    EXPECT_GE(bubble->height(), message->heightForWidth(message->width())) << "the box holds its text";
    EXPECT_FALSE(Tips::showIfEligible(Tip::aiInsights, button)) << "a tip shows once";
}

} // namespace
} // namespace vantorel
