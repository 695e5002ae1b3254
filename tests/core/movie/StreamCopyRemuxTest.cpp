/*
 * Checks a stream-copy remux from both ends: a fragmented recording must come out as one movie
 * without fragments, with both tracks and its length kept, and a run that fails or is cancelled
 * must leave no output file.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "movie/MediaProbe.h"
#include "movie/FootageRemux.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Looks for the text anywhere in the raw bytes, not by walking the file's structure. A file that
// can't be opened reads as empty and gives false, so a false result doesn't show that the file
// exists.
bool holdsBox(const fs::path& file, const std::string& box) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return bytes.find(box) != std::string::npos;
}

TEST(StreamCopyRemux, AFragmentedRecordingBecomesOneOrdinaryMovie) {
    const fs::path fragmented = test::TestMedia::make(
        "fragmented-take.mov", "-f lavfi -i testsrc2=size=320x240:rate=30:duration=3 -f lavfi -i sine=duration=3 "
                               "-c:v libx264 -preset ultrafast -g 30 -c:a aac -movflags frag_keyframe+empty_moov+default_base_moof");
    // Without this, finding no "moof" in the output would prove nothing about the rewrite.
    ASSERT_TRUE(holdsBox(fragmented, "moof"));
    test::TempDir dir;
    double last = 0;
    const auto done = remuxStreamCopy(fragmented, dir / "rewritten.mov", "mov", [&](double p) {
        EXPECT_GE(p, last);
        last = p;
    });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(last, 1.0);
    EXPECT_FALSE(holdsBox(dir / "rewritten.mov", "moof"));
    const auto info = probeMedia(dir / "rewritten.mov");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasVideo && info->hasAudio);
    EXPECT_NEAR(info->durationSeconds, 3.0, 0.15);
}

TEST(StreamCopyRemux, AFailedRewriteLeavesNothingBehind) {
    test::TempDir dir;
    std::ofstream(dir / "broken.mov") << "not a movie";
    EXPECT_FALSE(remuxStreamCopy(dir / "broken.mov", dir / "out.mov", "mov"));
    EXPECT_FALSE(fs::exists(dir / "out.mov"));
    // Set before the call, so the cancelled case doesn't depend on timing.
    std::atomic<bool> cancel{true};
    const fs::path source = test::TestMedia::standardClip();
    const auto cancelled = remuxStreamCopy(source, dir / "cancelled.mp4", "mp4", {}, &cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().code, -1);
    EXPECT_FALSE(fs::exists(dir / "cancelled.mp4"));
}

} // namespace
} // namespace vantorel
