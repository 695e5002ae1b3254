// The hold transport over one real mpv player: its clock runs from the offset, seeks clamp at
// the file's start, and the still frames it grabs are the exact frames, upright.
#include <gtest/gtest.h>

#include <cmath>

#include <QTransform>

#include <fmt/format.h>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "platform/media/MediaPlayer.h"
#include "testing/RenderedFrame.h"
#include "testing/TestMedia.h"
#include "../PlaybackFixtures.h"
#include "../PlaybackTestSupport.h"

namespace vantorel {
namespace {

using test::waitUntil;

const MediaPlayer::Options kHoldQuiet{MediaPlayer::VideoOutput::discard, "null"};

bool loadInto(MediaPlayer& player, const std::filesystem::path& file) {
    player.load(QString::fromStdString(file.string()));
    return waitUntil([&] { return player.isLoaded(); });
}

QImage stillAt(AnnotationHoldTransport& transport, int64_t ms) {
    QImage got;
    bool done = false;
    transport.stillImage("angle_0", ms, [&](QImage image) {
        got = std::move(image);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; })) << ms;
    return got;
}

TEST(AnnotationHoldTransport, OverOnePlayerTheClockStartsAtTheOffsetAndSeeksStopAtTheFilesStart) {
    // 20 frames a second: 2.5 s is the start of frame 50.
    const auto clip = test::TestMedia::numberedClip(20, 4);
    MediaPlayer player(kHoldQuiet);
    ASSERT_TRUE(loadInto(player, clip));
    AnnotationHoldTransport transport = AnnotationHoldTransport::overPlayer(player, 60'000);

    bool landed = false;
    quint64 seekId = 0;
    QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64 id, bool) { landed = landed || id >= seekId; });
    seekId = player.seek(2.5);
    ASSERT_TRUE(waitUntil([&] { return landed; }));
    EXPECT_EQ(transport.timeMs(), 62'500);
    const auto frame = transport.displayedFrame("angle_0");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->startMs, 62'500); // frame 50, on the drawings' clock

    bool seeked = false;
    transport.seek(59'000, [&] { seeked = true; }); // before media time 0: the file's start
    ASSERT_TRUE(waitUntil([&] { return seeked; }));
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);
    EXPECT_EQ(transport.timeMs(), 60'000);
    EXPECT_FALSE(transport.isPlaying());
}

TEST(AnnotationHoldTransport, TheDisplayedFrameIsTheOneShownAlsoOnFrameStartsThatHaveNoExactTime) {
    // At 30 frames a second no frame after the first starts on an exact double.
    const auto clip = test::TestMedia::numberedClip(30, 3);
    MediaPlayer player(kHoldQuiet);
    ASSERT_TRUE(loadInto(player, clip));
    AnnotationHoldTransport transport = AnnotationHoldTransport::overPlayer(player);
    bool landed = false;
    quint64 seekId = 0;
    QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64 id, bool) { landed = landed || id >= seekId; });
    for (const int index : {30, 60, 61, 62, 89}) {
        SCOPED_TRACE(index);
        landed = false;
        seekId = player.seek(index / 30.0); // the frame's own time, as the player reports a shown frame
        ASSERT_TRUE(waitUntil([&] { return landed; }));
        const auto frame = transport.displayedFrame("angle_0");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->startMs, static_cast<int64_t>(std::ceil(index * 1000.0 / 30 - 1e-9)))
            << fmt::format("{:.9f}", player.currentTime());
        // The clock lies on the frame it names.
        EXPECT_GE(transport.timeMs(), frame->startMs - 1);
        EXPECT_LT(static_cast<double>(transport.timeMs() - (frame->startMs - 1)), frame->durationMs);
    }
}

TEST(AnnotationHoldTransport, StillFramesAreTheExactFramesAtFullSizeAndUpright) {
    MediaPlayer player(kHoldQuiet);
    ASSERT_TRUE(loadInto(player, test::playbackClip("hold-transport-6s.mp4", 6, false)));
    AnnotationHoldTransport transport = AnnotationHoldTransport::overPlayer(player, 60'000);
    // Frames between keyframes (one a second) too: 0, 26, 63 and the last but one.
    for (const int index : {0, 26, 63, 148}) {
        const QImage still = stillAt(transport, 60'000 + index * 40 + 10);
        ASSERT_FALSE(still.isNull()) << index;
        EXPECT_EQ(still.size(), QSize(320, 180));
        EXPECT_EQ(test::frameIndexOf(still), index);
    }

    // A phone video stored sideways with a display rotation: the still stands upright.
    const auto stored = test::playbackClip("hold-transport-3s.mp4", 3, false);
    const auto sideways = test::TestMedia::make(
        "hold-transport-rotated.mp4", fmt::format("-i \"{}\" -c copy -metadata:s:v:0 rotate=90", stored.string()));
    MediaPlayer turned(kHoldQuiet);
    ASSERT_TRUE(loadInto(turned, sideways));
    AnnotationHoldTransport turnedTransport = AnnotationHoldTransport::overPlayer(turned);
    const QImage upright = stillAt(turnedTransport, 30 * 40 + 10);
    ASSERT_FALSE(upright.isNull());
    EXPECT_EQ(upright.size(), QSize(180, 320));
    // Stored turned a quarter clockwise, shown turned back (as FFmpeg shows it): turned again, the
    // stamped index reads as stored.
    EXPECT_EQ(test::frameIndexOf(upright.transformed(QTransform().rotate(90))), 30);
}

TEST(AnnotationHoldTransport, AGonePlayerAnswersTheOffsetAndNoFrame) {
    auto player = std::make_unique<MediaPlayer>(kHoldQuiet);
    AnnotationHoldTransport transport = AnnotationHoldTransport::overPlayer(*player, 60'000);
    player.reset();
    EXPECT_EQ(transport.timeMs(), 60'000);
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_FALSE(transport.displayedFrame("angle_0"));
    bool done = false;
    transport.seek(61'000, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(stillAt(transport, 61'000).isNull());
}

} // namespace
} // namespace vantorel

