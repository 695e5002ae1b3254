/*
 * Builds short playlists from generated media, exports them and reads the written movies back to
 * check pictures, sound, length and failures. The footage runs at 10 fps with each frame stamped
 * with its index, so a decoded movie becomes a list of source frame numbers that can be compared
 * exactly; movies drawn anew run at 30 fps and show each source frame three times. Helpers make
 * the items, which go either through the whole export, through planning alone, or, as hand-made
 * segments, through the burn-in step, whose canvas is then probed pixel by pixel. Failures are
 * checked by the kind of the error, the titles it names and the absence of an output file. Each
 * test that writes files does so in a temporary folder of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/export/AnnotationExportTimeline.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/PlaylistBurnIn.h"
#include "engines/export/PlaylistSlideMovie.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "engines/playbook/PlaybookExportItems.h"
#include "movie/FrameGrabber.h"
#include "movie/MediaProbe.h"
#include "services/AppLanguage.h"
#include "testing/DecodedMovie.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using testing::ElementsAre;
using vantorel::test::DecodedMovie;
using vantorel::test::indexRange;
using vantorel::test::TempDir;
using vantorel::test::TestMedia;

namespace {

// 20 s at 10 fps, 320x180, each frame stamped with its index; with a tone.
std::filesystem::path exportFootage() {
    // At 10 fps, -g 30 allows up to 3 s between key frames, so a window may well begin between two
    // of them, which matters to the test that copies packets. The frame numbers the tests expect
    // rest on this rate: 1 s into the file is frame 10.
    return TestMedia::make("playlist-export-320x180-10fps-20s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=20 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=20 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// A tone with no picture stream. It serves as the voice note of a clip and, in the test of footage
// without picture, as an asset that has to be refused.
std::filesystem::path exportVoice() {
    return TestMedia::make("playlist-export-voice-3s.m4a",
                           "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=3 -c:a aac");
}

// The footage above cut at 5 s into two files, to play end to end as one footage.
std::vector<ExportFootagePart> footageInParts() {
    const std::string whole = exportFootage().string();
    const char* encode = "-c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p -c:a aac";
    const auto first = TestMedia::make("playlist-export-part-a.mp4", fmt::format("-i \"{}\" -t 5 {}", whole, encode));
    // With -ss ahead of -i the seek applies to the input, and -t then counts 5 s from there. The
    // second file therefore covers 5 s to 10 s of the whole, frames 50 to 99, and continues where
    // the first stops at frame 49.
    const auto second = TestMedia::make("playlist-export-part-b.mp4", fmt::format("-ss 5 -i \"{}\" -t 5 {}", whole, encode));
    return {{first, 5.0, true}, {second, 5.0, true}};
}

std::set<std::string> picturePacketsOf(const std::vector<std::filesystem::path>& files) {
    // Pooled as a set, the packets answer only whether a given one occurs in any of the files.
    // Order and repeats are lost, so the tests check the sequence separately through the decoded
    // frame numbers.
    std::set<std::string> packets;
    for (const auto& file : files)
        for (auto& packet : DecodedMovie::picturePackets(file)) packets.insert(std::move(packet));
    return packets;
}

// Every item made here plays the same generated footage; only the window decides what is shown.
// Tests that need drawings, a voice note, a caption or parts reach into the variant with std::get
// afterwards and set them there.
VideoExportItem footageItem(std::string title, VideoExportWindow window) {
    VideoExportItem::Footage footage;
    footage.title = std::move(title);
    footage.asset = exportFootage();
    footage.window = std::move(window);
    return {footage};
}

// The footage starts at 0 on the game clock in these tests, so a clock time in ms divided by 100
// is the source frame: a clip from 1'000 to 2'000 shows frames 10 to 19.
VideoExportItem clock(std::string title, int64_t startMs, int64_t endMs) {
    return footageItem(std::move(title), {VideoExportWindow::GameClock{startMs, endMs}});
}

// Passing std::nullopt makes a slide without any picture, which planning must report as missing
// media just like a path to a file that does not exist.
VideoExportItem slide(std::string title, double seconds, std::optional<std::filesystem::path> path) {
    return {VideoExportItem::Still{std::move(title), VideoExportItem::Still::Image{std::move(path)}, seconds, {}}};
}

// Small and quick: the original quality keeps the footage's own 320 × 180.
PlaylistVideoExportChoices smallChoices() {
    PlaylistVideoExportChoices choices;
    // This quality also decides the road taken: a clip with nothing to draw on it can be copied
    // without encoding. Tests that need every picture decoded and drawn switch to
    // VideoQuality::low.
    choices.quality = VideoQuality::original;
    choices.soundUnderVoice = ClipSoundUnderVoice::lower;
    return choices;
}

std::shared_ptr<Annotation> arrow(const std::string& id, int64_t startMs, int64_t holdMs) {
    // The points lie in the 1920 × 1080 drawing space, not in footage pixels. The middle of the
    // arrow is (500, 300), the point that the caption bar test looks at for red.
    auto drawing = std::make_shared<ArrowAnnotation>(AnnotationCommon{id, "Arrow", "angle_0", Qt::red, 4, 1, startMs, 0},
                                                     QPointF(100, 100), QPointF(900, 500), EndCapStyle::rounded);
    // The hold is set after construction because the constructor does not take it. A value of 0
    // means that the picture does not stop for this drawing.
    drawing->holdMs = holdMs;
    return drawing;
}

// Collects the progress reports of an export. The callback keeps a pointer to this object, so it
// must outlive the export it is handed to; the lock lets the reports arrive from a thread other
// than the one that reads them.
struct Reports {
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> seen;
    PlaylistVideoExportProgress callback() {
        return [this](const std::string& text, double fraction) {
            std::lock_guard lock(mutex);
            seen.emplace_back(text, fraction);
        };
    }
    bool saw(const std::string& text, double fraction) {
        std::lock_guard lock(mutex);
        // The text must match exactly, while the fraction may differ by rounding. One matching
        // report at any point of the export is enough, so this says nothing about the order of the
        // reports.
        return std::ranges::any_of(seen, [&](const auto& r) { return r.first == text && std::abs(r.second - fraction) < 1e-9; });
    }
};

} // namespace

TEST(PlaylistVideoExportError, TellsWhatFailedInTheRightLanguage) {
    EXPECT_EQ(PlaylistVideoExportError({"Intro", "Press"}).message(),
              "No video/media could be found for: Intro, Press. If clips are still being prepared (embedding in "
              "progress), try again in a moment.");
    // An empty title is not skipped: it leaves its place before the comma. This text and the next
    // one come out the same when asked for in French, whereas itemsFailed below has a French
    // wording.
    EXPECT_EQ(PlaylistVideoExportError({"", "Press"}).message("fr"),
              "No video/media could be found for: , Press. If clips are still being prepared (embedding in progress), "
              "try again in a moment.");
    EXPECT_EQ(PlaylistVideoExportError::compositionFailed("x").message("fr"), "Couldn't assemble the video: x");
    EXPECT_EQ(PlaylistVideoExportError::itemsFailed({"Intro"}).message("en"), "Some items failed to export: Intro");
    EXPECT_EQ(PlaylistVideoExportError::itemsFailed({"A", "B"}).message("fr"),
              "Certains éléments n’ont pas pu être exportés : A, B");
    EXPECT_EQ(PlaylistVideoExportError::noExportableItems().message("en"),
              "Nothing to export — the playlist has no clips, slides, or videos.");
    EXPECT_EQ(PlaylistVideoExportError::exportFailed("export was cancelled").message("en"),
              "Export failed: export was cancelled");
}

TEST(PlaylistVideoExporter, NamesItemFilesByNumberAndCleanedTitle) {
    struct Case {
        int number;
        const char* title;
        bool mov;
        const char* name;
    };
    const Case cases[] = {
        {1, "Pick and roll", false, "001_Pick and roll.mp4"}, {2, "Q1: Fast/Break", false, "002_Q1_ Fast-Break.mp4"},
        {3, "", false, "003_.mp4"},                          {1, "???", false, "001____.mp4"},
        {1, "Play 1.", false, "001_Play 1..mp4"},            {1, "Q1 / Q2", true, "001_Q1 - Q2.mov"},
        {1000, "x", false, "1000_x.mp4"},                    {4, "Press\nLate\thelp\x7f", false, "004_Press_Late_help_.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaylistVideoExporter::itemFileName(c.number, c.title, c.mov), c.name);
    // The low quality is 480 lines high: 480 × 640 / 360 is 853.3, and the width expected is the
    // even number above it.
    EXPECT_EQ(PlaylistVideoExporter::renderSize(VideoQuality::low, Size{640, 360}).width, 854);
    // Without a known footage size there is nothing to keep, and the original quality falls back
    // to 1080 lines.
    EXPECT_EQ(PlaylistVideoExporter::renderSize(VideoQuality::original, std::nullopt).height, 1080);
    // The transform is a quarter turn: x' = 1080 − y and y' = x. A 1920 × 1080 picture therefore
    // stands upright as 1080 × 1920, and the height to write is the former width.
    EXPECT_EQ(PlaylistVideoExporter::exportRenderSize({1920, 1080}, {0, 1, -1, 0, 1080, 0}).height, 1920);
}

TEST(PlaylistStepTarget, StopsAtTheEndsAndWithoutADirection) {
    using D = PlaylistStepTarget::Direction;
    // The arguments are the current index, the direction and the number of items. When there is
    // nowhere to go, the answer carries index 0 with its flag set.
    EXPECT_EQ(PlaylistStepTarget::next(2, D::forward, 3), (PlaylistStepTarget::Answer{0, true}));
    EXPECT_EQ(PlaylistStepTarget::next(0, D::forward, 0), (PlaylistStepTarget::Answer{0, true}));
    EXPECT_EQ(PlaylistStepTarget::next(0, D::forward, 3), (PlaylistStepTarget::Answer{1, false}));
    EXPECT_EQ(PlaylistStepTarget::next(0, D::backward, 3), (PlaylistStepTarget::Answer{0, true}));
    // A real step back to the first item also answers index 0, so a caller must look at the flag,
    // not at the index, to know whether the step was refused.
    EXPECT_EQ(PlaylistStepTarget::next(1, D::backward, 3), (PlaylistStepTarget::Answer{0, false}));
    EXPECT_EQ(PlaylistStepTarget::next(1, D::none, 3), (PlaylistStepTarget::Answer{0, true}));
}

TEST(AnnotationExportTimeline, CutsHoldsAndAnswersTheMomentOfAnOutputTime) {
    // In output time the pieces cover 0 to 1000, 1000 to 3000 and 3000 to 5000 ms. The clock
    // stands still at 1000 during the hold, so clock time and output time differ by 2000 ms after
    // it.
    const AnnotationExportTimeline timeline({AnnotationExportTimeline::Play{0, 1000},
                                             AnnotationExportTimeline::Hold{1000, 2000, {"A"}},
                                             AnnotationExportTimeline::Play{1000, 3000}});
    // Fractions of a millisecond are cut off, not rounded: 999.6 still belongs to clock time 999
    // and to the piece before the hold.
    EXPECT_EQ(timeline.moment(999.6).clockMs, 999);
    // A boundary belongs to the piece that begins there. Output time 1000 is already the start of
    // the hold, and 3000 below is already play again, with "A" listed as retired.
    EXPECT_EQ(timeline.moment(1000).stop->elapsedMs, 0);
    EXPECT_EQ(timeline.moment(2000).stop->progress, 0.5);
    const auto after = timeline.moment(3000);
    EXPECT_EQ(after.clockMs, 1000);
    EXPECT_THAT(after.retired, ElementsAre("A"));
    // A time past the end stays on the last clock time, 3000, instead of running on. A timeline
    // without pieces answers 0.
    EXPECT_EQ(timeline.moment(10000).clockMs, 3000);
    EXPECT_EQ(AnnotationExportTimeline().moment(5).clockMs, 0);

    using Play = AnnotationExportTimeline::Play;
    using Hold = AnnotationExportTimeline::Hold;
    // Holds 500 ms apart merge into one at the earlier time, and it lasts as long as the longest
    // of them, 3000 ms, not the 5000 ms of their sum. The play after it resumes at 10000, so the
    // footage between the two drawings is not lost.
    EXPECT_EQ(AnnotationExportTimeline({arrow("a", 10000, 2000), arrow("b", 10500, 3000)}, 9000, 14000, false).pieces,
              (std::vector<AnnotationExportTimeline::Piece>{Play{9000, 10000}, Hold{10000, 3000, {"a", "b"}},
                                                            Play{10000, 14000}}));
    // At 800 ms apart the two holds stay separate, each at its own time with its own length.
    // Together with the case above this puts the limit for merging somewhere from 500 ms up to
    // less than 800 ms.
    EXPECT_EQ(AnnotationExportTimeline({arrow("a", 10000, 2000), arrow("b", 10800, 3000)}, 9000, 14000, false).pieces,
              (std::vector<AnnotationExportTimeline::Piece>{Play{9000, 10000}, Hold{10000, 2000, {"a"}},
                                                            Play{10000, 10800}, Hold{10800, 3000, {"b"}},
                                                            Play{10800, 14000}}));
    EXPECT_EQ(AnnotationExportTimeline({arrow("a", 0, 0)}, 0, 500, false).pieces,
              (std::vector<AnnotationExportTimeline::Piece>{Play{0, 500}}));
}

TEST(PlaylistVideoExporter, PlansWindowsBlackStretchesAndSlidesNamingEveryMissingItem) {
    TempDir dir;
    std::vector<std::string> voices;
    const auto picture = dir / "slide.png";
    QImage(64, 36, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
    const std::vector<VideoExportItem> items{
        footageItem("file", {VideoExportWindow::ClipFile{10'000, 12'000, 15'000}}),
        clock("beyond", 600'000, 610'000),
        slide("short", 0.2, picture),
        slide("long", 3, picture),
    };
    const auto segments =
        PlaylistVideoExporter::planSegments(items, smallChoices(), {320, 180}, dir.path(), voices, {});
    ASSERT_EQ(segments.size(), 4u);
    // The first number of the ClipFile window is the clock time at which the file begins. The
    // source start is 12'000 − 10'000 = 2'000 ms, and the length is 15'000 − 12'000 = 3'000 ms.
    EXPECT_EQ(segments[0].sourceRange, (MediaTimeRange{{2'000, 1000}, {3'000, 1000}}));
    EXPECT_TRUE(segments[0].carriesSound);
    // The window lies past the end of the 20 s footage. It is planned as a black movie of the full
    // 10 s, so the clip keeps its place and length in the playlist, and it is marked as carrying
    // no sound.
    EXPECT_EQ(segments[1].asset.filename(), "no-footage-1.mov");
    EXPECT_NEAR(segments[1].sourceRange.duration.seconds(), 10, 1e-9);
    EXPECT_FALSE(segments[1].carriesSound);
    // A slide of 0.2 s is lengthened to half a second: 15 frames at 30 fps instead of 6. The 3 s
    // slide keeps its own length, 90 frames.
    EXPECT_EQ(DecodedMovie::of(segments[2].asset).frames.size(), 15u);
    EXPECT_EQ(DecodedMovie::of(segments[3].asset).frames.size(), 90u);
    EXPECT_EQ(DecodedMovie::of(segments[3].asset).brand, "qt  ");

    try {
        // The item with footage between the two faulty slides checks that planning goes on after
        // the first missing one and names them all, in list order, without naming the good one.
        PlaylistVideoExporter::planSegments({slide("no picture", 1, std::nullopt), items[0], slide("gone", 1, dir / "x.png")},
                                            smallChoices(), {320, 180}, dir.path(), voices, {});
        FAIL() << "two items have no media";
    } catch (const PlaylistVideoExportError& error) {
        EXPECT_EQ(error.kind(), PlaylistVideoExportError::Kind::missingMedia);
        EXPECT_THAT(error.titles(), ElementsAre("no picture", "gone"));
    }
}

TEST(PlaylistVideoExporter, AnExportWithNothingToShowFailsWithItsReasonAndWritesNothing) {
    TempDir dir;
    const auto picture = dir / "slide.png";
    QImage(64, 36, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
    std::vector<VideoExportItem> emptyClips;
    // Start and end are equal, so each of the 200 clips has no length at all.
    for (int i = 0; i < 200; ++i) emptyClips.push_back(clock("empty " + std::to_string(i), 1'000, 1'000));
    using Kind = PlaylistVideoExportError::Kind;
    const struct {
        const char* name;
        std::vector<VideoExportItem> items;
        Kind kind;
        std::vector<std::string> titles;
    } cases[] = {
        {"a slide of 1e300 seconds", {slide("endless", 1e300, picture), clock("fine", 0, 500)}, Kind::itemsFailed, {"endless"}},
        {"a window ending before the 64-bit start", {clock("backwards", 0, INT64_MIN)}, Kind::nothingToShow, {}},
        {"an empty window past the footage", {clock("past", 600'000, 600'000)}, Kind::nothingToShow, {}},
        {"clips of no length", emptyClips, Kind::nothingToShow, {}},
    };
    for (const auto& c : cases) {
        const auto destination = dir / "out.mov";
        try {
            PlaylistVideoExporter::exportItems(c.items, smallChoices(), destination, {});
            ADD_FAILURE() << c.name << ": reported as exported";
        } catch (const PlaylistVideoExportError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.titles(), c.titles) << c.name;
        }
        // Whatever the reason for the failure, no file may appear at the destination. The same
        // path is used for every case, so a file left by one would show up in the next as well.
        EXPECT_FALSE(std::filesystem::exists(destination)) << c.name;
    }
    EXPECT_EQ(PlaylistVideoExportError::nothingToShow().message("en"),
              "Nothing to export \u2014 every clip of the playlist is empty.");

    // No items plan to no segments, without a report; the empty ones drop out of a plan that has
    // something to show.
    std::vector<std::string> voices;
    int reports = 0;
    // An empty list is no error at this level: planSegments answers an empty plan. Refusing a
    // playlist without items is left to exportItems, as the test of the empty list shows.
    EXPECT_TRUE(PlaylistVideoExporter::planSegments({}, smallChoices(), {320, 180}, dir.path(), voices,
                                                    [&](const std::string&, double) { ++reports; })
                    .empty());
    EXPECT_EQ(reports, 0);
    const auto segments = PlaylistVideoExporter::planSegments(
        {clock("empty", 1'000, 1'000), clock("shown", 0, 500)}, smallChoices(), {320, 180}, dir.path(), voices, {});
    // The clip without length is dropped quietly once another has something to show. Segment
    // indexes therefore need not match item indexes.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].title, "shown");
}

TEST(PlaylistVideoExporter, AnnouncesTheLengthOfTheMovieItWritesWithHoldsVoiceNotesAndSlides) {
    TempDir dir;
    const auto picture = dir / "slide.png";
    QImage(64, 36, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
    auto held = clock("held", 2'000, 4'000);
    // The drawings are 500 ms apart, so their holds merge into one of max(1'500, 700) = 1'500 ms.
    // Adding both would announce 700 ms too much.
    std::get<VideoExportItem::Footage>(held.kind).drawings = {arrow("A", 2'500, 1'500), arrow("B", 3'000, 700)};
    auto talk = clock("talk", 6'000, 7'000);
    auto& footage = std::get<VideoExportItem::Footage>(talk.kind);
    footage.entryStartMs = 6'000;
    // A hold is given as its place in the voice note and its length, here 2 s at 500 ms, and the
    // last value is the clock time where the voice starts. The 3 s of voice end together with the
    // clip: 1 s played plus 2 s held.
    footage.voiceNote = VoiceNote{exportVoice().string(), {{500, 2'000}}, 6'000};
    const std::vector<VideoExportItem> items{held, slide("card", 1.5, picture), talk,
                                             footageItem("file", {VideoExportWindow::ClipFile{10'000, 12'000, 13'000}})};
    const auto announced = PlaylistVideoExporter::movieLengthMs(items, smallChoices());
    ASSERT_TRUE(announced);
    // 2 s and 1.5 s held, a 1.5 s card, 1 s with 2 s held under the voice, 1 s.
    EXPECT_EQ(*announced, 2'000 + 1'500 + 1'500 + 1'000 + 2'000 + 1'000);
    const auto destination = dir / "length.mov";
    PlaylistVideoExporter::exportItems(items, smallChoices(), destination, {});
    const double written = DecodedMovie::of(destination).frames.size() * 1000.0 / 30;
    // The sum is 9'000 ms, or 270 frames at 30 fps. The written movie may differ from it by one
    // output frame, since lengths are rounded to whole frames.
    EXPECT_NEAR(written, static_cast<double>(*announced), 1000.0 / 30 + 1e-6);

    // An item without media leaves nothing to announce.
    EXPECT_FALSE(PlaylistVideoExporter::movieLengthMs({held, slide("gone", 1, dir / "x.png")}, smallChoices()));
}

TEST(PlaylistVideoExporter, RefusesAnEmptyListBeforeDoingAnything) {
    Reports reports;
    try {
        // The destination lies in a folder that does not exist. That the error still names the
        // empty list shows that the items are looked at before the destination.
        PlaylistVideoExporter::exportItems({}, smallChoices(), "/nonexistent/x.mp4", reports.callback());
        FAIL();
    } catch (const PlaylistVideoExportError& error) {
        EXPECT_EQ(error.kind(), PlaylistVideoExportError::Kind::noExportableItems);
    }
    EXPECT_TRUE(reports.seen.empty());
}

TEST(PlaylistVideoExporter, AVoiceNoteAloneTakesTheBurnInRoadAndHoldsFreezeOneFrameOverSilence) {
    TempDir dir;
    auto item = clock("talk", 1'000, 2'000);
    auto& footage = std::get<VideoExportItem::Footage>(item.kind);
    footage.entryStartMs = 1'000;
    // The voice starts with the clip at 1'000 ms, so the hold at 500 ms stops the picture at 1'500
    // ms, which is source frame 15.
    footage.voiceNote = VoiceNote{exportVoice().string(), {{500, 2'000}}, 1'000};
    Reports reports;
    const auto destination = dir / "talk.mov";
    const auto missing = PlaylistVideoExporter::exportItems({item}, smallChoices(), destination, reports.callback());
    EXPECT_TRUE(missing.empty());
    // The clip has no drawing, yet this report appears: a voice note is enough to leave the
    // copying road, since a held picture cannot be made out of copied packets alone.
    EXPECT_TRUE(reports.saw("Preparing drawings...", 0.2));
    const DecodedMovie movie = DecodedMovie::of(destination);
    // 0.5 s played, 2 s on frame 15 while the voice speaks on, 0.5 s played.
    ASSERT_EQ(movie.frames.size(), 90u);
    EXPECT_EQ(movie.frames[0], 10);
    // The 2 s hold gives 60 output frames, and the frame's own tenth of a second gives 3 more.
    // Fewer would mean that the hold swallowed part of the footage.
    EXPECT_EQ(std::count(movie.frames.begin(), movie.frames.end(), 15), 60 + 3);
    EXPECT_TRUE(movie.hasAudio);

    auto unreadable = item;
    // A voice file that cannot be read does not stop the export. The movie is still written, and
    // the title of the item comes back in the returned list so that the caller can tell the user.
    std::get<VideoExportItem::Footage>(unreadable.kind).voiceNote->path = (dir / "gone.m4a").string();
    EXPECT_THAT(PlaylistVideoExporter::exportItems({unreadable}, smallChoices(), dir / "plain.mov", {}),
                ElementsAre("talk"));
}

TEST(PlaylistVideoExporter, WritesOneFilePerItemAndACancelledExportKeepsTheOldFile) {
    TempDir dir;
    auto choices = smallChoices();
    choices.mergeIntoSingle = false;
    Reports reports;
    // With mergeIntoSingle off, the destination is only a pattern: its name without the extension
    // becomes a folder, "Game", and its extension is passed on to each file in it.
    PlaylistVideoExporter::exportItems({clock("Q1: Fast/Break", 0, 500), clock("???", 1'000, 1'500)}, choices,
                                       dir / "Game.mov", reports.callback());
    EXPECT_TRUE(std::filesystem::exists(dir / "Game" / "001_Q1_ Fast-Break.mov"));
    // The second clip starts at 1'000 ms, so frame 10 at the front proves that each file holds its
    // own item and not the start of the playlist.
    EXPECT_EQ(DecodedMovie::of(dir / "Game" / "002____.mov").frames.front(), 10);
    EXPECT_TRUE(reports.saw("Complete", 1.0));

    const auto kept = dir / "kept.mov";
    std::ofstream(kept) << "the user's movie";
    TaskCancellation cancellation;
    // Cancelled before the export begins, so the result does not depend on how fast the machine
    // is.
    cancellation.cancel();
    EXPECT_ANY_THROW(PlaylistVideoExporter::exportItems({clock("a", 0, 3'000)}, smallChoices(), kept, {}, &cancellation));
    std::ifstream reread(kept);
    std::string text;
    std::getline(reread, text);
    EXPECT_EQ(text, "the user's movie");
    // Neither the user's file nor the folder may show a trace of the cancelled export: the old
    // content stays, and no unfinished file remains beside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.mov.partial"));
    EXPECT_THROW(PlaylistVideoExporter::exportItems({clock("a", 0, 500), clock("b", 0, 500)}, choices, dir / "Stop.mov",
                                                    {}, &cancellation),
                 ExportError);
    EXPECT_FALSE(std::filesystem::exists(dir / "Stop" / "002_b.mov")) << "no item after the cancel";
}

namespace {

// How red the picture is around a point of the frame on screen at `seconds`: red minus green,
// at the most red pixel of a 5 × 5 square.
int rednessAt(const std::filesystem::path& file, double seconds, int x, int y) {
    // The point must lie at least two pixels inside the picture, since the square around it is
    // read without a bounds check. A file or frame that cannot be read gives −1, which fails any
    // test that asks for clear red.
    auto grabber = FrameGrabber::open(file);
    if (!grabber) return -1;
    const auto frame = (*grabber)->frameAt(seconds);
    if (!frame) return -1;
    int most = -255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const uint8_t* pixel = frame->row(y + dy) + (x + dx) * 4;
            most = std::max(most, int(pixel[0]) - int(pixel[1]));
        }
    return most;
}

} // namespace

TEST(PlaylistVideoExporter, AMovieWrittenSideBySidePlaysThroughItsJoinsWithSoundAndDrawings) {
    TempDir dir;
    // Three clips of 4 s, each with a thick arrow along the bottom for the whole clip; the second's
    // arrow holds 1 s where it appears, 2 s in: 13 s, long enough for the movie to be cut in runs
    // on a machine of two cores or more.
    std::vector<VideoExportItem> items;
    for (int i = 0; i < 3; ++i) {
        auto item = clock(fmt::format("clip {}", i), i * 5'000, i * 5'000 + 4'000);
        // The second arrow appears at 5'000 + 2'000 = 7'000 ms on the game clock, source frame 70.
        // The other two stand from the first millisecond of their clips and hold nothing.
        const int64_t start = i * 5'000 + (i == 1 ? 2'000 : 0);
        auto drawing = std::make_shared<ArrowAnnotation>(
            AnnotationCommon{fmt::format("arrow {}", i), "Arrow", "angle_0", Qt::red, 30, 1, start, i * 5'000 + 4'000},
            QPointF(100, 900), QPointF(1800, 900), EndCapStyle::rounded);
        drawing->holdMs = i == 1 ? 1'000 : 0;
        std::get<VideoExportItem::Footage>(item.kind).drawings = {drawing};
        items.push_back(item);
    }
    const auto destination = dir / "playlist.mp4";
    Reports reports;
    PlaylistVideoExporter::exportItems(items, smallChoices(), destination, reports.callback());
    EXPECT_TRUE(reports.saw("Preparing drawings...", 0.2));

    // The footage runs at 10 fps: each frame shows three times, the held one thirty more.
    std::vector<int> expected;
    // The end is exclusive, so played(0, 40) covers the 4 s of the first clip. Each source frame
    // lasts 30 / 10 = 3 output frames.
    const auto played = [&](int from, int to) {
        for (int frame = from; frame < to; ++frame) expected.insert(expected.end(), 3, frame);
    };
    played(0, 40);
    played(50, 70);
    // The hold comes before frame 70 is played, and the next call adds its usual three. In all
    // there are 120 + 60 + 30 + 60 + 120 = 390 frames, which is 13 s at 30 fps.
    expected.insert(expected.end(), 30, 70);
    played(70, 90);
    played(100, 140);
    const DecodedMovie movie = DecodedMovie::of(destination);
    // Comparing the whole list catches a frame lost, doubled or swapped at any join, which a check
    // of the length alone could miss.
    EXPECT_EQ(movie.frames, expected);
    EXPECT_NEAR(movie.durationSeconds, 13.0, 0.05);
    ASSERT_TRUE(movie.hasAudio);
    EXPECT_NEAR(double(movie.audioSamples) / movie.audioRate, 13.0, 0.05) << "the sound plays through every join";
    // The arrow on every side of each place the movie may be cut.
    for (const double seconds : {3.9, 6.05, 6.5, 7.0, 7.1, 8.1, 9.9, 10.1}) {
        SCOPED_TRACE(seconds);
        // The arrow runs along y = 900 from x = 100 to 1800 in drawing space. The picture is six
        // times smaller, so (160, 150) is (960, 900) there, well inside the line. No time between
        // 4 s and 6 s is probed, because the second arrow is not there yet.
        EXPECT_GT(rednessAt(destination, seconds, 160, 150), 100);
    }
    // Whatever the export wrote on the way must be gone, wherever it cut the movie; the folder
    // started empty, so the listing must hold the finished file alone.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"playlist.mp4"}) << "nothing of the runs is left";
}

TEST(PlaylistVideoExporter, ADrawingOnAClipsFirstMillisecondHoldsThere) {
    // Clips of game time from 1001 ms and 5001 ms, no voice note, each with an arrow made on its
    // first millisecond and held 2 s. A start of 1001 ms is no whole tick of the movie's
    // timescale: the hold must not slip past it.
    TempDir dir;
    std::vector<VideoExportItem> items;
    for (const int64_t start : {1'001, 5'001}) {
        auto item = clock(fmt::format("from {}", start), start, start + 1'000);
        std::get<VideoExportItem::Footage>(item.kind).drawings = {arrow(fmt::format("arrow {}", start), start, 2'000)};
        items.push_back(item);
    }
    const auto destination = dir / "held.mp4";
    PlaylistVideoExporter::exportItems(items, smallChoices(), destination, {});

    // Frame by frame, as runs of one source frame: each clip stands 2 s (60 frames at 30 fps) on
    // its first frame, then plays its frames in order, a third of a second each.
    const DecodedMovie movie = DecodedMovie::of(destination);
    std::vector<std::pair<int, int>> runs; // source frame, output frames
    for (const int frame : movie.frames)
        if (runs.empty() || runs.back().first != frame) runs.emplace_back(frame, 1);
        else ++runs.back().second;
    const std::string shown = fmt::format("{}", fmt::join(movie.frames, " "));
    std::vector<int> order;
    // Reducing each run to its source frame checks the order apart from the lengths, so that a
    // failure tells whether a frame is out of place or only stands for the wrong time.
    for (const auto& run : runs) order.push_back(run.first);
    // The end of a clip of game time may add its next frame for a thirtieth of a second.
    std::erase(order, 20);
    // The first clip ends at 2'001 ms, one millisecond into frame 20, which is why that frame was
    // taken out of the list before this comparison.
    EXPECT_EQ(order, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59})) << shown;
    for (const int first : {10, 50}) {
        const auto held = std::ranges::find(runs, first, &std::pair<int, int>::first);
        ASSERT_NE(held, runs.end()) << shown;
        // Two seconds are 60 output frames. Up to 3 more are allowed, because the first frame may
        // also play for its own tenth of a second once the hold is over. A hold that slipped past
        // the start would leave this run far shorter.
        EXPECT_GE(held->second, 60) << "frame " << first << " holds 2 s: " << shown;
        EXPECT_LE(held->second, 63) << shown;
        // The loop stops before the clip's last frame, 19 or 59, whose length may vary with where
        // the window ends. Each frame in between must last exactly a tenth of a second, 3 output
        // frames.
        for (auto played = held + 1; played != runs.end() && played->first < first + 9; ++played)
            EXPECT_EQ(played->second, 3) << "frame " << played->first << ": " << shown;
    }
    // Two clips of 1 s, each held for 2 s, make 6 s.
    EXPECT_NEAR(movie.durationSeconds, 6.0, 0.05);
}

TEST(PlaylistBurnIn, DrawsStaticDrawingsOnceAndTheCaptionBarOverThem) {
    EXPECT_NEAR(captionBarHeight("Press\nLate help", 1080), 94.2, 1e-9);
    EXPECT_NEAR(captionBarHeight("a\nb", 720), 70.8, 1e-9);
    // From 1080 to 720 lines the bar shrinks by 23.4, or 0.065 for each line of the picture. Going
    // on like that would give 47.4 at 360 lines; the 60.4 expected shows that the bar stops
    // shrinking in step on small pictures.
    EXPECT_NEAR(captionBarHeight("a\nb", 360), 60.4, 1e-9);

    // The segment is filled in by hand instead of being planned, so that only the burn-in step is
    // under test. Its natural size is that of the footage, while the overlays below are painted at
    // 1920 × 1080.
    PlaylistVideoExporter::Segment segment;
    segment.asset = exportFootage();
    segment.sourceRange = {{1'000, 1000}, {1'000, 1000}};
    segment.naturalSize = {320, 180};
    segment.overlayText = "Press\nLate help";
    segment.drawings = SegmentDrawings{{arrow("a", 0, 0)}, 0, false};
    auto composed = PlaylistBurnIn::compose({segment}, ClipSoundUnderVoice::lower);
    PlaylistBurnIn::Overlays overlays(composed.placed, OverlayConfig{{"notes"}, OverlayConfig::OverlayPosition::bottom, false},
                                      {1920, 1080}, {1920, 1080});
    ASSERT_TRUE(overlays.paints(0));
    RgbaImage canvas;
    for (int n = 0; n < 30; ++n) {
        // Each turn needs a fresh canvas, because rendering blends onto what is already there. On
        // a reused one the bar would darken again and again: 255 becomes 77 after one pass, but 23
        // after two.
        canvas = RgbaImage::black(1920, 1080);
        std::ranges::fill(canvas.pixels, uint8_t(255)); // white, to see the bar darken it
        ComposedFrame frame{canvas, 0, 0, n / 30.0, n / 30.0, 0, 0, 1920, 1080};
        overlays.render(frame);
    }
    // The count covers all 30 frames, so the painted arrow must have been kept and reused.
    // Painting it anew for each frame would give the same picture and fail only here.
    EXPECT_EQ(overlays.drawingsRenders(), 1) << "the unmoving arrow is painted once";
    const QImage painted = wrappedImage(canvas);
    EXPECT_LT(qGreen(painted.pixel(500, 300)), 128) << "the red arrow";
    // Black at 0.7 leaves 0.3 of the white: 255 × 0.3 = 76.5. The point lies close to the right
    // edge, away from the caption's letters.
    EXPECT_NEAR(qGreen(painted.pixel(1900, 1070)), 77, 3) << "white under black at 0.7";
    EXPECT_EQ(qGreen(painted.pixel(1900, 980)), 255) << "above the 94.2-high bar";
}

TEST(PlaylistBurnIn, AMagnifierEnlargesTheExportedPictureUnderIt) {
    PlaylistVideoExporter::Segment segment;
    segment.asset = exportFootage();
    segment.sourceRange = {{0, 1000}, {1'000, 1000}};
    segment.naturalSize = {320, 180};
    segment.drawings = SegmentDrawings{
        {std::make_shared<MagnifierAnnotation>(AnnotationCommon{"m", "Magnifier", "angle_0", Qt::white, 3, 1, 0, 0},
                                               QPointF(1000, 540), 200, 4)},
        0, false};
    auto composed = PlaylistBurnIn::compose({segment}, ClipSoundUnderVoice::lower);
    PlaylistBurnIn::Overlays overlays(composed.placed, std::nullopt, {1920, 1080}, {1920, 1080});
    // White left of x = 960, black right of it.
    RgbaImage canvas = RgbaImage::black(1920, 1080);
    // A pixel takes four bytes, so 4 × 960 bytes whiten the left half of the row. The edge lies 40
    // pixels left of the magnifier's centre.
    for (int y = 0; y < 1080; ++y) std::fill(canvas.row(y), canvas.row(y) + 4 * 960, uint8_t(255));
    ComposedFrame frame{canvas, 0, 0, 0.1, 0.1, 0, 0, 1920, 1080};
    overlays.render(frame);
    const QImage painted = wrappedImage(canvas);
    // Enlarged four times about x = 1000, the edge at 960 shows at 840.
    EXPECT_LT(qGreen(painted.pixel(900, 540)), 60) << "the black beyond the edge, over the white";
    // The point 820 is 180 left of the centre and shows what lies 180 / 4 = 45 left of it, at 955,
    // still white. The point 900 above shows 975, already black, though the canvas itself was
    // white there.
    EXPECT_GT(qGreen(painted.pixel(820, 540)), 150) << "the white before it";
}

// A move from (400, 900) whose player is the square loop at the route's start, cut from the frame
// at `frameMs`, held there for a second.
std::shared_ptr<Annotation> playerMove(const std::string& id, int64_t startMs, int64_t frameMs) {
    PlayerCutoutSource source;
    source.frameMs = frameMs;
    // The seed lies in the middle of the loop, which spans 300 to 500 across and 500 to 900 down.
    // The feet stand on its lower edge, exactly where the route begins.
    source.seedX = 400, source.seedY = 700;
    source.feetX = 400, source.feetY = 900;
    source.outlinePoints = std::vector<std::vector<double>>{{300, 500}, {500, 500}, {500, 900}, {300, 900}};
    source.keptToBody = false;
    auto move = std::make_shared<PlayerMoveAnnotation>(AnnotationCommon{id, "Move", "angle_0", Qt::yellow, 4, 1, startMs, 0},
                                                       std::vector<QPointF>{{400, 900}, {1400, 900}}, 1'000, source);
    move->holdMs = 1'000;
    return move;
}

int paintedPixels(const RgbaImage& canvas) {
    int painted = 0;
    // Nearly black pixels are not counted, so faint traces at soft edges do not weigh in. The
    // condition i + 3 < size also holds off the loop on an empty canvas, where subtracting from
    // the unsigned size would wrap round.
    for (size_t i = 0; i + 3 < canvas.pixels.size(); i += 4)
        painted += canvas.pixels[i] + canvas.pixels[i + 1] + canvas.pixels[i + 2] > 60;
    return painted;
}

TEST(PlaylistBurnIn, AMoveCarriesThePlayerCutFromItsFrameOnlyWhileTheExportHoldsThatFrame) {
    PlaylistVideoExporter::Segment segment;
    segment.asset = exportFootage();
    segment.sourceRange = {{0, 1000}, {3'000, 1000}};
    segment.naturalSize = {320, 180};
    // Starting 1 ms after its frame's first millisecond it starts on it; 41 ms after, a frame later.
    segment.drawings = SegmentDrawings{{playerMove("on", 1'000, 1'000), playerMove("later", 1'040, 1'000)}, 0, false};
    auto composed = PlaylistBurnIn::compose({segment}, ClipSoundUnderVoice::lower);
    PlaylistBurnIn::Overlays overlays(composed.placed, std::nullopt, {1920, 1080}, {1920, 1080});
    const auto& cut = overlays.cutouts(0);
    // Cut-outs are kept per segment and by the drawing's id. The move that starts at 1'040 ms gets
    // none: at 30 fps it begins at output frame 31, and the picture held there is no longer the
    // one its player was taken from.
    ASSERT_EQ(cut.size(), 1u);
    ASSERT_TRUE(cut.contains("on"));
    EXPECT_FALSE(cut.at("on").image.isNull());
    // The loop is centred on x = 400. The tolerance of 40 drawing units is less than 7 pixels of
    // the 320-wide footage, so a rectangle left in footage pixels, with its centre near 67, would
    // fail.
    EXPECT_NEAR(cut.at("on").rect.center().x(), 400, 40) << "cut where the loop lies, in drawing space";

    // Output 1.2 s lies in the first move's hold on its frame; the same move without a player to
    // carry shows only its route there.
    const auto paintedInHold = [](PlaylistBurnIn::Overlays& drawn) {
        RgbaImage canvas = RgbaImage::black(1920, 1080);
        ComposedFrame frame{canvas, 0, 0, 1.2, 1.2, 0, 0, 1920, 1080};
        drawn.render(frame);
        return paintedPixels(canvas);
    };
    auto bare = std::static_pointer_cast<PlayerMoveAnnotation>(playerMove("on", 1'000, 1'000));
    // Removing the cut-out leaves the id, the route and the hold as they were. The helper returns
    // the base type, hence the cast above.
    bare->cutout.reset();
    segment.drawings = SegmentDrawings{{bare}, 0, false};
    auto bareComposed = PlaylistBurnIn::compose({segment}, ClipSoundUnderVoice::lower);
    PlaylistBurnIn::Overlays bareOverlays(bareComposed.placed, std::nullopt, {1920, 1080}, {1920, 1080});
    const int withPlayer = paintedInHold(overlays), withoutPlayer = paintedInHold(bareOverlays);
    // The loop covers 200 × 400 = 80'000 pixels of the canvas, so the margin asks for a small part
    // of it only and does not depend on how bright the cut-out piece of footage is.
    EXPECT_GT(withPlayer, withoutPlayer + 2'000) << "the cut-out player drawn over black while the frame is held";
}

TEST(PlaylistBurnIn, ABlockedMainThreadDoesNotStallTheExport) {
    TempDir dir;
    auto item = clock("drawn", 0, 1'000);
    std::get<VideoExportItem::Footage>(item.kind).drawings = {arrow("a", 0, 500)};
    std::atomic<bool> done = false;
    // If the export had to run anything on the main thread, it would wait for a thread that is
    // itself waiting in join(), and the test would hang instead of failing.
    std::thread worker([&] {
        PlaylistVideoExporter::exportItems({item}, smallChoices(), dir / "drawn.mov", {});
        done = true;
    });
    // The main thread waits without processing events while the export runs.
    worker.join();
    EXPECT_TRUE(done);
    // The clip plays for 1 s, 30 frames, and the arrow holds its first picture for 500 ms, 15
    // more.
    EXPECT_EQ(DecodedMovie::of(dir / "drawn.mov").frames.size(), 30u + 15u);
}

TEST(PlaylistVideoExporter, TheOriginalWithoutACaptionCopiesTheFootageAndPartsPlayAcrossTheirJoin) {
    TempDir dir;
    auto choices = smallChoices();
    choices.mergeIntoSingle = false;
    // The caption settings apply to both clips, but only the second has a text. The first must
    // still be copied: what counts is whether there is something to draw, not whether captions are
    // switched on.
    choices.overlayConfig = OverlayConfig{{"notes"}, OverlayConfig::OverlayPosition::bottom, false};
    auto captioned = clock("Captioned", 2'000, 3'000);
    std::get<VideoExportItem::Footage>(captioned.kind).overlayText = "Box out";
    PlaylistVideoExporter::exportItems({clock("Plain", 2'000, 3'000), captioned}, choices, dir / "Items.mov", {});
    const auto source = picturePacketsOf({exportFootage()});
    std::string codec;
    const auto copied = DecodedMovie::picturePackets(dir / "Items" / "001_Plain.mov", &codec);
    EXPECT_EQ(codec, "h264");
    // Without this check the loop below would pass for a movie that has no packets at all.
    ASSERT_FALSE(copied.empty());
    for (const auto& packet : copied) EXPECT_TRUE(source.contains(packet)) << "copied, not encoded again";
    // A copied movie keeps the 10 fps of its footage, so each index appears once. The captioned
    // one is drawn anew at a higher rate and repeats them, which is why it is compared through
    // shownFrames().
    EXPECT_EQ(DecodedMovie::of(dir / "Items" / "001_Plain.mov").frames, indexRange(20, 30));
    const auto encoded = DecodedMovie::picturePackets(dir / "Items" / "002_Captioned.mov");
    EXPECT_TRUE(std::ranges::none_of(encoded, [&](const auto& packet) { return source.contains(packet); }))
        << "a caption needs a new picture";
    EXPECT_EQ(DecodedMovie::of(dir / "Items" / "002_Captioned.mov").shownFrames(), indexRange(20, 30));

    // Footage in two files: a window across the join plays on from the one into the other.
    auto across = clock("Across", 4'000, 6'000);
    auto& footage = std::get<VideoExportItem::Footage>(across.kind);
    // The window from 4 s to 6 s crosses the end of the first file at 5 s: frames 40 to 49 come
    // from the first and 50 to 59 from the second.
    footage.parts = footageInParts();
    footage.asset = footage.parts.front().file;
    choices.mergeIntoSingle = true;
    PlaylistVideoExporter::exportItems({across}, choices, dir / "Copied.mov", {});
    // The parts were encoded anew when they were cut, so their packets are compared with the parts
    // themselves and not with those of the whole footage collected above.
    const auto parts = picturePacketsOf({footage.parts[0].file, footage.parts[1].file});
    for (const auto& packet : DecodedMovie::picturePackets(dir / "Copied.mov")) EXPECT_TRUE(parts.contains(packet));
    EXPECT_EQ(DecodedMovie::of(dir / "Copied.mov").frames, indexRange(40, 60));
    choices.quality = VideoQuality::low;
    PlaylistVideoExporter::exportItems({across}, choices, dir / "Encoded.mp4", {});
    const DecodedMovie encodedAcross = DecodedMovie::of(dir / "Encoded.mp4");
    EXPECT_EQ(encodedAcross.shownFrames(), indexRange(40, 60));
    EXPECT_TRUE(encodedAcross.hasAudio);
    EXPECT_EQ(std::pair(encodedAcross.width, encodedAcross.height), std::pair(854, 480))
        << "480p is written as the project export writes it";
}

// A playbook's playlist manifest whose voice note holds for INT64_MAX ms from INT64_MIN: its
// timing gets the bounds of the project's own notes, so the movie keeps its real length; a plan
// made from such numbers in memory, or past a day, is refused at once with its reason.
TEST(PlaylistVideoExporter, AVoiceNoteOfHugeNumbersNeverPlansAnEndlessMovie) {
    TempDir dir;
    std::filesystem::create_directories(dir / PlaylistFileManifest::kClipsFolder);
    std::filesystem::create_directories(dir / PlaylistFileManifest::kMediaFolder);
    std::filesystem::copy_file(exportFootage(), dir / PlaylistFileManifest::kClipsFolder / "clip.mp4");
    std::filesystem::copy_file(exportVoice(), dir / PlaylistFileManifest::kMediaFolder / "voice.m4a");
    PlaylistFileManifest manifest;
    manifest.playlist = {"Sets", "Teaching", std::nullopt};
    PlaylistFileManifest::ClipInfo clip;
    clip.id = "c";
    clip.gameId = "g";
    clip.startTimeMs = 0;
    clip.endTimeMs = 2'000;
    clip.trimStartMs = 0;
    clip.trimEndMs = 2'000;
    clip.title = "talk";
    clip.mediaFilename = "clip.mp4";
    // Small, distinct numbers that the encoded text can be searched for. They are swapped in the
    // text afterwards, so that the extreme values reach the reader as they would from a file.
    clip.voiceNote = PlaybookVoiceNote{"voice.m4a", {{500, 1}}, 7};
    manifest.clips = {clip};
    std::string text = manifest.encoded();
    const auto replace = [&](const std::string& from, const std::string& to) {
        // The search takes the first match and needs the exact spacing of the encoder. The
        // assertion leaves only this lambda, but it still marks the test as failed if the text has
        // changed.
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\"durMs\": 1", "\"durMs\": 9223372036854775807");
    replace("\"fromMs\": 7", "\"fromMs\": -9223372036854775808");
    {
        // The stream is a temporary and closes at the end of the statement, so the whole text is
        // on disk before the manifest is read.
        std::ofstream(dir / PlaylistFileManifest::kManifestName) << text;
    }
    const auto read = PlaylistFileManifest::read(dir / PlaylistFileManifest::kManifestName);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->clips.at(0).voiceNote);
    // The extreme values do not make the manifest unreadable. The voice note itself survives; only
    // its hold and its start are dropped.
    EXPECT_TRUE(read->clips[0].voiceNote->holds.empty());
    EXPECT_FALSE(read->clips[0].voiceNote->fromMs);
    const auto items = PlaybookExportItems::items({{"Sets", dir.path(), *read, {}}}, false, true, false);
    ASSERT_EQ(items.size(), 1u);
    // 2 s of clip, and the picture held on its last frame while the 3 s voice ends.
    const auto voiceMs = std::llround(probeMedia(exportVoice())->durationSeconds * 1000);
    EXPECT_EQ(PlaylistVideoExporter::movieLengthMs(items, smallChoices()), std::max<int64_t>(2'000, voiceMs));

    // Takes the item by value, so each call tests the state that the voice has at that moment.
    // Both entrances are covered: exportItems must throw and leave no file, and movieLengthMs must
    // answer nothing.
    const auto refused = [&](VideoExportItem item, const char* name) {
        const auto started = std::chrono::steady_clock::now();
        try {
            PlaylistVideoExporter::exportItems({item}, smallChoices(), dir / "endless.mov", {});
            ADD_FAILURE() << name << " was written";
        } catch (const PlaylistVideoExportError& error) {
            EXPECT_EQ(error.kind(), PlaylistVideoExportError::Kind::tooLong) << name;
            EXPECT_THAT(error.message("en"), testing::HasSubstr("more than 24 hours")) << name;
            EXPECT_THAT(error.message("fr"), testing::HasSubstr("24 heures")) << name;
        }
        // The limit is generous for slow machines, yet far below the time needed to write a day of
        // video. It tells a refusal ahead of the work from one that comes after it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "endless.mov")) << name;
        EXPECT_FALSE(PlaylistVideoExporter::movieLengthMs({item}, smallChoices())) << name;
    };
    auto held = items[0];
    // A reference into held, so every change to the voice below changes the item that is passed on
    // next.
    auto& voice = *std::get<VideoExportItem::Footage>(held.kind).voiceNote;
    voice.holds = {{500, std::numeric_limits<int64_t>::max()}};
    refused(held, "a hold of INT64_MAX");
    // The hold alone is exactly as long as the longest movie allowed. It is the 2 s of the clip
    // that take the total past the limit.
    voice.holds = {{500, PlaylistVideoExporter::kLongestMovieMs}};
    refused(held, "a hold of a day");
    voice.holds = {};
    voice.fromMs = std::numeric_limits<int64_t>::min();
    refused(held, "a start of INT64_MIN");
    // An hour's hold is kept whole: a still of an hour.
    voice.fromMs = 0;
    voice.holds = {{500, 60 * 60'000}};
    // The clip's 2'000 ms and the hold's 3'600'000 ms add up to 3'602'000 ms. The voice ends long
    // before that and adds nothing.
    EXPECT_EQ(PlaylistVideoExporter::movieLengthMs({held}, smallChoices()), 2'000 + 60 * 60'000);
}

// Footage whose picture no decoder here reads is planned like any other, but its export fails
// naming the file and its codec, not only that the movie could not be written.
TEST(PlaylistVideoExporter, AnExportOfFootageWithoutADecoderNamesTheCodec) {
    TempDir dir;
    const auto file = TestMedia::undecodableClip();
    const auto info = probeMedia(file);
    ASSERT_TRUE(info);
    // The probe tells apart having a picture from being able to decode it: hasVideo stays true,
    // and the codec is named in a field of its own, which is empty for the ordinary footage.
    EXPECT_TRUE(info->hasVideo);
    EXPECT_EQ(info->undecodableVideoCodec, "vvc1");
    EXPECT_EQ(probeMedia(exportFootage())->undecodableVideoCodec, "");
    VideoExportItem::Footage footage;
    footage.title = "blank";
    footage.asset = file;
    footage.window = {VideoExportWindow::ClipFile{0, 1'000, 3'000}};
    auto choices = smallChoices();
    choices.quality = VideoQuality::low; // drawn anew, so every picture is decoded
    try {
        PlaylistVideoExporter::exportItems({{footage}}, choices, dir / "blank.mp4", {});
        FAIL() << "written without a decoder";
    } catch (const PlaylistVideoExportError& error) {
        EXPECT_EQ(error.kind(), PlaylistVideoExportError::Kind::exportFailed);
        EXPECT_EQ(error.message("en"), "Export failed: “undecodable-vvc1-640x360-5s.mp4” cannot be decoded on this "
                                       "computer: there is no decoder for its video codec (vvc1).");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "blank.mp4"));
}

// Footage that is only sound is refused before anything is written, naming its item, at any quality.
TEST(PlaylistVideoExporter, FootageWithoutPictureFailsNamingItsItem) {
    TempDir dir;
    VideoExportItem::Footage footage;
    footage.title = "voice";
    footage.asset = exportVoice();
    footage.window = {VideoExportWindow::ClipFile{0, 500, 2'000}};
    // The two qualities take different roads, drawing anew and copying. Copying would not decode
    // anything, so the missing picture has to be noticed before the roads part.
    for (const VideoQuality quality : {VideoQuality::low, VideoQuality::original}) {
        auto choices = smallChoices();
        choices.quality = quality;
        try {
            PlaylistVideoExporter::exportItems({{footage}, clock("one", 1'000, 2'000)}, choices, dir / "voice.mov", {});
            ADD_FAILURE() << "written without a picture";
        } catch (const PlaylistVideoExportError& error) {
            EXPECT_EQ(error.kind(), PlaylistVideoExportError::Kind::missingMedia);
            // The second item is in order and must not be named, though the export as a whole
            // fails with it.
            EXPECT_EQ(error.titles(), std::vector<std::string>{"voice"});
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "voice.mov"));
    }
}

// An export into a folder that is missing or cannot be written, or under a name too long for the
// system, fails saying which: a drawn movie in the application's language, a copied one in the
// system's words.
TEST(PlaylistVideoExporter, AFailedWriteNamesItsCause) {
    TempDir dir;
    const auto item = clock("one", 1'000, 2'000);
    struct Case {
        std::filesystem::path destination;
        const char* english;
        const char* french;
        const char* system;
    };
    // The second name has 304 characters, more than the 255 bytes that common Linux file systems
    // allow for one name.
    std::vector<Case> cases{
        {dir / "missing" / "x.mov", "the folder does not exist", "le dossier n’existe pas", "No such file or directory"},
        {dir / (std::string(300, 'n') + ".mov"), "the file name is too long", "le nom du fichier est trop long",
         "File name too long"},
    };
    // The system's own folder refuses even the superuser, where a folder without rights would not.
    if (!std::ofstream("/sys/vantorel-probe"))
        cases.push_back({"/sys/x.mov", "the folder cannot be written to", "le dossier n’est pas accessible en écriture",
                         "Permission denied"});
    // The same destinations are tried on both roads. The low quality makes the exporter encode and
    // write the movie itself, while smallChoices() in the second half lets it copy the packets.
    auto drawn = smallChoices();
    drawn.quality = VideoQuality::low;
    for (const auto& c : cases) {
        try {
            PlaylistVideoExporter::exportItems({item}, drawn, c.destination, {});
            ADD_FAILURE() << c.english;
        } catch (const PlaylistVideoExportError& error) {
            EXPECT_EQ(error.message("en"), std::string("Export failed: movie writing failed: ") + c.english);
            // The cause is put in the application's language when the export fails.
            EXPECT_THAT(AppLanguage::utf8(error.detail().c_str(), "fr"), testing::HasSubstr(c.french));
        }
        try {
            PlaylistVideoExporter::exportItems({item}, smallChoices(), c.destination, {});
            ADD_FAILURE() << c.system;
        } catch (const PlaylistVideoExportError& error) {
            // Only the system's words are looked for, since the text around them is not fixed by
            // this test.
            EXPECT_THAT(error.message("en"), testing::HasSubstr(c.system));
        }
    }
}
