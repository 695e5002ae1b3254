#include <gtest/gtest.h>

#include <QRect>

#include "ui/WindowFramesFit.h"

namespace vantorel {
namespace {

// The free area of a 1600 × 1000 screen under a 30-point panel at the top.
const QRect kArea(0, 30, 1600, 970);

TEST(WindowFramesFit, AFrameIsMovedInsideTheFreeAreaAndShrunkOnlyWhereItIsLarger) {
    struct Case {
        const char* what;
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside already", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"title bar above the top", {0, 5, 1600, 970}, {0, 30, 1600, 970}},
        {"the free area plus its title bar", {0, 30, 1600, 995}, {0, 30, 1600, 970}},
        {"past the right and the bottom", {1200, 700, 800, 600}, {800, 400, 800, 600}},
        {"left of the screen", {-40, 200, 800, 600}, {0, 200, 800, 600}},
        {"larger every way", {-10, -10, 2000, 1200}, {0, 30, 1600, 970}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFramesFit::fittedFrame(c.frame, kArea), c.fitted) << c.what;
        EXPECT_TRUE(kArea.contains(WindowFramesFit::fittedFrame(c.frame, kArea))) << c.what;
    }
    // A screen that reports no free area leaves the frame alone.
    EXPECT_EQ(WindowFramesFit::fittedFrame({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10));
}

} // namespace
} // namespace vantorel
