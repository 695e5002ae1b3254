#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "screens/video/VideoPanel.h"

namespace vantorel {
namespace {

// A click on a tile makes its angle the active one, also through a laser that hands its taps on;
// an armed laser keeps the click for drawing.
TEST(VideoPanel, AClickActivatesTheTileUnlessTheLaserIsArmed) {
    const struct {
        const char* what;
        VelViewLaser laser;
        int clicks;
    } cases[] = {
        {"no laser", VelViewLaser::off, 1},
        {"laser on paused frames", VelViewLaser::onPausedFrames, 1},
        {"armed laser", VelViewLaser::armed, 0},
        {"on paused frames again", VelViewLaser::onPausedFrames, 1},
    };
    VideoPanel panel;
    int clicks = 0;
    panel.onClick = [&] { ++clicks; };
    panel.resize(320, 180);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel.setLaser(c.laser);
        clicks = 0;
        // Through the window, so that the press goes to whichever layer is on top there.
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier, panel.rect().center());
        EXPECT_EQ(clicks, c.clicks);
    }
}

} // namespace
} // namespace vantorel
