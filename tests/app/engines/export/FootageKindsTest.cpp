// Every kind of footage a coach brings, end to end: it is taken in, plays, seeks and steps to
// exactly the frame asked for, and its clip and movies hold exactly the frames of their span.
// Each picture carries its frame number (TestMedia's stamp), read back from the pixels. A new
// kind of footage is one more row of the table.

#include <QTransform>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/engines/PlaybackTestSupport.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/ExportManager.h"
#include "engines/playback/GameFootage.h"
#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "project/VideoStaging.h"
#include "testing/DecodedMovie.h"
#include "testing/RenderedFrame.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using test::DecodedMovie;
using test::TestMedia;
using test::waitUntil;
namespace fs = std::filesystem;

namespace {

struct FootageKind {
    std::string file;
    std::string arguments; // ffmpeg's, making it
    int rotation = 0;      // clockwise, as it is shown
    std::string codec;
    int audioTracks = 1;
};

void PrintTo(const FootageKind& kind, std::ostream* out) { *out << kind.file; }

const std::string kPicture = "-f lavfi -i testsrc2=size=320x180:rate=30:duration=3";
const std::string kTone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3";

std::string stamped() { return fmt::format("-vf \"{}\"", TestMedia::frameIndexFilter(20)); }

fs::path shortGop() {
    return TestMedia::make("kinds-h264-short-gop.mp4", kPicture + " " + kTone + " " + stamped() +
                                                           " -c:v libx264 -preset veryfast -g 15 -pix_fmt yuv420p "
                                                           "-c:a aac -shortest");
}

// Made from other footage of the table, named between braces ("{kinds-….mp4}").
std::string turned(int tag) {
    return "-i '{kinds-h264-short-gop.mp4}' -c copy -metadata:s:v:0 rotate=" + std::to_string(tag);
}

std::vector<FootageKind> kinds() {
    const std::string h264 = " -c:v libx264 -preset veryfast -pix_fmt yuv420p";
    return {
        {"kinds-h264-short-gop.mp4", "", 0, "h264"},
        {"kinds-h264-long-gop.mp4", kPicture + " " + kTone + " " + stamped() + h264 + " -g 90 -bf 3 -c:a aac -shortest",
         0, "h264"},
        {"kinds-hevc.mp4",
         kPicture + " " + kTone + " " + stamped() +
             " -c:v libx265 -x265-params log-level=none:keyint=30 -tag:v hvc1 -pix_fmt yuv420p -c:a aac -shortest",
         0, "hevc"},
        {"kinds-vp9-opus.webm",
         kPicture + " " + kTone + " " + stamped() +
             " -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 30 -b:v 800k -c:a libopus -shortest",
         0, "vp9"},
        {"kinds-mjpeg.avi", kPicture + " " + kTone + " " + stamped() + " -c:v mjpeg -q:v 3 -c:a pcm_s16le -shortest",
         0, "mjpeg"},
        // Camcorders: the transport stream's clock starts at about 1.4 s, the sound before the picture.
        {"kinds-mpeg2.ts",
         "-f lavfi -i testsrc2=size=320x180:rate=25:duration=3 " + kTone + " " + stamped() +
             " -c:v mpeg2video -g 12 -b:v 3M -c:a mp2 -shortest -f mpegts",
         0, "mpeg2video"},
        {"kinds-h264.mts", kPicture + " " + kTone + " " + stamped() + h264 + " -g 45 -c:a aac -shortest -f mpegts", 0,
         "h264"},
        // The tag turns the picture counter-clockwise; it is shown turned the other way.
        {"kinds-turned-90.mp4", turned(90), 270, "h264"},
        {"kinds-turned-180.mp4", turned(180), 180, "h264"},
        {"kinds-turned-270.mp4", turned(270), 90, "h264"},
        // A phone's variable rate: 2 s at 30 frames a second, then 2 s at 24.
        {"kinds-variable-rate.mp4",
         "-f lavfi -i testsrc2=size=320x180:rate=30:duration=2 -f lavfi -i testsrc2=size=320x180:rate=24:duration=2 "
         "-filter_complex \"[0:v][1:v]concat=n=2:v=1:a=0," +
             TestMedia::frameIndexFilter(20) + "[v]\" -map \"[v]\" -fps_mode passthrough" + h264 + " -g 30",
         0, "h264", 0},
        // A phone held upright: turned a quarter and at a variable rate.
        {"kinds-turned-variable-rate.mp4", "-i '{kinds-variable-rate.mp4}' -c copy -metadata:s:v:0 rotate=90", 270, "h264", 0},
        // Open GOPs behind B-frames: Matroska starts the picture a few milliseconds after the sound.
        {"kinds-h264-open-gop.mkv",
         kPicture + " " + kTone + " " + stamped() +
             " -c:v libx264 -preset medium -bf 3 -x264-params open-gop=1:keyint=30:min-keyint=30:scenecut=0"
             " -pix_fmt yuv420p -c:a aac -shortest",
         0, "h264"},
        // An edit list starts the picture after the sound.
        {"kinds-late-picture.mp4",
         "-i '{kinds-h264-long-gop.mp4}' -itsoffset 0.021 -i '{kinds-h264-long-gop.mp4}' -map 1:v -map 0:a -c copy", 0,
         "h264"},
        {"kinds-two-sound-tracks.mp4",
         kPicture + " " + kTone + " -f lavfi -i sine=frequency=660:sample_rate=48000:duration=3 " + stamped() +
             " -map 0:v -map 1:a -map 2:a" + h264 + " -g 30 -c:a aac -shortest",
         0, "h264", 2},
        {"kinds-silent.mp4", kPicture + " " + stamped() + h264 + " -g 30", 0, "h264", 0},
    };
}

fs::path footageOf(const FootageKind& kind) {
    if (kind.arguments.empty()) return shortGop();
    std::string arguments = kind.arguments;
    for (size_t open = arguments.find('{'), close = arguments.find('}'); open != std::string::npos && close > open;
         open = arguments.find('{'), close = arguments.find('}')) {
        const std::string source = arguments.substr(open + 1, close - open - 1);
        const auto all = kinds();
        const auto made = std::ranges::find(all, source, &FootageKind::file);
        if (made == all.end()) throw std::logic_error("no footage " + source);
        arguments.replace(open, close - open + 1, footageOf(*made).string());
    }
    return TestMedia::make(kind.file, arguments);
}

// The stamp of an upright picture of footage shown turned by `rotation`.
int stampOf(const QImage& upright, int rotation) {
    if (upright.isNull()) return -1;
    return test::frameIndexOf(rotation == 0 ? upright : upright.transformed(QTransform().rotate(-rotation)));
}

// The frames of a written movie, the first, the last and how many.
struct Frames {
    int first = -1, last = -1, count = 0;
    bool operator==(const Frames&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Frames& f) {
    return out << "frames " << f.first << "…" << f.last << " (" << f.count << ")";
}
Frames framesOf(const fs::path& movie) {
    const auto shown = DecodedMovie::of(movie).frames;
    if (shown.empty()) return {};
    return {shown.front(), shown.back(), int(shown.size())};
}

int audioTracksOf(const fs::path& file) {
    const auto info = probeMedia(file);
    int count = 0;
    if (info)
        for (const auto& stream : info->streams) count += stream.kind == MediaStreamKind::audio;
    return count;
}

class FootageKinds : public ::testing::TestWithParam<FootageKind> {};

TEST_P(FootageKinds, IsTakenInUprightAtItsShownSizeWithItsCodec) {
    const FootageKind& kind = GetParam();
    test::TempDir dir;
    const auto staged = VideoStaging::stageOne(footageOf(kind), dir / "job", VideoImportMode::copy, std::nullopt,
                                               dir / "thumbnails");
    ASSERT_TRUE(staged.has_value()) << staged.error().message();
    const bool sideways = kind.rotation % 180 != 0;
    EXPECT_EQ(staged->width, sideways ? 180 : 320);
    EXPECT_EQ(staged->height, sideways ? 320 : 180);
    EXPECT_EQ(staged->codec, kind.codec);
    EXPECT_NEAR(staged->durationMs, kind.file.contains("variable") ? 4000 : 3000, 150);
    ASSERT_TRUE(staged->thumbnailPath.has_value());
    const QImage thumbnail(QString::fromStdString((dir / "thumbnails" / fs::path(*staged->thumbnailPath).filename()).string()));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.height() > thumbnail.width(), sideways);
    const int shown = stampOf(thumbnail, kind.rotation);
    EXPECT_TRUE(shown >= 0 && shown <= 60) << shown;
}

// Three exact seeks (the second across a keyframe, each to a time inside its frame), then a step
// forward, one back and ten forward: each shows exactly its frame, upright.
TEST_P(FootageKinds, SeeksAndStepsLandOnTheirFrames) {
    const FootageKind& kind = GetParam();
    const auto file = footageOf(kind);
    const auto timing = readFrameTiming(file, true);
    ASSERT_TRUE(timing.has_value());
    const auto inside = [&](int frame) {
        const double start = timing->frameStart(frame);
        return start + 0.4 * (timing->frameStart(frame + 1) - start);
    };

    MediaPlayer player({MediaPlayer::VideoOutput::render, "null"});
    SoftwareVideoRenderer renderer(&player);
    bool loaded = false;
    QObject::connect(&player, &MediaPlayer::loaded, [&] { loaded = true; });
    player.load(QString::fromStdString(file.string()));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    if (kind.file.contains("variable"))
        ASSERT_TRUE(waitUntil([&] { return player.frameTiming() && !player.frameTiming()->frameTimes.empty(); }));

    struct Move {
        std::function<uint64_t()> action;
        int frame;
    };
    const std::vector<Move> moves = {
        {[&] { return player.seek(inside(17)); }, 17},  {[&] { return player.seek(inside(46)); }, 46},
        {[&] { return player.seek(inside(60)); }, 60},  {[&] { return player.stepFrames(1); }, 61},
        {[&] { return player.stepFrames(-1); }, 60},    {[&] { return player.stepFrames(10); }, 70},
    };
    uint64_t finished = 0;
    QObject::connect(&player, &MediaPlayer::seekFinished, [&](quint64 id, bool) { finished = id; });
    for (const Move& move : moves) {
        const uint64_t id = move.action();
        ASSERT_TRUE(waitUntil([&] { return finished >= id; })) << "move to " << move.frame;
        waitUntil([&] { return stampOf(renderer.image(), kind.rotation) == move.frame; }, 3'000);
        EXPECT_EQ(stampOf(renderer.image(), kind.rotation), move.frame) << "move to " << move.frame;
        EXPECT_EQ(renderer.image().height() > renderer.image().width(), kind.rotation % 180 != 0);
    }
}

// A file opened at frame 33's start (and to frame 40's), in whole milliseconds as stored times
// are, shows frame 33.
TEST_P(FootageKinds, OpensOnTheFrameOnScreenAtItsStart) {
    const FootageKind& kind = GetParam();
    const auto file = footageOf(kind);
    const auto timing = readFrameTiming(file, true);
    ASSERT_TRUE(timing.has_value());
    const double start = std::round(timing->frameStart(33) * 1000) / 1000;

    MediaPlayer player({MediaPlayer::VideoOutput::render, "null"});
    SoftwareVideoRenderer renderer(&player);
    bool loaded = false;
    QObject::connect(&player, &MediaPlayer::loaded, [&] { loaded = true; });
    const double end = std::round(timing->frameStart(40) * 1000) / 1000;
    player.load(QString::fromStdString(file.string()), {start, end});
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    waitUntil([&] { return stampOf(renderer.image(), kind.rotation) == 33; }, 3'000);
    EXPECT_EQ(stampOf(renderer.image(), kind.rotation), 33);
    EXPECT_NEAR(player.currentTime(), start, 1e-3);

}

// A span from inside frame 20 to inside frame 50 holds frames 20 to 50, and one from the start of
// frame 20 to the start of frame 50 frames 20 to 49: in the extracted clip, the movie copied at the
// original quality and the one encoded at High alike.
TEST_P(FootageKinds, ClipAndMoviesHoldExactlyTheFramesOfTheirSpan) {
    const FootageKind& kind = GetParam();
    const auto file = footageOf(kind);
    const auto timing = readFrameTiming(file, true);
    ASSERT_TRUE(timing.has_value());
    const auto info = probeMedia(file);
    ASSERT_TRUE(info.has_value());
    // Whole milliseconds `into` the way through a frame, as stored times are.
    const auto at = [&](int frame, double into) {
        const double start = timing->frameStart(frame);
        return static_cast<int64_t>(std::llround((start + into * (timing->frameStart(frame + 1) - start)) * 1000));
    };
    struct Span {
        const char* name;
        int64_t startMs, endMs;
        Frames expected;
    };
    const std::vector<Span> spans = {{"inside frames", at(20, 0.3), at(50, 0.3), {20, 50, 31}},
                                     {"from frame starts", at(20, 0), at(50, 0), {20, 49, 30}}};
    for (const Span& span : spans) {
        SCOPED_TRACE(span.name);
        test::TempDir dir;
        GameFootageAssets assets(true);
        const auto clip = dir / "clip.mov";
        extractClipFootage(
            ClipMediaSource::gameFootage(GameClipRange{GameFootage{{file}}, span.startMs, span.endMs}), clip, assets,
            "clip", {});
        EXPECT_EQ(framesOf(clip), span.expected) << "the extracted clip";

        ExportManager exports;
        for (const auto quality : {VideoQuality::original, VideoQuality::high}) {
            const auto movie = dir / (quality == VideoQuality::original ? "original.mp4" : "high.mp4");
            std::vector<FootageSpan> footage = {
                {{{file, info->durationSeconds, info->hasAudio}}, span.startMs, span.endMs - span.startMs}};
            EXPECT_NO_THROW(exports.writeMovie(std::move(footage), quality, movie, {})) << movie.filename();
            EXPECT_EQ(framesOf(movie), span.expected) << movie.filename();
            const auto written = probeMedia(movie);
            ASSERT_TRUE(written.has_value()) << movie.filename();
            // Upright: the picture keeps its turn, which every player applies.
            EXPECT_EQ(written->rotationDegrees, kind.rotation) << movie.filename();
            const int tracks = audioTracksOf(movie);
            if (quality == VideoQuality::original) EXPECT_EQ(tracks, kind.audioTracks) << movie.filename();
            else EXPECT_EQ(tracks, std::min(kind.audioTracks, 1)) << movie.filename();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FootageKinds, ::testing::ValuesIn(kinds()), [](const auto& info) {
    std::string name = fs::path(info.param.file).stem().string().substr(6);
    std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

} // namespace
