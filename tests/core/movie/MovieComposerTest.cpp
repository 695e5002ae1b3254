/*
 * Writes short real movies with MovieComposer and decodes them again to compare picture numbers,
 * sound and leftover files. A MovieComposition is filled in with pieces, voices and hooks, handed
 * to a composer with a target path and driven to its end by runMovieExportSession, after which
 * status() tells whether there is a movie to decode. The footage carries its frame index in the
 * picture, so what a movie shows can be checked as a plain list of integers. The longer
 * compositions are also split among several writers and compared with the work of a single one.
 * The last two tests call the cutting functions directly and write no movie.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "movie/MovieComposer.h"
#include "movie/MovieExportSession.h"
#include "movie/MovieRuns.h"
#include "support/Leftovers.h"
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
    // The stamp size passed to the index filter must agree with the 20-pixel square the hooks
    // below paint: they cover exactly the lowest bit of the stamp.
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

// Takes footage from one position on for a given length. At 10 fps a position of 1.2 s is footage
// frame 12, which is how the tests work out the numbers they expect.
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

// Starts from play() so that source, position and segment are filled in alike, then turns the
// piece into one frame shown for the whole length. The clip's sound goes off because time in the
// footage stands still.
ComposerPiece held(double at, double seconds, int segment = 0) {
    ComposerPiece piece = play(at, seconds, segment);
    piece.kind = ComposerPiece::Kind::hold;
    piece.sound = false;
    return piece;
}

// Keeps the footage's own 320x180, so the stamps are not scaled and the hooks can address them by
// fixed pixel positions.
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

TEST(MovieComposer, TheMovieLastsAsLongAsItsPiecesEndToEnd) {
    const auto lasting = [](std::vector<double> lengths) {
        std::vector<ComposerPiece> pieces;
        for (const double seconds : lengths) {
            // A default piece is black and has no source, so the sum can be tested on lengths
            // alone without any footage.
            ComposerPiece piece;
            piece.seconds = seconds;
            pieces.push_back(piece);
        }
        return MovieComposer::totalSeconds(pieces);
    };
    // A negative length counts as nothing instead of shortening the movie: 1.0, -4.0 and 0.5 add
    // up to 1.5, not -2.5. No pieces at all give 0.
    struct Case {
        std::vector<double> lengths;
        double seconds;
    } cases[] = {{{}, 0}, {{1.5, 2.0, 0.25}, 3.75}, {{1.0, -4.0, 0.5}, 1.5}, {{0, 0}, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(lasting(c.lengths), c.seconds) << c.lengths.size();
}

// Runs one piece of each kind through a single movie, so the joins between kinds are checked along
// with the pictures.
TEST(MovieComposer, PlaysHoldsBlackAndStillsAtThirtyFramesASecond) {
    TempDir dir;
    ComposerPiece black;
    black.seconds = 0.2;
    ComposerPiece still;
    still.kind = ComposerPiece::Kind::still;
    still.still = RgbaImage::black(64, 48);
    still.seconds = 0.3;
    const MovieComposition composition = smallComposition({play(1.2, 0.5), held(2.0, 1.0), black, still});
    EXPECT_DOUBLE_EQ(MovieComposer::totalSeconds(composition.pieces), 2.0);
    MovieComposer composer(composition, dir / "movie.mp4");
    runMovieExportSession(composer, {});
    // An assertion that stops the test here, since decoding below needs a finished file. The
    // composer's own error text goes into the message.
    ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");

    const DecodedMovie movie = DecodedMovie::of(dir / "movie.mp4");
    // Each footage frame lasts 0.1 s and so fills three movie frames: 0.5 s from 1.2 s on gives
    // frames 12 to 16, three times each, 15 in all. With 30 held, 6 black and 9 still frames that
    // makes 60, or 2 s at 30 a second.
    std::vector<int> expected;
    for (int frame = 12; frame <= 16; ++frame) expected.insert(expected.end(), 3, frame); // 10 fps shown at 30
    expected.insert(expected.end(), 30, 20);                                              // one frame held 1 s
    // A picture without a stamp reads as 0, so the black piece and the black image cannot be told
    // apart here and are counted together.
    expected.insert(expected.end(), 6 + 9, 0);                                           // black, then the black still
    EXPECT_EQ(movie.frames, expected);
    EXPECT_EQ(movie.brand, "isom");
    ASSERT_TRUE(movie.hasAudio);
    // Just the first 0.5 s has clip sound; the hold, the black and the still have none. The track
    // must run on through them in silence to reach 2 s.
    EXPECT_NEAR(double(movie.audioSamples) / movie.audioRate, 2.0, 0.03) << "the sound lasts as long as the pictures";
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.mp4.partial"));
}

TEST(MovieComposer, DucksTheClipUnderAVoiceAndMixesTheVoiceIn) {
    TempDir dir;
    struct Case {
        const char* name;
        double clipVolume;
        bool voice;
        // Both bounds are compared strictly. A silent movie may peak at exactly 0, so its lower
        // bound is -1 to let that value pass.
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
        // The volume covers the whole second of the movie. With any stretch left at full volume,
        // the loudest sample would come from there and hide the ducking.
        composition.clipVolume = {{0.0, 1.0, c.clipVolume}};
        composition.quickTime = true;
        // The voice is added where the clip is at volume 0, so a peak near 0.1 can come from the
        // voice alone and shows that ducking leaves voices untouched.
        if (c.voice) composition.voices = {{composerVoice(), 0.5, 0.0, 1.0}};
        MovieComposer composer(std::move(composition), dir / "ducked.mov");
        runMovieExportSession(composer, {});
        ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");
        const DecodedMovie movie = DecodedMovie::of(dir / "ducked.mov");
        // A brand is four characters long, hence the two spaces after "qt".
        EXPECT_EQ(movie.brand, "qt  ");
        EXPECT_GT(movie.loudest, c.quietest);
        EXPECT_LT(movie.loudest, c.loudest);
    }
}

// Two pieces in different segments show that the hook gets the frames of the wanted one and that
// its painting reaches the written movie.
TEST(MovieComposer, HandsTheWantedSegmentsFramesToTheHook) {
    TempDir dir;
    MovieComposition composition = smallComposition({play(0.0, 0.5, 0), held(1.0, 0.5, 1)});
    std::vector<double> seen;
    composition.hookWanted = [](int segment) { return segment == 1; };
    // The canvas has four bytes to a pixel. The painting fills the first three and leaves the
    // fourth as it was.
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
    // Half a second at 30 frames a second is 15 calls. The time handed over starts again with each
    // piece, so the last call says 14/30 although that frame is the movie's thirtieth.
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_NEAR(seen.back(), 14.0 / 30, 1e-9);
    const DecodedMovie movie = DecodedMovie::of(dir / "hooked.mp4");
    ASSERT_EQ(movie.frames.size(), 30u);
    // Frame 14 is the last of the first piece: 14 / 3 gives footage frame 4, unpainted. Frame 15
    // is the first held one, footage frame 10, which the painted bit turns into 11.
    EXPECT_EQ(movie.frames[14], 4);
    EXPECT_EQ(movie.frames[15], 11);
}

TEST(MovieComposer, AFailedOrCancelledMovieLeavesTheOldFileAndNoPartial) {
    TempDir dir;
    const auto target = dir / "kept.mp4";
    // The temporary stream closes at the end of this statement, so the text is on disk before an
    // export starts.
    std::ofstream(target) << "the user's movie";
    ComposerPiece missing = play(0, 1);
    missing.source = dir / "gone.mp4";
    MovieComposer failing(smallComposition({missing}), target);
    runMovieExportSession(failing, {});
    EXPECT_EQ(failing.status(), MovieExportSession::Status::failed);

    // Aims at the same target as the failed export, so the check on the old text at the end covers
    // both ways of stopping.
    MovieComposer cancelled(smallComposition({play(0, 3)}), target);
    // runMovieExportSession keeps this thread busy until the export ends, so the cancel has to
    // come from another one. Waiting for a tenth of the progress puts it in the middle of the
    // writing rather than before it.
    std::thread stopper([&] {
        while (cancelled.progress() < 0.1) std::this_thread::yield();
        cancelled.cancelExport();
    });
    runMovieExportSession(cancelled, {});
    // The thread uses the composer by reference, so it is joined before the results are read and
    // well before the composer goes away.
    stopper.join();
    EXPECT_EQ(cancelled.status(), MovieExportSession::Status::cancelled);
    EXPECT_EQ(cancelled.failure(), MovieWriteFailure::cancelled());

    std::ifstream kept(target);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the user's movie");
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.mp4.partial"));
}

namespace {

// 15 s of the footage played, held and played again, with a voice across the middle: long enough
// to be written in three runs, cut mid-play at 5 s and at the piece starting at 9 s. Segment 1's
// frames are painted: the stamp's lowest bit turns white.
MovieComposition longComposition() {
    // The pieces start at frames 0, 90, 210, 270 and 390 of 450. For three runs the even cuts are
    // 150 and 300, and a quarter of a run is 37.5 frames. Frame 150 lies 60 from its nearest
    // starts and stays; 300 lies 30 from 270 and moves there. Changing a length here shifts these
    // cuts and the frame numbers checked below.
    MovieComposition composition = smallComposition(
        {play(0.0, 3.0, 0), play(0.0, 4.0, 1), held(3.5, 2.0, 1), play(0.0, 4.0, 2), play(1.0, 2.0, 2)});
    composition.voices = {{composerVoice(), 0.0, 6.5, 2.0}};
    // The clip is ducked for exactly the two seconds the voice speaks, 6.5 to 8.5 s, across the
    // change from play to hold at 7 s.
    composition.clipVolume = {{6.5, 8.5, 0.3}};
    composition.hookWanted = [](int segment) { return segment == 1; };
    return composition;
}

// Sets the lowest bit of the number, so even frames read one higher and odd ones stay the same: 20
// becomes 21, 19 remains 19. It touches nothing but the frame it is given, so several writers can
// use it at once.
void paintStampBit(ComposedFrame& frame) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) std::fill_n(frame.canvas.row(y) + x * 4, 3, uint8_t(255));
}

// Every note the ledger holds, as the paths noted.
std::set<std::string> notedPaths(const std::filesystem::path& ledger) {
    // Each ledger entry is a file whose first line is a path. Just the file name is kept, so
    // callers need not know the folder. A ledger that cannot be opened gives an empty set, not an
    // exception.
    std::set<std::string> noted;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(ledger, ignored)) {
        std::ifstream in(entry.path());
        std::string path;
        std::getline(in, path);
        noted.insert(std::filesystem::path(path).filename().string());
    }
    return noted;
}

} // namespace

// Writes the same composition once with one writer and once with three, and takes the first movie
// as the measure for the second.
TEST(MovieComposer, AMovieWrittenInRunsHoldsTheFramesSoundAndPaintOfOneWriter) {
    TempDir dir;
    MovieComposition alone = longComposition();
    alone.frameHook = paintStampBit;
    MovieComposer single(std::move(alone), dir / "alone.mp4");
    runMovieExportSession(single, {});
    ASSERT_EQ(single.status(), MovieExportSession::Status::completed) << single.error().value_or("");

    TempDir ledger;
    // The ledger folder is a setting shared by the whole process. It is set back right after the
    // export and before the first assertion, so a failing test cannot leave later ones pointing at
    // a deleted folder.
    Leftovers::setLedgerFolder(ledger.path());
    MovieComposition split = longComposition();
    split.cores = 3;
    split.frameHook = [](ComposedFrame&) { FAIL() << "each writer paints with a hook of its own"; };
    // The hooks may be called from several writers at a time, hence an atomic count and a lock
    // around the set of noted names.
    std::atomic<int> writers = 0;
    std::mutex notedMutex;
    std::set<std::string> noted;
    // Called once for each writer to make that writer's hook, which is why the count must end at
    // the number of runs, 3.
    split.workerHook = [&]() -> std::function<void(ComposedFrame&)> {
        ++writers;
        return [&](ComposedFrame& frame) {
            {
                std::lock_guard lock(notedMutex);
                // The ledger has to be read while the writers are at work, as the notes are gone
                // once the export ends. The first painted frame that finds notes settles the set,
                // and later frames leave it alone.
                if (noted.empty()) noted = notedPaths(ledger.path());
            }
            // Painting happens after the lock is released, so writers do not wait for each other's
            // frames.
            paintStampBit(frame);
        };
    };
    std::vector<double> reported;
    MovieComposer runs(std::move(split), dir / "runs.mp4");
    runMovieExportSession(runs, [&](double fraction) { reported.push_back(fraction); });
    Leftovers::setLedgerFolder(std::nullopt);
    ASSERT_EQ(runs.status(), MovieExportSession::Status::completed) << runs.error().value_or("");
    EXPECT_EQ(writers.load(), 3);
    EXPECT_TRUE(noted.contains("runs.mp4.partial.run-1") && noted.contains("runs.mp4.partial.run-3") &&
                noted.contains("runs.mp4.partial.sound"))
        << "a killed run's files go at the next start";
    EXPECT_TRUE(notedPaths(ledger.path()).empty()) << "and are no longer noted once gone";
    ASSERT_FALSE(reported.empty());
    // Progress is gathered from several writers but must never step back. Equal neighbours are
    // allowed, and the last report is exactly 1.
    EXPECT_TRUE(std::ranges::is_sorted(reported));
    EXPECT_EQ(reported.back(), 1.0);

    const DecodedMovie one = DecodedMovie::of(dir / "alone.mp4");
    const DecodedMovie joined = DecodedMovie::of(dir / "runs.mp4");
    ASSERT_EQ(one.frames.size(), 450u);
    EXPECT_EQ(joined.frames, one.frames) << "every frame, the painted ones across the joins among them";
    // Movie frame 149 is 59 frames into the second piece, footage frame 19, whose lowest bit is
    // set already. Frame 150 opens the second run with footage frame 20, so a hook missing in that
    // run would show up as 20.
    EXPECT_EQ(joined.frames[149], 19);
    EXPECT_EQ(joined.frames[150], 21) << "painted across the join: frame 20 reads as 21";
    EXPECT_EQ(joined.brand, "isom");
    EXPECT_NEAR(joined.durationSeconds, one.durationSeconds, 0.001);
    ASSERT_TRUE(joined.hasAudio);
    EXPECT_EQ(joined.audioSamples, one.audioSamples) << "the sound is the one writer's, not one per run";
    EXPECT_NEAR(joined.loudest, one.loudest, 0.01);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"alone.mp4", "runs.mp4"})) << "the runs' files are gone";
}

// With a pieces folder set, the run and sound files must go there, while the staged movie stays
// beside its target.
TEST(MovieComposer, AMovieInRunsWritesItsPiecesInItsPiecesFolderAndNothingElseBesideTheMovie) {
    TempDir dir;
    TempDir pieces;
    TempDir ledger;
    Leftovers::setLedgerFolder(ledger.path());
    const auto names = [](const std::filesystem::path& folder) {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename().string());
        return found;
    };
    MovieComposition composition = longComposition();
    composition.cores = 2;
    composition.piecesFolder = pieces.path();
    std::mutex seenMutex;
    // Empty until the first painted frame has looked, which tells "not looked yet" apart from
    // "looked and found nothing". Later calls return at once, so the folders are listed a single
    // time.
    std::optional<std::set<std::string>> beside;
    std::set<std::filesystem::path> noted; // the pieces, noted before the writers start
    composition.workerHook = [&]() -> std::function<void(ComposedFrame&)> {
        return [&](ComposedFrame&) {
            std::lock_guard lock(seenMutex);
            if (beside) return;
            beside = names(dir.path());
            for (const auto& entry : std::filesystem::directory_iterator(ledger.path())) {
                std::ifstream in(entry.path());
                std::string path;
                std::getline(in, path);
                noted.insert(path);
            }
        };
    };
    MovieComposer composer(std::move(composition), dir / "movie.mp4");
    runMovieExportSession(composer, {});
    Leftovers::setLedgerFolder(std::nullopt);
    ASSERT_EQ(composer.status(), MovieExportSession::Status::completed) << composer.error().value_or("");
    ASSERT_TRUE(beside);
    for (const std::string& name : *beside) EXPECT_EQ(name, "movie.mp4.partial") << "nothing but the staged movie beside it";
    // Whole paths are compared here, so a piece with the right name in the wrong folder fails the
    // test.
    for (const char* piece : {"movie.mp4.partial.run-1", "movie.mp4.partial.run-2", "movie.mp4.partial.sound"})
        EXPECT_TRUE(noted.contains(pieces / piece)) << piece;
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"movie.mp4"});
    EXPECT_TRUE(names(pieces.path()).empty()) << "the pieces go once joined";
    EXPECT_EQ(DecodedMovie::of(dir / "movie.mp4").frames.size(), 450u);
}

TEST(MovieComposer, ACancelledOrFailedMovieInRunsLeavesNothing) {
    TempDir dir;
    MovieComposition cancelledComposition = longComposition();
    cancelledComposition.cores = 2;
    MovieComposer cancelled(std::move(cancelledComposition), dir / "cancelled.mp4");
    std::thread stopper([&] {
        while (cancelled.progress() < 0.2) std::this_thread::yield();
        cancelled.cancelExport();
    });
    runMovieExportSession(cancelled, {});
    stopper.join();
    EXPECT_EQ(cancelled.status(), MovieExportSession::Status::cancelled);

    MovieComposition failingComposition = longComposition();
    failingComposition.cores = 2;
    // The last piece starts at 13 s, well past any cut near the middle, so the first run has all
    // its footage and the failure of one run must fail the whole movie.
    failingComposition.pieces.back().source = dir / "gone.mp4"; // read by the last run only
    MovieComposer failing(std::move(failingComposition), dir / "failed.mp4");
    runMovieExportSession(failing, {});
    EXPECT_EQ(failing.status(), MovieExportSession::Status::failed);
    EXPECT_TRUE(failing.error().has_value());
    // Both exports shared this folder, so an empty one means that neither left a movie, a staged
    // file or a run behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Runs are half-open: each begins on the frame where the one before ends, so no frame is lost or
// written twice.
TEST(MovieComposer, CutsALongMovieIntoRunsAtPieceStartsNearTheEvenCuts) {
    struct Case {
        const char* name;
        int64_t frames;
        std::vector<int64_t> pieceStarts;
        int writers;
        std::vector<MovieFrameRun> runs;
    };
    // With at least 150 frames to a run, 400 frames allow two runs even for four writers, and 290
    // allow one. For 900 frames in three runs a cut may move by up to 75: from 300 to 280 or 310,
    // but not to 200, which is 100 away.
    const Case cases[] = {
        {"one writer", 900, {0, 300}, 1, {{0, 900}}},
        {"too short to cut", 290, {0}, 4, {{0, 290}}},
        {"as many runs as the length allows", 400, {0}, 4, {{0, 200}, {200, 400}}},
        {"even cuts", 900, {0}, 3, {{0, 300}, {300, 600}, {600, 900}}},
        {"moved to a piece start within a quarter run", 900, {0, 280, 640}, 3, {{0, 280}, {280, 640}, {640, 900}}},
        {"the nearest start wins", 900, {0, 250, 310, 590}, 3, {{0, 310}, {310, 590}, {590, 900}}},
        {"a start too far is left alone", 900, {0, 200}, 3, {{0, 300}, {300, 600}, {600, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(movieFrameRuns(c.frames, c.pieceStarts, c.writers, 150), c.runs);
    }
    EXPECT_GE(availableCores(), 1);
}

TEST(MovieComposer, CutsPiecesOfFootageInPartsAtTheirJoins) {
    // End to end the parts cover 0 to 5, 5 to 8 and 8 to 12 s. The middle one has no sound.
    const std::vector<ExportFootagePart> parts{{"a.mp4", 5, true}, {"b.mp4", 3, false}, {"c.mp4", 4, true}};
    struct Shown {
        std::string file;
        double from;
        double seconds;
        bool sound;
        bool operator==(const Shown&) const = default;
    };
    // Asks for sound in each case, so a silent result comes from the part it falls in. Segment 4
    // must be passed on to each piece cut from the original.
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
    // Playing 6 s from 4 s takes 1 s of the first part, all 3 s of the second and 2 s of the
    // third. A position on a join belongs to the later part. The last part is not cut at its end:
    // from 11 s it keeps all 3 s asked for. A hold stays whole even where its length reaches past
    // a join, because it shows one frame.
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
    // A black piece has no footage to cut and comes back as the single piece it was.
    ComposerPiece black;
    black.seconds = 2;
    EXPECT_EQ(piecesOverParts(black, parts).size(), 1u);
    EXPECT_EQ(piecesOverParts(black, parts).front().kind, Kind::black);
}
