#include <fstream>

#include <gtest/gtest.h>

#include "movie/MediaProbe.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::TestMedia;

TEST(MediaProbe, ReadsDurationStreamsFrameRateAndSize) {
    const auto info = probeMedia(TestMedia::standardClip());
    ASSERT_TRUE(info.has_value()) << info.error().message;
    EXPECT_NEAR(info->durationSeconds, 5.0, 0.1);
    EXPECT_TRUE(info->hasVideo);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_EQ(info->streams.size(), 2u);
    EXPECT_NEAR(info->frameRate, 30.0, 0.001);
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->height, 360);
    EXPECT_EQ(info->rotationDegrees, 0);
}

TEST(MediaProbe, ReadsRotationFromTheDisplayMatrix) {
    const auto source = TestMedia::standardClip();
    // FFmpeg 5.1 writes this tag as a matrix that turns the picture a quarter counterclockwise.
    const auto rotated = TestMedia::make("standard-turned-ccw.mp4",
                                         "-i '" + source.string() + "' -c copy -metadata:s:v:0 rotate=90");
    const auto info = probeMedia(rotated);
    ASSERT_TRUE(info.has_value()) << info.error().message;
    EXPECT_EQ(info->rotationDegrees, 270);
    EXPECT_EQ(info->displayWidth(), 360);
    EXPECT_EQ(info->displayHeight(), 640);
}

TEST(MediaProbe, FailsOnMissingAndUnreadableFiles) {
    test::TempDir dir;
    {
        std::ofstream garbage(dir / "garbage.mp4", std::ios::binary);
        for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>((i * 7919) % 251));
    }
    for (const auto& file : {dir / "missing.mp4", dir / "garbage.mp4"}) {
        const auto info = probeMedia(file);
        ASSERT_FALSE(info.has_value()) << file.filename();
        EXPECT_LT(info.error().code, 0);
        EXPECT_EQ(info.error().message.find(dir.path().string()), std::string::npos);
    }
}

// The header-only reading must tell a part's length and streams exactly as the full probe does,
// whichever container holds it; containers without a stated length take the full probe.
TEST(MediaProbe, TheLengthFromTheHeaderAgreesWithTheFullProbe) {
    const auto source = TestMedia::standardClip();
    const std::vector<std::filesystem::path> files = {
        source,
        TestMedia::make("standard-copy.mkv", "-i '" + source.string() + "' -c copy"),
        TestMedia::make("standard-copy.mov", "-i '" + source.string() + "' -c copy"),
        TestMedia::make("standard-copy.ts", "-i '" + source.string() + "' -c copy"),
        TestMedia::make("standard-silent.mp4", "-i '" + source.string() + "' -c copy -an"),
        TestMedia::make("standard-sound.m4a", "-i '" + source.string() + "' -c:a copy -vn"),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto full = probeMedia(file), header = probeMediaLength(file);
        ASSERT_TRUE(full.has_value() && header.has_value());
        EXPECT_NEAR(header->durationSeconds, full->durationSeconds, 0.05);
        EXPECT_GT(header->durationSeconds, 4.9);
        EXPECT_EQ(header->hasVideo, full->hasVideo);
        EXPECT_EQ(header->hasAudio, full->hasAudio);
        EXPECT_EQ(header->streams.size(), full->streams.size());
    }
    test::TempDir dir;
    EXPECT_FALSE(probeMediaLength(dir / "missing.mp4").has_value());
}
