#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "movie/MovieComposer.h"
#include "movie/MovieExportSession.h"
#include "testing/DecodedMovie.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::DecodedMovie;
using vantorel::test::TempDir;
using vantorel::test::TestMedia;

namespace {

// 4 s at 10 fps, 320x180, each frame stamped with its index; with a tone.
std::filesystem::path composerFootage() {
    return TestMedia::make("compose-320x180-10fps-4s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=4 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// A 2 s tone to speak over the pictures.
std::filesystem::path composerVoice() {
    return TestMedia::make("compose-voice-2s.m4a", "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=2 -c:a aac");
}

ComposerPiece play(double from, double seconds, int segment = 0) {
    ComposerPiece piece;
    piece.kind = ComposerPiece::Kind::play;
    piece.source = composerFootage();
    piece.sourceSeconds = from;
    piece.seconds = seconds;
    piece.sound = true;
    piece.segment = segment;
    return piece;
}

ComposerPiece held(double at, double seconds, int segment = 0) {
    ComposerPiece piece = play(at, seconds, segment);
    piece.kind = ComposerPiece::Kind::hold;
    piece.sound = false;
    return piece;
}

MovieComposition smallComposition(std::vector<ComposerPiece> pieces) {
    MovieComposition composition;
    composition.pieces = std::move(pieces);
    composition.width = 320;
    composition.height = 180;
    composition.withSound = true;
    composition.encoding.x264Preset = "veryfast";
    return composition;
}

} // namespace

TEST(MovieComposer, PlaysHoldsBlackAndStillsAtThirtyFramesASecond) {
    TempDir dir;
    ComposerPiece black;
    black.seconds = 0.2;
    ComposerPiece still;
    still.kind = ComposerPiece::Kind::still;
    still.still = RgbaImage::black(64, 48);
    still.seconds = 0.3;
    MovieComposer composer(smallComposition({play(1.2, 0.5), held(2.0, 1.0), black, still}), dir / "movie.mp4");
    runMovieExportSession(composer, {});
    ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");

    const DecodedMovie movie = DecodedMovie::of(dir / "movie.mp4");
    std::vector<int> expected;
    for (int frame = 12; frame <= 16; ++frame) expected.insert(expected.end(), 3, frame); // 10 fps shown at 30
    expected.insert(expected.end(), 30, 20);                                              // one frame held 1 s
    expected.insert(expected.end(), 6 + 9, 0);                                           // black, then the black still
    EXPECT_EQ(movie.frames, expected);
    EXPECT_EQ(movie.brand, "isom");
    ASSERT_TRUE(movie.hasAudio);
    EXPECT_NEAR(double(movie.audioSamples) / movie.audioRate, 2.0, 0.03) << "the sound lasts as long as the pictures";
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.mp4.partial"));
}

TEST(MovieComposer, DucksTheClipUnderAVoiceAndMixesTheVoiceIn) {
    TempDir dir;
    struct Case {
        const char* name;
        double clipVolume;
        bool voice;
        float quietest, loudest;
    };
    // The test tones peak near 0.1: ducked to 0.3 the clip peaks near 0.03; the voice brings its own.
    const Case cases[] = {
        {"alone", 1.0, false, 0.08f, 0.12f},
        {"ducked", 0.3, false, 0.02f, 0.04f},
        {"silenced", 0.0, false, -1.0f, 0.005f},
        {"silenced under a voice", 0.0, true, 0.08f, 0.12f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieComposition composition = smallComposition({play(0.0, 1.0)});
        composition.clipVolume = {{0.0, 1.0, c.clipVolume}};
        composition.quickTime = true;
        if (c.voice) composition.voices = {{composerVoice(), 0.5, 0.0, 1.0}};
        MovieComposer composer(std::move(composition), dir / "ducked.mov");
        runMovieExportSession(composer, {});
        ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");
        const DecodedMovie movie = DecodedMovie::of(dir / "ducked.mov");
        EXPECT_EQ(movie.brand, "qt  ");
        EXPECT_GT(movie.loudest, c.quietest);
        EXPECT_LT(movie.loudest, c.loudest);
    }
}

TEST(MovieComposer, HandsTheWantedSegmentsFramesToTheHook) {
    TempDir dir;
    MovieComposition composition = smallComposition({play(0.0, 0.5, 0), held(1.0, 0.5, 1)});
    std::vector<double> seen;
    composition.hookWanted = [](int segment) { return segment == 1; };
    composition.frameHook = [&](ComposedFrame& frame) {
        EXPECT_EQ(frame.segment, 1);
        EXPECT_EQ(frame.pictureWidth, 320);
        seen.push_back(frame.pieceSeconds);
        // The stamp's lowest bit turns white: the held frame 10 reads as 11.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) std::fill_n(frame.canvas.row(y) + x * 4, 3, uint8_t(255));
    };
    MovieComposer composer(std::move(composition), dir / "hooked.mp4");
    runMovieExportSession(composer, {});
    ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_NEAR(seen.back(), 14.0 / 30, 1e-9);
    const DecodedMovie movie = DecodedMovie::of(dir / "hooked.mp4");
    ASSERT_EQ(movie.frames.size(), 30u);
    EXPECT_EQ(movie.frames[14], 4);
    EXPECT_EQ(movie.frames[15], 11);
}

TEST(MovieComposer, AFailedOrCancelledMovieLeavesTheOldFileAndNoPartial) {
    TempDir dir;
    const auto target = dir / "kept.mp4";
    std::ofstream(target) << "the user's movie";
    ComposerPiece missing = play(0, 1);
    missing.source = dir / "gone.mp4";
    MovieComposer failing(smallComposition({missing}), target);
    runMovieExportSession(failing, {});
    EXPECT_EQ(failing.status(), MovieExportSession::Status::failed);

    MovieComposer cancelled(smallComposition({play(0, 3)}), target);
    std::thread stopper([&] {
        while (cancelled.progress() < 0.1) std::this_thread::yield();
        cancelled.cancelExport();
    });
    runMovieExportSession(cancelled, {});
    stopper.join();
    EXPECT_EQ(cancelled.status(), MovieExportSession::Status::cancelled);
    EXPECT_EQ(cancelled.failure(), MovieWriteFailure::cancelled());

    std::ifstream kept(target);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the user's movie");
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.mp4.partial"));
}

TEST(MovieComposer, CutsPiecesOfFootageInPartsAtTheirJoins) {
    const std::vector<ExportFootagePart> parts{{"a.mp4", 5, true}, {"b.mp4", 3, false}, {"c.mp4", 4, true}};
    struct Shown {
        std::string file;
        double from;
        double seconds;
        bool sound;
        bool operator==(const Shown&) const = default;
    };
    const auto cut = [&](ComposerPiece::Kind kind, double from, double seconds) {
        ComposerPiece piece;
        piece.kind = kind;
        piece.source = "a.mp4";
        piece.sourceSeconds = from;
        piece.seconds = seconds;
        piece.sound = true;
        piece.segment = 4;
        std::vector<Shown> shown;
        for (const auto& out : piecesOverParts(piece, parts)) {
            EXPECT_EQ(out.segment, 4);
            shown.push_back({out.source.string(), out.sourceSeconds, out.seconds, out.sound});
        }
        return shown;
    };
    using Kind = ComposerPiece::Kind;
    struct Case {
        const char* name;
        Kind kind;
        double from, seconds;
        std::vector<Shown> expected;
    };
    const std::vector<Case> cases{
        {"inside the first", Kind::play, 1, 2, {{"a.mp4", 1, 2, true}}},
        {"across two joins", Kind::play, 4, 6, {{"a.mp4", 4, 1, true}, {"b.mp4", 0, 3, false}, {"c.mp4", 0, 2, true}}},
        {"starting on a join", Kind::play, 5, 1, {{"b.mp4", 0, 1, false}}},
        {"past the last part's end", Kind::play, 11, 3, {{"c.mp4", 3, 3, true}}},
        {"a hold in the second", Kind::hold, 6.5, 2, {{"b.mp4", 1.5, 2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cut(c.kind, c.from, c.seconds), c.expected);
    }
    ComposerPiece black;
    black.seconds = 2;
    EXPECT_EQ(piecesOverParts(black, parts).size(), 1u);
    EXPECT_EQ(piecesOverParts(black, parts).front().kind, Kind::black);
}
