// The text picture of a slide: sizes follow the picture, the block is centred, nothing is cut.
#include <gtest/gtest.h>

#include "ui/SlideTextImage.h"

using namespace vantorel;

namespace {

// The expected numbers are fixed shares of the picture's sides. At 1920 x 1080 the margin is 8 %
// of the width (153.6) and the text gets what two margins leave: 1920 - 307.2 = 1612.8. The title
// is 7.5 % of the height, the notes 4.2 % and the gap 4.5 %.
TEST(SlideTextImage, SizesFollowTheWidthForMarginsAndTheHeightForText) {
    const auto wide = SlideTextLayout::of("Press", "Trap the corner", {1920, 1080});
    EXPECT_DOUBLE_EQ(wide.margin, 153.6);
    EXPECT_DOUBLE_EQ(wide.textWidth, 1612.8);
    EXPECT_DOUBLE_EQ(wide.titleSize, 81);
    EXPECT_DOUBLE_EQ(wide.notesSize, 45.36);
    EXPECT_DOUBLE_EQ(wide.gap, 48.6);
    // Centred: the block's middle is the picture's.
    const double blockMiddle = (wide.titleRect.top() + wide.notesRect.bottom()) / 2;
    EXPECT_NEAR(blockMiddle, 540, 0.5);
    EXPECT_NEAR(wide.notesRect.top() - wide.titleRect.bottom(), 48.6, 1e-9);

    const auto tall = SlideTextLayout::of("Press", "", {1080, 1920});
    // With the sides swapped the margin shrinks to 8 % of 1080 and the title grows to 7.5 % of
    // 1920, so neither follows the longer side.
    EXPECT_DOUBLE_EQ(tall.margin, 86.4);
    EXPECT_DOUBLE_EQ(tall.titleSize, 144);
    EXPECT_EQ(tall.gap, 0);
}

TEST(SlideTextImage, WhitespaceIsTrimmedAndEmptyTextsLeftOut) {
    const auto title = SlideTextLayout::of("  Press\n", "  \n", {1920, 1080});
    EXPECT_EQ(title.title, "Press");
    EXPECT_TRUE(title.notes.isEmpty());
    EXPECT_EQ(title.gap, 0);
    // Without notes there is no gap either, so the title alone is the centred block.
    EXPECT_NEAR(title.titleRect.center().y(), 540, 0.5);

    const auto blank = renderSlideTextImage(" ", "\n", {64, 36});
    EXPECT_EQ(blank.size(), QSize(64, 36));
    // With no text left, each pixel must match the corner; the ASSERT stops at the first stray
    // one.
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.pixelColor(x, y), blank.pixelColor(0, 0));
    EXPECT_NEAR(blank.pixelColor(0, 0).redF(), 0.05, 0.01);
}

TEST(SlideTextImage, NotesTallerThanThePictureOverlapTheTitleAndRunPastTheEdge) {
    const QString notes = QString("Keep the ball side wide and the help early. ").repeated(200);
    const auto layout = SlideTextLayout::of("Press", notes, {1920, 1080});
    EXPECT_DOUBLE_EQ(layout.titleRect.top(), 153.6); // held at the top margin
    EXPECT_DOUBLE_EQ(layout.notesRect.bottom(), 1080 - 153.6); // starts at the bottom margin
    // The notes end at 926.4 and grow upwards, so their top passes the title's bottom.
    EXPECT_LT(layout.notesRect.top(), layout.titleRect.bottom());
    const auto picture = renderSlideTextImage("Press", notes, {1920, 1080});
    EXPECT_EQ(picture.size(), QSize(1920, 1080));
    int inked = 0;
    // Sampling each third pixel both ways still gives 640 x 360 samples, enough to tell drawn text
    // from bare ground.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) inked += picture.pixelColor(x, y) != picture.pixelColor(0, 0);
    EXPECT_GT(inked, 1000);
}

} // namespace
