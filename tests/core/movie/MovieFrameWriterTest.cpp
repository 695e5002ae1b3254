#include <gtest/gtest.h>

#include "movie/MediaProbe.h"
#include "movie/MovieFrameWriter.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using test::TempDir;

// The clock counts the frames appended at 30 a second: the next frame's time is also the length
// of the movie so far, and a movie finished without an end time lasts exactly that long.
TEST(MovieFrameWriter, TheNextFrameTimeCountsTheFramesWrittenAndEndsTheMovie) {
    static_assert(MovieFrameWriter::frameRate == 30);
    TempDir dir;
    const auto file = dir / "slide.mp4";
    MovieFrameWriter writer(file, 64, 36);
    EXPECT_EQ(writer.nextFrameTime(), (MediaTime{0, 30}));
    writer.append(RgbaImage::black(64, 36), 15);
    writer.append(RgbaImage::black(64, 36), 30);
    EXPECT_EQ(writer.nextFrameTime().value, 45);
    EXPECT_EQ(writer.nextFrameTime().timescale, 30);
    EXPECT_DOUBLE_EQ(writer.nextFrameTime().seconds(), 1.5);
    writer.finish();
    const auto info = probeMedia(file);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->durationSeconds, 1.5, 1.0 / 30);
}

} // namespace
} // namespace vantorel
