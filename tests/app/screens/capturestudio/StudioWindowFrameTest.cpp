#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "screens/capturestudio/LiveCaptureStudioController.h"
#include "screens/capturestudio/LiveCaptureStudioWindow.h"

namespace vantorel {
namespace {

// The studio covers the free area of its screen with its whole frame: the title bar and its close
// button lie inside that area, never above the top of the screen.
TEST(StudioWindowFrame, TheFrameWithItsDecorationsLiesInsideTheFreeArea) {
    LiveCaptureStudioController& studio = LiveCaptureStudioController::shared();
    const int previousDelay = LiveCaptureStudioController::teardownDelayMs;
    LiveCaptureStudioController::teardownDelayMs = 0;
    QWidget& window = studio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_TRUE(window.isMaximized());
    // Restored by the user, it still fits.
    EXPECT_TRUE(area.contains(window.normalGeometry()));
    EXPECT_LE(window.minimumHeight(), area.height());

    // Asked for again while minimised: the same window and session come back, not minimised.
    const auto session = studio.sessionId();
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    EXPECT_EQ(&studio.show(), &window);
    EXPECT_EQ(studio.sessionId(), session);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());
    window.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return studio.window() == nullptr; }, 5000));
    LiveCaptureStudioController::teardownDelayMs = previousDelay;
}

} // namespace
} // namespace vantorel
