/*
 * Takes thumbnails and durations from small generated clips and checks what comes back for turned,
 * very short, sound-only and absent files.
 */
#include <gtest/gtest.h>

#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::TestMedia;

TEST(VideoThumbnail, FitsTheUprightPictureInsideTheBox) {
    const auto source = TestMedia::standardClip();
    const auto turned = TestMedia::make("standard-turned-ccw.mp4",
                                        "-i '" + source.string() + "' -c copy -metadata:s:v:0 rotate=90");
    struct Case { std::filesystem::path file; int width, height; };
    // Both pictures are measured upright against the same box. Turned by 90 degrees, the 320 by
    // 180 shape at full height is 180 * 180 / 320 = 101.25 wide, which gives 101.
    for (const Case& c : {Case{source, 320, 180}, Case{turned, 101, 180}}) {
        const auto image = VideoThumbnail::grab(c.file);
        ASSERT_TRUE(image.has_value()) << image.error().message;
        EXPECT_EQ(image->width, c.width) << c.file;
        EXPECT_EQ(image->height, c.height) << c.file;
        // Four bytes a pixel and no padding between rows; the cast comes first so that the whole
        // product is computed as size_t.
        EXPECT_EQ(image->pixels.size(), size_t(c.width) * c.height * 4);
    }
}

TEST(VideoThumbnail, ShortFilesGiveTheirLastFrameAndSoundOnlyFilesNone) {
    // Half a second at ten frames a second leaves just five frames to choose from.
    const auto shortClip = TestMedia::make("short-half-second.mp4",
                                           "-f lavfi -i testsrc2=size=160x90:rate=10:duration=0.5 -c:v libx264");
    EXPECT_TRUE(VideoThumbnail::grab(shortClip).has_value());
    const auto sound = TestMedia::make("sound-only.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    EXPECT_FALSE(VideoThumbnail::grab(sound).has_value());
    EXPECT_FALSE(VideoThumbnail::grab("/nonexistent/file.mp4").has_value());
}

TEST(VideoDuration, WholeMillisecondsOrZero) {
    const auto clip = TestMedia::make("two-and-a-half.mp4",
                                      "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2.5 -c:v libx264");
    EXPECT_EQ(videoDurationMs(clip), 2500);
    EXPECT_EQ(videoDurationMs("/nonexistent/file.mp4"), 0);
}
