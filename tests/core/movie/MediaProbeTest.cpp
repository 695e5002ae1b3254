#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "movie/FrameGrabber.h"
#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"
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

TEST(MediaProbe, RefusesPipesAndPicturesTooLargeToHoldAndDoubtsALyingLength) {
    test::TempDir dir;
    // A pipe named like media: refused at once, never opened (opening it would wait for a writer).
    const auto pipe = dir / "x.mp4";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& probed : {probeMedia(pipe), probeMediaLength(pipe)}) {
        ASSERT_FALSE(probed.has_value());
        EXPECT_EQ(probed.error().message, "cannot open media: not a regular file");
    }
    EXPECT_FALSE(VideoThumbnail::grab(pipe, 0, 64, 64).has_value());

    // A few bytes that declare 16000 by 16000: refused before any frame is made.
    const auto huge = dir / "huge.y4m";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "YUV4MPEG2 W16000 H16000 F30:1 Ip A1:1 C420jpeg\nFRAME\n" << std::string(4096, '\0');
    }
    for (const auto& probed : {probeMedia(huge), probeMediaLength(huge)}) {
        ASSERT_FALSE(probed.has_value());
        EXPECT_EQ(probed.error().message, "the picture is 16000 by 16000, more than 8192 on a side");
    }
    const auto grabber = FrameGrabber::open(huge);
    ASSERT_FALSE(grabber.has_value());
    EXPECT_EQ(grabber.error().message, "the picture is 16000 by 16000, more than 8192 on a side");

    // The movie header says 49.7 days; the track's own tables say 2 seconds, and those are read.
    const auto source = TestMedia::make("two-seconds.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=2 "
                                                           "-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t header = bytes.find("mvhd");
    ASSERT_NE(header, std::string::npos);
    ASSERT_EQ(bytes[header + 4], 0) << "a version 0 header: 32-bit time scale and duration";
    for (int i = 0; i < 4; ++i) bytes[header + 4 + 16 + i] = static_cast<char>(i < 3 ? 0xff : 0xf0);
    const auto lying = dir / "lying.mp4";
    std::ofstream(lying, std::ios::binary) << bytes;
    for (const auto& probed : {probeMedia(lying), probeMediaLength(lying)}) {
        ASSERT_TRUE(probed.has_value()) << probed.error().message;
        EXPECT_NEAR(probed->durationSeconds, 2.0, 0.05);
    }
    EXPECT_NEAR(videoDurationMs(lying), 2000, 50);
}

// An MPEG-TS spliced from recordings whose clocks differ (500 s, then 10 s, then 500 s again: 9 s
// of pictures) is as long as its pictures, not the 26 h its timestamps suggest; nor the 3 s of a
// splice going the other way. A plain stream starting late keeps its own length.
TEST(MediaProbe, ATransportStreamWhoseTimestampsJumpIsAsLongAsItsPictures) {
    const auto segment = [](int offset) {
        return TestMedia::make(fmt::format("ts-segment-3s-at-{}.ts", offset),
                               fmt::format("-f lavfi -i testsrc2=size=320x240:rate=30:duration=3 -c:v libx264 "
                                           "-preset veryfast -g 30 -pix_fmt yuv420p -output_ts_offset {} -f mpegts",
                                           offset));
    };
    test::TempDir dir;
    const auto spliced = [&](const std::string& name, std::vector<int> offsets) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const int offset : offsets) out << std::ifstream(segment(offset), std::ios::binary).rdbuf();
        return dir / name;
    };
    struct Case {
        std::string name;
        std::vector<int> offsets;
        double seconds;
    };
    for (const auto& c : {Case{"back-and-forth.ts", {500, 10, 503}, 9}, Case{"forward-and-back.ts", {10, 500, 13}, 9},
                          Case{"back.ts", {500, 10}, 6}, Case{"plain.ts", {500}, 3}}) {
        const auto file = spliced(c.name, c.offsets);
        const auto info = probeMedia(file);
        ASSERT_TRUE(info) << c.name;
        EXPECT_NEAR(info->durationSeconds, c.seconds, 0.2) << c.name;
        EXPECT_NEAR(probeMediaLength(file)->durationSeconds, c.seconds, 0.2) << c.name;
        EXPECT_NEAR(static_cast<double>(videoDurationMs(file)), c.seconds * 1000, 200) << c.name;
    }
}
