/*
 * Checks FootageRemux, which builds a movie by copying packets instead of encoding them.
 * copyable() tells beforehand whether the spans can share one track in a container; a FootageRemux
 * then takes the same spans and sound flag, gets its outputURL and does the work in run(), after
 * which status() holds the outcome. Results are judged twice: decoded frame stamps show that the
 * right pictures are seen, and packet bytes show that nothing was encoded again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <fmt/format.h>

#include "movie/FootageRemux.h"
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

// 4 s at 10 fps with B-frames and a keyframe every 3 s, each frame stamped with its index; a tone.
std::filesystem::path copySource() {
    // -bf 2 matters: with B-frames, packets are stored in another order than they are shown, so a
    // cut cannot be made by counting packets.
    return TestMedia::make("remux-320x180-10fps-4s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=4 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -bf 2 -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// The same kind of picture and sound, so it joins by copying: frames 40…59 of the same stamps.
std::filesystem::path copySourceSecondPart() {
    // Six seconds are stamped first and the first four trimmed off after, so the indices go on at
    // 40 while setpts brings the times back to zero.
    return TestMedia::make("remux-320x180-10fps-2s-part2.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=6 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
                                       "-vf \"{},trim=start=4,setpts=PTS-STARTPTS\" -af atrim=start=4,asetpts=PTS-STARTPTS "
                                       "-c:v libx264 -preset veryfast -bf 2 -g 30 -pix_fmt yuv420p -c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// Another size: cannot be copied into one track with the first.
std::filesystem::path otherSize() {
    return TestMedia::make("remux-160x90-10fps-2s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -vf \"{}\" "
                                       "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p",
                                       TestMedia::frameIndexFilter(10)));
}

ExportFootagePart remuxPart(const std::filesystem::path& file) {
    const auto info = probeMedia(file);
    return {file, info ? info->durationSeconds : 0, info && info->hasAudio};
}

std::vector<int> concat(std::initializer_list<std::vector<int>> pieces) {
    std::vector<int> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

} // namespace

TEST(FootageRemux, CopiesEachSpanFromItsExactFrameWithoutDecoding) {
    TempDir dir;
    const auto part = remuxPart(copySource());
    struct Case {
        const char* name;
        std::vector<FootageSpan> spans;
        std::vector<int> frames;
    };
    // Starting at 1200 ms, frame 12 can only be decoded from the keyframe at 0, so earlier packets
    // have to come along while the frames seen still begin at 12. The last of the three spans runs
    // from 2500 to 3400 ms and passes the keyframe at 3000.
    const std::vector<Case> cases = {
        {"one span on a keyframe", {{{part}, 0, 700}}, indexRange(0, 7)},
        {"one span between keyframes", {{{part}, 1200, 700}}, indexRange(12, 19)},
        {"three spans, one across a keyframe",
         {{{part}, 1200, 700}, {{part}, 500, 300}, {{part}, 2500, 900}},
         concat({indexRange(12, 19), indexRange(5, 8), indexRange(25, 34)})},
        {"a span past the end stops there", {{{part}, 3500, 2000}}, indexRange(35, 40)},
        {"a span outside adds nothing", {{{part}, 9000, 1000}, {{part}, 100, 200}}, indexRange(1, 3)},
    };
    const auto source = DecodedMovie::picturePackets(part.file);
    // Membership is what counts, not order or number: the spans from 1200 and from 500 ms both
    // lean on the keyframe at 0, so a packet may be needed more than once.
    const std::set<std::string> sourcePackets(source.begin(), source.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* extension : {".mp4", ".mov"}) {
            SCOPED_TRACE(extension);
            ASSERT_TRUE(FootageRemux::copyable(c.spans, true, extension));
            FootageRemux remux(c.spans, true);
            remux.outputURL = dir.path() / (std::string("out") + extension);
            remux.run();
            ASSERT_EQ(remux.status(), FootageRemux::Status::completed) << remux.error().value_or("");
            const DecodedMovie movie = DecodedMovie::of(remux.outputURL);
            EXPECT_EQ(movie.frames, c.frames);
            EXPECT_TRUE(movie.hasAudio);
            // The length follows the frames, not the request: 3500 + 2000 ms gives 5 frames, hence
            // 0.5 s.
            EXPECT_NEAR(movie.durationSeconds, double(c.frames.size()) / 10.0, 0.05);
            EXPECT_EQ(movie.brand, std::string(extension) == ".mp4" ? "isom" : "qt  ");
            // Copied, not encoded again: every picture packet is one of the source's, bytes and all.
            std::string codec;
            const auto written = DecodedMovie::picturePackets(remux.outputURL, &codec);
            EXPECT_EQ(codec, "h264");
            // Without this check an empty list would pass the loop below.
            ASSERT_FALSE(written.empty());
            for (const auto& packet : written) EXPECT_TRUE(sourcePackets.contains(packet));
        }
    }
}

TEST(FootageRemux, JoinsPartsOfOneFootageAndLeavesSoundOutWhenAsked) {
    TempDir dir;
    const auto first = remuxPart(copySource());
    const auto second = remuxPart(copySourceSecondPart());
    // 3600 to 4500 ms crosses from one file to the next at 4000: frames 36 to 39, then 40 to 44,
    // whose stamps run on, so one unbroken range is expected.
    const std::vector<FootageSpan> spans{{{first, second}, 3600, 900}};
    ASSERT_TRUE(FootageRemux::copyable(spans, false, ".mp4"));
    FootageRemux remux(spans, false);
    remux.outputURL = dir.path() / "joined.mp4";
    remux.run();
    ASSERT_EQ(remux.status(), FootageRemux::Status::completed) << remux.error().value_or("");
    const DecodedMovie movie = DecodedMovie::of(remux.outputURL);
    EXPECT_EQ(movie.frames, indexRange(36, 45));
    EXPECT_FALSE(movie.hasAudio);
}

TEST(FootageRemux, RefusesPartsThatCannotShareOneTrackAndRemovesWhatItDidNotFinish) {
    TempDir dir;
    const auto part = remuxPart(copySource());
    const auto small = remuxPart(otherSize());
    // Sound is off, so the pictures alone, 320 by 180 against 160 by 90, must rule this out.
    EXPECT_FALSE(FootageRemux::copyable({{{part}, 0, 500}, {{small}, 0, 500}}, false, ".mp4"));
    // Sound in one part only cannot become one copied sound track.
    EXPECT_FALSE(FootageRemux::copyable({{{part}, 0, 500}, {{remuxPart(otherSize())}, 0, 500}}, true, ".mov"));
    // The stated length and sound are not enough; the file has to be there to be judged.
    EXPECT_FALSE(FootageRemux::copyable({{{{dir.path() / "missing.mp4", 2, true}}, 0, 500}}, true, ".mp4"));

    FootageRemux cancelled({{{part}, 0, 3000}}, true);
    cancelled.outputURL = dir.path() / "cancelled.mp4";
    cancelled.cancelExport();
    cancelled.run();
    EXPECT_EQ(cancelled.status(), FootageRemux::Status::cancelled);
    EXPECT_FALSE(std::filesystem::exists(cancelled.outputURL));

    // A span outside its footage is harmless beside another, as in the copying test, but alone it
    // leaves nothing to copy, and that is a failure.
    FootageRemux empty({{{part}, 9000, 1000}}, true);
    empty.outputURL = dir.path() / "empty.mp4";
    empty.run();
    EXPECT_EQ(empty.status(), FootageRemux::Status::failed);
    EXPECT_FALSE(std::filesystem::exists(empty.outputURL));
}
