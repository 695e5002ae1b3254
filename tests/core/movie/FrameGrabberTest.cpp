/*
 * Opens generated clips with FrameGrabber and asks frameAt for pictures by time, reading the index
 * stamped in each to see that it is the right frame. open() yields an error when a file is missing
 * or has no picture; an opened grabber serves many requests in a row, forwards and backwards.
 */
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "movie/FrameGrabber.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::TestMedia;

namespace {

// 10 s at 25 fps with B-frames and a keyframe every 2 s, each frame stamped in 20-pixel blocks.
std::filesystem::path grabberSource() {
    return TestMedia::make("grab-320x180-25fps-10s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=25:duration=10 -vf \"{}\" "
                                       "-c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p",
                                       TestMedia::frameIndexFilter(20)));
}

// Reads the centre of each 20-pixel block along row 10, lowest bit leftmost: bright blocks at x =
// 10 and x = 50 are bits 0 and 2, so frame 5.
int stampOf(const RgbaImage& image) {
    int index = 0;
    for (int bit = 0; bit < TestMedia::kIndexBits; ++bit) {
        const size_t at = (size_t(10) * image.width + size_t(bit * 20 + 10)) * 4;
        if (image.pixels[at + 1] > 128) index |= 1 << bit; // green follows the luma
    }
    return index;
}

} // namespace

TEST(FrameGrabber, GivesTheExactFrameOfEveryTimeInAnyOrder) {
    auto grabber = FrameGrabber::open(grabberSource());
    ASSERT_TRUE(grabber.has_value()) << grabber.error().message;
    // A fixed seed asks for the same times on each run, so a failure can be repeated.
    std::mt19937 random(53);
    std::uniform_int_distribution<int> frame(0, 249);
    std::uniform_int_distribution<int> within(0, 39);
    for (int i = 0; i < 200; ++i) {
        // Frame 249 with 39 ms added gives 9.999 s, the last millisecond of the clip.
        const int index = frame(random);
        // Anywhere inside the frame's 40 ms, whole milliseconds as stored times are.
        const double seconds = (index * 40 + within(random)) / 1000.0;
        const auto image = (*grabber)->frameAt(seconds);
        ASSERT_TRUE(image.has_value()) << image.error().message;
        ASSERT_EQ(image->width, 320);
        ASSERT_EQ(stampOf(*image), index) << "at " << seconds << " s";
    }
    // Onwards frame by frame, then back, then past the end (the last frame).
    for (int index : {100, 101, 102, 103, 3, 0, 249}) EXPECT_EQ(stampOf(*(*grabber)->frameAt(index * 0.04)), index);
    EXPECT_EQ(stampOf(*(*grabber)->frameAt(60.0)), 249);
}

TEST(FrameGrabber, TurnsRotatedFootageUprightAndRefusesWhatHasNoPicture) {
    // -c copy leaves the stored pictures at 320 by 180 and only the rotation is added, so the
    // swapped sides below must come from the grabber.
    const auto turned = TestMedia::make("grab-turned.mp4",
                                        "-i '" + grabberSource().string() + "' -c copy -metadata:s:v:0 rotate=90");
    auto grabber = FrameGrabber::open(turned);
    ASSERT_TRUE(grabber.has_value());
    const auto image = (*grabber)->frameAt(1.0);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 180);
    EXPECT_EQ(image->height, 320);

    const auto sound = TestMedia::make("sound-only.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    EXPECT_FALSE(FrameGrabber::open(sound).has_value());
    EXPECT_FALSE(FrameGrabber::open("/nonexistent/file.mp4").has_value());
}
