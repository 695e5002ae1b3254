/*
 * Checks how playlist entries become a movie: estimates first, then the assembly into composer
 * pieces, then whole exports that are decoded again. Entries name their footage by a key, here
 * "g", which is looked up in a map of files. Assembling shows the planned pieces without encoding
 * anything, while exportMovie goes all the way to a file. Problems that stop an export arrive as a
 * Failure with a kind; lesser ones, such as a missing photo, are listed in the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "movie/PlaylistMovie.h"
#include "testing/DecodedMovie.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using testing::ElementsAre;
using vantorel::test::DecodedMovie;
using vantorel::test::TempDir;
using vantorel::test::TestMedia;
using Entry = PlaylistMovie::Entry;
using Failure = PlaylistMovie::Failure;

namespace {

// 10 s at 10 fps, 160x90, numbered, with a tone.
std::filesystem::path tenSecondFootage() {
    // The footage runs for exactly 10 s, and the clip limits tested below depend on that.
    return TestMedia::make("movie-160x90-10fps-10s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=160x90:rate=10:duration=10 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac -shortest",
                                       TestMedia::frameIndexFilter(10)));
}

std::map<std::string, std::vector<std::filesystem::path>> gameFootage() { return {{"g", {tenSecondFootage()}}}; }

PlaylistMovie::Options sourceOptions() { return {PlaylistMovie::Quality::source, OverlayConfig::OverlayPosition::bottom, {}, true}; }

// A JPEG whose EXIF orientation says to turn it a quarter clockwise.
std::filesystem::path orientedPhoto(const std::filesystem::path& folder) {
    const auto plain = TestMedia::make("photo-400x300.jpg", "-f lavfi -i testsrc2=size=400x300 -frames:v 1");
    std::ifstream in(plain, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    // APP1 "Exif", a big-endian TIFF header and one IFD entry: Orientation (0x0112) = 6.
    const std::string exif("\xFF\xE1\x00\x22" "Exif\0\0" "MM\0\x2A\0\0\0\x08" "\0\x01" "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                           "\0\0\0\0",
                           36);
    // A JPEG opens with a two-byte start marker, and the Exif segment goes straight after it. The
    // header is built with an explicit length because it contains zero bytes, which would
    // otherwise end the string early.
    jpeg.insert(2, exif);
    const auto path = folder / "turned.jpg";
    std::ofstream(path, std::ios::binary) << jpeg;
    return path;
}

} // namespace

TEST(PlaylistMovie, EstimatesLengthAndSize) {
    // Lengths are in milliseconds, so the last source estimate is 2,000,000 bytes for one second
    // without sound. A negative length gives 0 bytes, not a negative size.
    EXPECT_EQ(PlaylistMovie::estimatedByteCount(60'000, PlaylistMovie::Quality::hd720, true), 38'460'000);
    EXPECT_EQ(PlaylistMovie::estimatedByteCount(1'000, PlaylistMovie::Quality::source, false), 2'000'000);
    EXPECT_EQ(PlaylistMovie::estimatedByteCount(-5, PlaylistMovie::Quality::source, true), 0);
    EXPECT_EQ(PlaylistMovie::estimatedDurationMs({}), 0);
    // An entry that ends before it starts adds nothing: 5,000 to 4,000 counts as 0, leaving the
    // 1,500 of the second.
    EXPECT_EQ(PlaylistMovie::estimatedDurationMs({Entry::footage("g", 5'000, 4'000, "back"), Entry::footage("g", 0, 1'500, "a")}), 1'500);
    const PlaylistMovie::VoiceOver voice{"v.m4a", {{1'500, 2'000}}, 0, 3'000};
    // The voice pauses the picture at 1,500 for 2,000 ms, so a clip of 1,500 lasts 3,500.
    EXPECT_EQ(PlaylistMovie::estimatedDurationMs({Entry::footage("g", 0, 1'500, "a", {}, voice)}), 3'500);
    EXPECT_EQ(Entry::still("p.png", 0, "s").endMs, 0);
    EXPECT_EQ(PlaylistMovie::qualityFromString("hd1080"), PlaylistMovie::Quality::hd1080);
    EXPECT_EQ(PlaylistMovie::qualityFromString("HD1080"), std::nullopt);
    // The options end in false, yet the movie has sound, because an entry brings a voice.
    EXPECT_TRUE(PlaylistMovie::producesSound({Entry::footage("g", 0, 1, "a", {}, voice)}, {PlaylistMovie::Quality::hd720, {}, {}, false}));
}

TEST(PlaylistMovie, CutsClipsToTheirFootageAndShowsBlackPastIt) {
    TempDir dir;
    // The footage ends at 10,000 ms. The first clip is cut from 4 s to 2 s, the second starts on
    // the very end and turns black for its full 2 s, and the third keeps its one millisecond.
    // Being cut is not reported; lying wholly past the end is.
    const auto assembly = PlaylistMovieAssembly::assemble(
        {Entry::footage("g", 8'000, 12'000, "cut"), Entry::footage("g", 10'000, 12'000, "past"),
         Entry::footage("g", 9'999, 12'000, "one ms")},
        gameFootage(), sourceOptions(), dir.path());
    ASSERT_EQ(assembly.composition.pieces.size(), 3u);
    EXPECT_NEAR(assembly.composition.pieces[0].seconds, 2.0, 1e-9);
    EXPECT_EQ(assembly.composition.pieces[1].kind, ComposerPiece::Kind::black);
    EXPECT_NEAR(assembly.composition.pieces[1].seconds, 2.0, 1e-9);
    EXPECT_NEAR(assembly.composition.pieces[2].seconds, 0.001, 1e-9);
    EXPECT_THAT(assembly.clipsPastFootage, ElementsAre("past"));
    EXPECT_EQ(assembly.composition.width, 160);

    EXPECT_THROW(PlaylistMovieAssembly::assemble({Entry::footage("g", 5, 5, "empty")}, gameFootage(), sourceOptions(), dir.path()),
                 Failure);
    try {
        PlaylistMovieAssembly::assemble({Entry::footage("x", 0, 1, "a"), Entry::footage("x", 0, 1, "b")}, gameFootage(),
                                        sourceOptions(), dir.path());
        FAIL();
    } catch (const Failure& failure) {
        // The failure names all the entries without footage, in playlist order, rather than
        // stopping at the first.
        EXPECT_EQ(failure, Failure(Failure::Kind::noFootage, {"a", "b"}));
    }
    try {
        // A clip past the end becomes black when others have pictures, but a playlist with nothing
        // else is refused.
        PlaylistMovieAssembly::assemble({Entry::footage("g", 20'000, 21'000, "a")}, gameFootage(), sourceOptions(), dir.path());
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::nothingOnFootage);
    }
}

TEST(PlaylistMovie, ExportsClipHoldAndStillEndToEnd) {
    TempDir dir;
    const auto voice = TestMedia::make("movie-voice-3s.m4a", "-f lavfi -i sine=frequency=880:duration=3.5 -c:a aac");
    const auto photo = orientedPhoto(dir.path());
    const auto size = PlaylistMovieAssembly::stillPixelSize(photo);
    ASSERT_TRUE(size);
    // The file stores 400x300. Width and height come back swapped because the orientation is
    // applied.
    EXPECT_EQ(size->width, 300);
    EXPECT_EQ(size->height, 400);
    // The limit applies to the longer side after turning: 400 shrinks to 100, and 300 to 75 with
    // it.
    const auto turned = PlaylistMovieAssembly::stillImage(photo, 100);
    EXPECT_EQ(turned.width, 75);
    EXPECT_EQ(turned.height, 100);

    const std::vector<Entry> entries{
        Entry::footage("g", 1'000, 2'500, "talk", {}, PlaylistMovie::VoiceOver{voice, {{1'500, 2'000}}, 1'000, 3'500}),
        Entry::still(photo, 250, "photo"), Entry::still(dir / "gone.png", 250, "gone")};
    const auto destination = dir / "movie.mp4";
    const auto outcome = PlaylistMovie::exportMovie(entries, gameFootage(), sourceOptions(), destination, {});
    // The clip's 1,500 ms, the 2,000 ms pause and two stills of 250 ms make 4,000. The unreadable
    // still keeps its time in the movie.
    EXPECT_EQ(outcome.durationMs, 4'000);
    EXPECT_THAT(outcome.unreadableStills, ElementsAre("gone"));
    const DecodedMovie movie = DecodedMovie::of(destination);
    EXPECT_EQ(movie.brand, "isom");
    ASSERT_EQ(movie.frames.size(), 120u);
    // The clip starts at 1 s, footage frame 10, and its 45 movie frames end on frame 24. The pause
    // at 1,500 ms counts from the start of the entry, not of the footage, so it falls on the
    // clip's end; 60 held frames follow, the last of them number 104.
    EXPECT_EQ(movie.frames[0], 10);
    EXPECT_EQ(movie.frames[44], 24);
    EXPECT_EQ(movie.frames[45 + 59], 24) << "held on the clip's last frame while the voice speaks";
    EXPECT_TRUE(movie.hasAudio);
}

TEST(PlaylistMovie, AFailedOrCancelledExportLeavesNoMovieAndNoWorkFolder) {
    TempDir dir;
    // Counts the work folders in the system's temporary folder. Others may be there already, so
    // the test compares the count before and after instead of expecting zero.
    const auto folders = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            count += entry.path().filename().string().starts_with("playlist-movie-");
        return count;
    };
    const int before = folders();
    // Set before the export begins. The empty clip would raise a failure of its own, so the kind
    // checked below shows that a cancel takes precedence.
    std::atomic<bool> cancelled = true;
    try {
        PlaylistMovie::exportMovie({Entry::footage("g", 5, 5, "empty")}, gameFootage(), sourceOptions(), dir / "a.mp4", {},
                                   &cancelled);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::cancelled) << "nothing to export, after a cancel";
    }
    EXPECT_THROW(PlaylistMovie::exportMovie({Entry::footage("x", 0, 1'000, "a")}, gameFootage(), sourceOptions(),
                                            dir / "b.mp4", {}),
                 Failure);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.mp4"));
    EXPECT_EQ(folders(), before);
}

TEST(PlaylistMovie, ShowsEachCaptionAsABarOverItsEntry) {
    TempDir dir;
    const auto destination = dir / "captioned.mp4";
    const std::vector<Entry> entries{Entry::footage("g", 1'000, 1'500, "noted", "Box out"),
                                     Entry::footage("g", 2'000, 2'500, "plain")};
    auto options = sourceOptions();
    options.quality = PlaylistMovie::Quality::sd540;
    PlaylistMovie::exportMovie(entries, gameFootage(), options, destination, {});
    // The ranges leave out their end: 10 to 14, then 20 to 24. Each number is listed once although
    // it fills three movie frames.
    std::vector<int> frames = test::indexRange(10, 15);
    for (const int frame : test::indexRange(20, 25)) frames.push_back(frame);
    EXPECT_EQ(DecodedMovie::of(destination).shownFrames(), frames) << "the numbers at the top stay readable";
    // The bar at the bottom of the captioned entry only.
    const double noted = DecodedMovie::bottomBrightness(destination, 0.2, 20);
    const double plain = DecodedMovie::bottomBrightness(destination, 0.7, 20);
    // A negative brightness would slip through the comparison below, so it is ruled out first.
    EXPECT_GE(noted, 0);
    EXPECT_LT(noted, 0.5 * plain);
}
