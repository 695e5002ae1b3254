/*
 * Renders captions through CaptionBar::make and checks the size, font and pixels of the resulting
 * bar, then blends one over a white canvas. make takes the text, the width and height of the
 * render and an optional line limit, and yields nothing when there is no text or too little width.
 * Text is found by brightness, because the band behind it is black.
 */
#include <gtest/gtest.h>

#include "movie/CaptionBar.h"

using namespace vantorel;

namespace {

// Pixels of the bar's text: bright ones.
int brightPixels(const RgbaImage& image) {
    int bright = 0;
    // Four bytes make a pixel and only the first channel is tested, which is enough for white on
    // black; i + 3 keeps the last step inside the buffer.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) bright += image.pixels[i] > 200 ? 1 : 0;
    return bright;
}

} // namespace

TEST(CaptionBar, SizesItsFontAndBandFromTheRenderSize) {
    // One fortieth of the height, rounded: 540 / 40 = 13.5 becomes 14.
    EXPECT_EQ(CaptionBar::baseFontSize(1080), 27);
    EXPECT_EQ(CaptionBar::baseFontSize(720), 18);
    EXPECT_EQ(CaptionBar::baseFontSize(540), 14);

    EXPECT_FALSE(CaptionBar::make(" \n\t \r\n", 1920, 1080, std::nullopt));
    // 24.4 would round to 24 pixels and gives no bar; 24.5 rounds to 25 and does.
    EXPECT_FALSE(CaptionBar::make("Box out", 24.4, 1080, std::nullopt));
    const auto narrow = CaptionBar::make("Box out", 24.5, 1080, std::nullopt);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->image.width, 25);

    const auto one = CaptionBar::make("  Box out\n", 1920, 1080, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->fontSize, 27) << "a line that fits keeps the base size";
    EXPECT_EQ(one->lineCount, 1);
    const auto five = CaptionBar::make("a\nb\nc\nd\ne", 1920, 1080, std::nullopt);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->lineCount, 5);
    EXPECT_EQ(five->image.height - 24, 5 * (one->image.height - 24)) << "whole lines of one height, 24 around them";

    // The band: black at 0.7, premultiplied; the text white.
    const uint8_t* corner = one->image.row(one->image.height - 1) + 4 * (one->image.width - 1);
    EXPECT_EQ(corner[0], 0);
    EXPECT_NEAR(corner[3], 0.7 * 255, 1);
    EXPECT_GT(brightPixels(one->image), 50);
}

TEST(CaptionBar, ShrinksALongCaptionToItsLineLimitAndCutsTheRest) {
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "Help side defender rotates early ";
    const auto unlimited = CaptionBar::make(longText, 1920, 1080, std::nullopt);
    ASSERT_TRUE(unlimited);
    EXPECT_GT(unlimited->lineCount, 3);
    EXPECT_EQ(unlimited->fontSize, 27);

    const auto two = CaptionBar::make(longText, 1920, 1080, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->lineCount, 2);
    EXPECT_EQ(two->fontSize, 13.5) << "shrunk down to half the base size, then cut";
    EXPECT_LT(two->image.height, unlimited->image.height);

    // A caption a few steps of shrinking bring to two lines.
    std::string middling;
    for (int i = 0; i < 4; ++i) middling += "Help side defender rotates early ";
    const auto shrunk = CaptionBar::make(middling, 1920, 1080, 2);
    ASSERT_TRUE(shrunk);
    // Only bounds are checked, as the size at which the text fits depends on the font's metrics.
    EXPECT_LE(shrunk->lineCount, 2);
    EXPECT_LE(shrunk->fontSize, 27);
    EXPECT_GE(shrunk->fontSize, 13.5);
}

TEST(CaptionBar, DrawsOverAPictureAtItsPlace) {
    const auto bar = CaptionBar::make("Box out", 200, 540, std::nullopt);
    ASSERT_TRUE(bar);
    RgbaImage canvas = RgbaImage::black(200, 100);
    std::ranges::fill(canvas.pixels, uint8_t(255));
    bar->drawOver(canvas, 100 - bar->image.height);
    EXPECT_EQ(canvas.row(0)[0], 255) << "above the bar";
    EXPECT_NEAR(canvas.row(99)[4 * 199], 255 * 0.3, 2) << "white under black at 0.7";
    bar->drawOver(canvas, 90); // partly below the picture: cut, not written past it
    // The second pass darkens what the first left: 76.5 × 0.3 = 22.95, which is 255 × 0.09.
    EXPECT_NEAR(canvas.row(99)[4 * 199], 255 * 0.09, 3);
}
