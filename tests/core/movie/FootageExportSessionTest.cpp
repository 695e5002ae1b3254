/*
 * Exports spans of small generated clips with FootageExportSession and decodes the written movies
 * to see which source frames, sizes and sound arrived. The numbered clips carry their frame index
 * in the picture, so a list of decoded indices proves a cut to the frame. A session takes its
 * parts or spans and a sound flag when built, then its output path, times and preset as fields,
 * set before run(). run() blocks until the export has ended, so status() and error() can be read
 * straight after it, while another thread may watch status() and progress() meanwhile.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>


#include "movie/FootageExportSession.h"
#include "movie/MediaProbe.h"
#include "testing/DecodedMovie.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::DecodedMovie;
using vantorel::test::indexRange;
using vantorel::test::TempDir;
using vantorel::test::TestMedia;

namespace {

// 4 s at 10 fps, 320x180, a keyframe every 3 s, each frame stamped with its index; with a tone.
std::filesystem::path numberedWithSound() {
    // Frame n covers the 100 ms from n × 100, and -g 30 puts keyframes at frames 0 and 30, so a
    // cut at frame 12 has to be decoded from frame 0.
    return TestMedia::make("cut-320x180-10fps-4s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=4 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// 2 s at 10 fps, half the size, no sound.
std::filesystem::path smallSilent() {
    // The stamp's block is 10 pixels here against 20 in the clip twice as wide, a sixteenth of the
    // width in both, so it can still be read after scaling to 320 by 180.
    return TestMedia::make("cut-160x90-10fps-2s-silent.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -vf \"{}\" "
                                       "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p",
                                       TestMedia::frameIndexFilter(10)));
}

ExportFootagePart partOf(const std::filesystem::path& file) {
    const auto info = probeMedia(file);
    return {file, info ? info->durationSeconds : 0, info && info->hasAudio};
}

} // namespace

TEST(FootageExportSession, CutsExactlyTheSpansFramesWithTheirSound) {
    TempDir dir;
    const auto single = partOf(numberedWithSound());
    const auto small = partOf(smallSilent());
    struct Case {
        const char* name;
        std::vector<ExportFootagePart> parts;
        int64_t startMs, durationMs;
        std::vector<int> frames;
    };
    // The first part has 4 s, so from 1.5 s it gives 25 frames, 15 to 39; the remaining 0.5 s of
    // the 3 s come from the second part as frames 0 to 4. indexRange leaves out its upper end.
    std::vector<int> across = indexRange(15, 40);
    for (int i : indexRange(0, 5)) across.push_back(i);
    // A frame counts when part of its 100 ms lies inside the span: 1250 falls in frame 12, which
    // is kept, and 1250 + 950 = 2200 ends before frame 22. At 3999 a single millisecond remains,
    // still enough for frame 39.
    const Case cases[] = {
        {"from the start", {single}, 0, 300, {0, 1, 2}},
        {"between keyframes", {single}, 1200, 1000, indexRange(12, 22)},
        {"inside a frame", {single}, 1250, 950, indexRange(12, 22)},
        {"in the last frame", {single}, 3999, 500, {39}},
        {"past the end", {single}, 3500, 2000, indexRange(35, 40)},
        {"across two parts of different sizes", {single, small}, 1500, 3000, across},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FootageExportSession session(c.parts, true);
        session.outputURL = dir / "clip.mov";
        session.startMs = c.startMs;
        session.durationMs = c.durationMs;
        session.run();
        ASSERT_EQ(session.status(), FootageExportSession::Status::completed) << session.error().value_or("");
        EXPECT_EQ(session.progress(), 1.0);
        const DecodedMovie movie = DecodedMovie::of(session.outputURL);
        EXPECT_EQ(movie.frames, c.frames);
        double footage = 0;
        for (const auto& part : c.parts) footage += part.durationSeconds;
        // Past the end the span is cut to what is left: from 3500 ms of 4 s that is 0.5 s, not the
        // 2 s asked for.
        const double seconds = std::min(c.durationMs / 1000.0, footage - c.startMs / 1000.0);
        EXPECT_NEAR(movie.durationSeconds, seconds, 0.11); // within a frame
        ASSERT_TRUE(movie.hasAudio);
        // Sound has to last as long as the picture even where a part has none: across the two
        // parts, 2.5 s with a tone and 0.5 s of the silent clip make 3 s.
        EXPECT_NEAR(double(movie.audioSamples) / movie.audioRate, seconds, 0.05);
        // The case with 1 ms left is skipped: that is less than half the 2.27 ms period of the 440
        // Hz tone, too little to count on a peak.
        if (seconds >= 0.1) {
            EXPECT_GT(movie.loudest, 0.05f);
        }
    }
}

TEST(FootageExportSession, LeavesSoundOutWhenAskedAndWhenTheFootageHasNone) {
    TempDir dir;
    struct Case { ExportFootagePart part; bool keepsSound; };
    for (const Case& c : {Case{partOf(numberedWithSound()), false}, Case{partOf(smallSilent()), true}}) {
        FootageExportSession session({c.part}, c.keepsSound);
        session.outputURL = dir / "quiet.mov";
        session.startMs = 500;
        session.durationMs = 500;
        session.run();
        ASSERT_EQ(session.status(), FootageExportSession::Status::completed);
        const DecodedMovie movie = DecodedMovie::of(session.outputURL);
        EXPECT_EQ(movie.frames, indexRange(5, 10));
        EXPECT_FALSE(movie.hasAudio);
    }
}

TEST(FootageExportSession, FailuresAndCancellationLeaveNoMovie) {
    TempDir dir;
    const auto target = dir / "clip.mov";

    // The part states 4 s and sound, so the span itself is valid and the failure comes from the
    // file that isn't there.
    FootageExportSession missing({{dir / "absent.mp4", 4, true}}, true);
    missing.outputURL = target;
    missing.durationMs = 1000;
    missing.run();
    EXPECT_EQ(missing.status(), FootageExportSession::Status::failed);
    EXPECT_TRUE(missing.error().has_value());
    EXPECT_FALSE(std::filesystem::exists(target));

    FootageExportSession cancelled({partOf(numberedWithSound())}, true);
    cancelled.outputURL = target;
    cancelled.durationMs = 4000;
    // A cancel that comes before run() must hold: run() may not clear it and export after all.
    cancelled.cancelExport();
    cancelled.run();
    EXPECT_EQ(cancelled.status(), FootageExportSession::Status::cancelled);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A process killed while it writes leaves only "<name>.partial", never a torn movie under the
// chosen name; the next export to that name replaces the leftover.
TEST(FootageExportSession, AKillMidwayLeavesNoMovieUnderTheChosenName) {
    TempDir dir;
    const auto target = dir / "clip.mov";
    auto partial = target;
    partial += ".partial";
    const auto part = partOf(numberedWithSound());
    // The pipe is how the child tells the parent that the export is under way: one byte means a
    // quarter is done and bytes are on disk, end of file means the child ended without getting
    // there.
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs one export with a watcher beside it and leaves through _exit, so it neither
    // returns into the test runner it was forked from nor runs the exit handlers it inherited.
    if (child == 0) {
        ::close(signal[0]);
        FootageExportSession session({part}, true);
        session.outputURL = target;
        session.durationMs = 4000;
        std::thread watcher([&] {
            const auto started = [](const std::filesystem::path& file) {
                // The error_code overload reports a file that does not exist yet instead of
                // throwing, which would end the process from this thread.
                std::error_code ec;
                const auto size = std::filesystem::file_size(file, ec);
                return !ec && size > 0;
            };
            const auto running = [&] {
                const auto status = session.status();
                // waiting counts too, because the thread may look before run() has begun.
                return status == FootageExportSession::Status::waiting || status == FootageExportSession::Status::exporting;
            };
            // Either name will do here: were the movie written straight to its chosen name, the
            // watcher would still signal and the parent's checks would catch it.
            while (running() && (session.progress() < 0.25 || !(started(partial) || started(target))))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!running()) return; // ended before the point: the parent sees the pipe close
            const char ready = 'k';
            (void)!::write(signal[1], &ready, 1);
        });
        session.run();
        watcher.join();
        ::_exit(0);
    }
    ::close(signal[1]);
    char ready = 0;
    // Blocks until the byte or the end of file. The end is seen only because the parent has closed
    // its own copy of the writing end; otherwise a child that ended early would leave it waiting
    // for ever.
    const bool signalled = ::read(signal[0], &ready, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(signal[0]);
    ASSERT_TRUE(signalled) << "the child ended before it was a quarter through";
    // Tells a kill from a finish: had the child reached _exit(0) first, it would count as a normal
    // exit, and the checks below would say nothing about an interrupted export.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(partial));

    FootageExportSession again({part}, true);
    again.outputURL = target;
    again.durationMs = 1000;
    again.run();
    EXPECT_EQ(again.status(), FootageExportSession::Status::completed);
    EXPECT_TRUE(probeMedia(target));
    EXPECT_FALSE(std::filesystem::exists(partial));
}

namespace {

// 1 s at 10 fps in a picture larger than every sized preset.
std::filesystem::path large() {
    return TestMedia::make("cut-1600x900-10fps-1s-index100.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=1600x900:rate=10:duration=1 -vf \"{}\" "
                                       "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p",
                                       TestMedia::frameIndexFilter(100)));
}

// 1 s at 10 fps, 4:3 and grey, with a tone.
std::filesystem::path squareish() {
    return TestMedia::make("cut-160x120-10fps-1s-grey.mp4",
                           "-f lavfi -i color=c=gray:size=160x120:rate=10:duration=1 "
                           "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=1 "
                           "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac -shortest");
}

} // namespace

TEST(FootageExportSession, PresetsFitTheirBoxKeepingTheShapeAndNeverEnlarge) {
    struct Case {
        MoviePreset preset;
        PictureSize source, written;
    };
    // The tighter side sets the scale, which never exceeds 1, and sides come out even. 1600 by 900
    // in 854 by 480 takes 480 / 900, giving a width of 853.3, written as 854; 1440 by 1080 takes
    // 480 / 1080, giving 640 by 480. passthrough only evens the sides, 1601 to 1600.
    const Case cases[] = {
        {MoviePreset::size1920x1080, {1600, 900}, {1600, 900}},
        {MoviePreset::size1280x720, {1600, 900}, {1280, 720}},
        {MoviePreset::size854x480, {1600, 900}, {854, 480}},
        {MoviePreset::size854x480, {1440, 1080}, {640, 480}},
        {MoviePreset::size854x480, {1920, 1080}, {854, 480}},
        {MoviePreset::size1280x720, {1080, 1920}, {720, 1280}}, // portrait fits the box on its side
        {MoviePreset::size1920x1080, {3840, 2160}, {1920, 1080}},
        {MoviePreset::passthrough, {1601, 901}, {1600, 900}},
        {MoviePreset::highestQuality, {320, 180}, {320, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} under preset {}", c.source.width, c.source.height, int(c.preset)));
        EXPECT_EQ(presetPictureSize(c.preset, c.source), c.written);
    }
}

TEST(FootageExportSession, WritesThePresetsSizeInTheContainerOfItsExtension) {
    TempDir dir;
    const auto source = partOf(large());
    struct Case {
        MoviePreset preset;
        const char* name;
        int width, height;
        const char* brand;
    };
    // The upper-case .MP4 must be recognised as well. The QuickTime brand is four characters long,
    // so the two spaces belong to it.
    const Case cases[] = {
        {MoviePreset::size1920x1080, "high.mp4", 1600, 900, "isom"},
        {MoviePreset::size1280x720, "medium.MP4", 1280, 720, "isom"},
        {MoviePreset::size854x480, "low.mov", 854, 480, "qt  "},
        {MoviePreset::passthrough, "original.mov", 1600, 900, "qt  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FootageExportSession session({source}, true);
        session.outputURL = dir / c.name;
        session.preset = c.preset;
        session.startMs = 300;
        session.durationMs = 400;
        session.run();
        ASSERT_EQ(session.status(), FootageExportSession::Status::completed) << session.error().value_or("");
        const DecodedMovie movie = DecodedMovie::of(session.outputURL);
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_EQ(movie.brand, c.brand);
        EXPECT_EQ(movie.frames, indexRange(3, 7));
    }
}

TEST(FootageExportSession, JoinsSpansOfSeveralFootagesEndToEnd) {
    TempDir dir;
    const auto wide = partOf(numberedWithSound());
    const auto grey = partOf(squareish());
    const auto small = partOf(smallSilent());
    FootageExportSession session(std::vector<FootageSpan>{
                                     {{wide}, 2000, 500},          // frames 20…24
                                     {{grey}, 0, 300},             // 3 letterboxed frames
                                     {{wide}, 9000, 1000},         // outside its footage: nothing
                                     {{small}, 1500, 2000},        // cut at the end: frames 15…19
                                     {{wide, small}, 3800, 400}},  // across parts: 38, 39, then 0, 1
                                 true);
    session.outputURL = dir / "joined.mp4";
    session.run();
    ASSERT_EQ(session.status(), FootageExportSession::Status::completed) << session.error().value_or("");
    const DecodedMovie movie = DecodedMovie::of(session.outputURL);
    // Stops before the iterators below, which would run outside a shorter list. The spans give 5 +
    // 3 + 0 + 5 + 4 = 17 frames; the three grey ones at 5 to 7 carry no stamp, so only the 5
    // before and the 9 after are compared by number.
    ASSERT_EQ(movie.frames.size(), 17u);
    const std::vector<int> first(movie.frames.begin(), movie.frames.begin() + 5);
    EXPECT_EQ(first, indexRange(20, 25));
    const std::vector<int> last(movie.frames.end() - 9, movie.frames.end());
    EXPECT_EQ(last, (std::vector<int>{15, 16, 17, 18, 19, 38, 39, 0, 1}));
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 180);
    // Scaled to a height of 180, the 160 by 120 picture is 240 wide, which leaves a bar of 40 on
    // either side.
    for (size_t frame = 0; frame < movie.leftEdgeLuma.size(); ++frame) {
        SCOPED_TRACE(frame);
        // The 4:3 picture sits between black bars; the others fill the frame (the test picture's
        // left edge is bright).
        if (frame >= 5 && frame < 8)
            EXPECT_LT(movie.leftEdgeLuma[frame], 24);
        else
            EXPECT_GT(movie.leftEdgeLuma[frame], 40);
    }
    EXPECT_EQ(movie.brand, "isom");
    EXPECT_NEAR(movie.durationSeconds, 1.7, 0.11);
    ASSERT_TRUE(movie.hasAudio);
    // The clips have sound at 44.1 kHz, at 48 kHz or none at all, yet one track must run through
    // the whole 1.7 s, including where the small clip plays.
    EXPECT_NEAR(double(movie.audioSamples) / movie.audioRate, 1.7, 0.05);
}

TEST(FootageExportSession, SpansWhollyOutsideTheirFootageWriteNothing) {
    TempDir dir;
    // The first span begins at 2000 ms, just where the 2 s clip ends, and the second has no parts
    // at all. With no frame to write, the session fails rather than leave an empty movie.
    FootageExportSession session(std::vector<FootageSpan>{{{partOf(smallSilent())}, 2000, 500}, {{}, 0, 500}}, true);
    session.outputURL = dir / "none.mov";
    session.run();
    EXPECT_EQ(session.status(), FootageExportSession::Status::failed);
    EXPECT_FALSE(std::filesystem::exists(session.outputURL));
}
