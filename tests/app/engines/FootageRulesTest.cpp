/*
 * Pins down the rules that turn a game's stored videos into something playable: grouping them into
 * angles, finding their files, comparing lengths, and cutting clips and labels to the footage. The
 * rules are called directly with small made-up videos, and just the missing-file test touches the
 * disk. Sequence orders run through many of the cases: videos that have one are consecutive parts
 * of a single angle, and the others are separate views. Cases sit right at a limit and one step
 * past it, so a changed comparison shows up.
 */
#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "engines/playback/FootageChecks.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/PlaybackTime.h"
#include "container/BundleVideoPath.h"
#include "database/StoredFilePath.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// A video with no sequence order is an angle of its own. Without a path it gets one inside the
// bundle's videos folder, made from its id.
FootageVideo video(std::string id, int64_t durationMs = 0, std::optional<int64_t> sequence = std::nullopt,
                   std::string path = {}) {
    FootageVideo v;
    v.videoId = id;
    v.filePath = path.empty() ? "videos/" + id + ".mp4" : path;
    v.durationMs = durationMs;
    v.sequenceOrder = sequence;
    return v;
}

std::vector<std::string> ids(const GameAngle& angle) {
    std::vector<std::string> result;
    for (const auto& v : angle.videos) result.push_back(v.videoId);
    return result;
}

} // namespace

TEST(GameAngle, SequencedPartsFormTheFirstAngleAndOtherVideosFollowInOrder) {
    const auto angles = GameAngle::angles(
        {video("wide"), video("p2", 0, 2), video("tight"), video("p1", 0, 1), video("p1b", 0, 1)});
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_TRUE(angles[0].isSpliced);
    EXPECT_EQ(ids(angles[0]), (std::vector<std::string>{"p1", "p1b", "p2"})); // equal orders keep their order
    EXPECT_EQ(ids(angles[1]), std::vector<std::string>{"wide"});
    EXPECT_EQ(ids(angles[2]), std::vector<std::string>{"tight"});
    EXPECT_FALSE(angles[1].isSpliced);
    EXPECT_TRUE(GameAngle::angles({}).empty());
    // One sequenced video is enough to count as spliced; it does not take two parts.
    EXPECT_TRUE(GameAngle::angles({video("only", 0, 5)})[0].isSpliced);
}

TEST(StoredVideoPath, ResolvesInsideTheBundleAndRefusesToClimbOutOfIt) {
    const std::filesystem::path bundle = "/data/Game.vantorel";
    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    };
    // A bare file name is looked up in the videos folder and an absolute path is kept as it is.
    // Dots are resolved before the check, so `sub/..` inside the bundle is fine, while a path that
    // ends up outside it gives nothing, as does an empty one.
    const std::vector<Case> cases = {
        {"videos/a-clip.mp4", "/data/Game.vantorel/videos/a-clip.mp4"},
        {"clip.mp4", "/data/Game.vantorel/videos/clip.mp4"},
        {"/media/usb/clip.mp4", "/media/usb/clip.mp4"},
        {"videos/../../../etc/passwd", std::nullopt},
        {"../../other.vantorel/videos/x.mp4", std::nullopt},
        {"videos/./sub/../x.mp4", "/data/Game.vantorel/videos/x.mp4"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto resolved = BundleVideoPath::resolve(c.stored, bundle);
        EXPECT_EQ(resolved ? std::optional(resolved->string()) : std::nullopt, c.expected) << c.stored;
    }
}

TEST(StoredVideoPath, DisplayNameDropsOnlyAUuidPrefix) {
    EXPECT_EQ(BundleVideoPath::displayName("videos/0F8C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6-Game 1.mp4"), "Game 1.mp4");
    // The UUID must be followed by a hyphen to count as a prefix; here the name runs straight on
    // and stays whole.
    EXPECT_EQ(BundleVideoPath::displayName("0F8C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6Game.mp4"), "0F8C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6Game.mp4");
    // The first 36 characters are followed by a hyphen, as with a real prefix, so length alone is
    // not enough: they must also have the form of a UUID.
    EXPECT_EQ(BundleVideoPath::displayName("not-a-uuid-but-thirty-six-characters-x.mp4"), "not-a-uuid-but-thirty-six-characters-x.mp4");
}

TEST(GameVideoLoader, MissingFilesAreNamedAsTheUserKnowsThem) {
    test::TempDir bundle;
    std::filesystem::create_directories(bundle / "videos");
    std::ofstream(bundle / "videos" / "here.mp4") << "x";
    const std::string uuid = "0F8C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6";
    const auto checks = checkVideoFiles({video("a", 0, {}, "videos/here.mp4"), video("b", 0, {}, "videos/" + uuid + "-Away.mp4"),
                                         video("c", 0, {}, "videos/gone.mp4")},
                                        bundle.path());
    // One check comes back for each video, in the order given, which the indexes below rely on.
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_TRUE(checks[0].exists);
    EXPECT_FALSE(checks[1].exists);
    const auto names = missingVideoNames(checks);
    EXPECT_EQ(names, (std::vector<std::string>{"Away.mp4", "gone.mp4"}));
    // With several files missing, the notice carries their number and the first name. With one it
    // uses another sentence, and with none there is no notice.
    EXPECT_EQ(missingVideosNotice(names)->arguments,
              (std::vector<ToastText::Argument>{std::string("2"), std::string("Away.mp4")}));
    EXPECT_EQ(missingVideosNotice({"Away.mp4"})->text,
              "Can't find the video “%@” in this analysis — it was moved or deleted.");
    EXPECT_FALSE(missingVideosNotice({}).has_value());
}

TEST(AngleLengths, MismatchOnlyBeyondTheAllowance) {
    struct Case {
        std::vector<int64_t> lengths;
        bool mismatch;
    };
    // The allowance is a tenth of the longest angle but at least two minutes. For 600'000 a tenth
    // is just 60'000, so 120'000 applies: 480'000 still passes and 479'999 does not. For 7'200'000
    // it is 720'000, which covers the gap of 700'000. A length of 0 is unknown and is not
    // compared.
    const std::vector<Case> cases = {
        {{600'000, 480'000}, false},   {{600'000, 479'999}, true}, {{7'200'000, 6'500'000}, false},
        {{0, 600'000}, false},         {{}, false},                {{3'600'000, 3'239'999}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleLengths::mismatch(c.lengths).has_value(), c.mismatch);
    // The fields are the shortest length, the longest length and the allowance that was exceeded.
    EXPECT_EQ(AngleLengths::mismatch({600'000, 479'999}), (AngleLengthMismatch{479'999, 600'000, 120'000}));
    EXPECT_EQ(AngleLengths::allowedMs(3'600'000), 360'000);
}

TEST(GameFootageCheck, SequencedPartsAddUpAndProblemsComeInOrder) {
    // The parts add up to 600'000 + 0 + 300'000; the unsequenced wide view runs alongside them and
    // is not added, however long it is.
    EXPECT_EQ(GameFootageCheck::footageLengthMs({video("a", 600'000, 1), video("b", 0, 2), video("c", 300'000, 3),
                                                 video("wide", 5'000'000)}),
              900'000);
    // Without sequence orders the videos are parallel views, so the longest one decides.
    EXPECT_EQ(GameFootageCheck::footageLengthMs({video("a", 600'000), video("b", 700'000)}), 700'000);
    EXPECT_EQ(GameFootageCheck::footageLengthMs({}), 0);
    // Stored lengths from another machine: the sum saturates instead of overflowing.
    constexpr int64_t kHuge = 4'700'000'000'000'000'000;
    // Twice 4.7e18 is 9.4e18, above the int64_t limit of about 9.22e18. The third part checks that
    // adding to a sum already at the limit keeps it there.
    EXPECT_EQ(GameFootageCheck::footageLengthMs({video("a", kHuge, 1), video("b", kHuge, 2), video("c", 1, 3)}),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(GameFootageCheck::problems({video("a", kHuge, 1), video("b", kHuge, 2)}, {{5, 5}}, "en").size(), 0u);
    // Parts of one angle may differ in length as they like, since they are played one after the
    // other and not side by side.
    EXPECT_FALSE(GameFootageCheck::angleMismatch({video("a", 100'000, 1), video("b", 900'000, 2)}));

    // The angles differ by 200'000, more than the 120'000 allowed. The footage ends at 600'000, so
    // the moment at 599'999 is inside while those at 600'000 and 700'000 are counted: 2 of 3.
    const auto problems = GameFootageCheck::problems({video("a", 600'000), video("b", 400'000)},
                                                     {{599'999, 0}, {600'000, 0}, {700'000, 0}}, "en");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "The camera angles of this game differ in length: the shortest runs 06:40, the longest 10:00.");
    EXPECT_EQ(problems[1], "2 of 3 moments start at or after the end of the footage (10:00).");
    // With no footage there is no end to compare with, so the moment is not reported.
    EXPECT_TRUE(GameFootageCheck::problems({}, {{5, 5}}, "en").empty());
}

TEST(AngleLengths, TextsSayTheLengthsAsClockTextInEachLanguage) {
    // 479'999 ms is one millisecond short of eight minutes and must read 07:59: clock texts are
    // cut to whole seconds, not rounded.
    const AngleLengthMismatch mismatch{479'999, 600'000, 120'000};
    EXPECT_EQ(mismatch.lengthsDifferText("fr_FR"),
              "Les angles de caméra de ce match n’ont pas la même durée : le plus court dure 07:59, le plus long 10:00.");
    EXPECT_EQ(mismatch.lengthsDifferText("es"),
              "Los ángulos de cámara de este partido no duran lo mismo: el más corto dura 07:59 y el más largo, 10:00.");
    const auto advice = mismatch.advice("en");
    EXPECT_TRUE(advice.starts_with(mismatch.lengthsDifferText("en") + "\n\nCamera angles are views of the same game"))
        << advice;
    for (const char* locale : {"en", "fr", "es"}) {
        EXPECT_EQ(mismatch.advice(locale).find("footage."), std::string::npos) << locale;
        // These inputs bring up both kinds of problem: the angles are 3'400'000 apart and one of
        // the two moments starts exactly at the end. The English word footage is followed by a
        // space there, so the search does not trip over it.
        for (const auto& line : GameFootageCheck::problems({video("a", 4'000'000), video("b", 600'000)},
                                                           {{3'999'000, 0}, {4'000'000, 0}}, locale))
            EXPECT_EQ(line.find("footage."), std::string::npos) << locale << ": " << line;
    }
    // 4'000'000 ms is 4'000 seconds, or 1:06:40; the hour appears once the footage is that long.
    EXPECT_EQ(GameFootageCheck::problems({video("a", 4'000'000)}, {{4'000'000, 0}, {5, 5}}, "fr"),
              std::vector<std::string>{"Moments qui commencent à la fin des vidéos (1:06:40) ou après : 1 sur 2."});
}

TEST(FootageTimeline, SequencedPartsOrTheFirstVideoAlone) {
    // Uses the id as the path, so the parts can be compared by id without real files.
    const auto url = [](const FootageVideo& v) { return std::filesystem::path(v.videoId); };
    EXPECT_EQ(FootageTimeline::make({video("x"), video("y")}, url)->parts, std::vector<std::filesystem::path>{"x"});
    // Once a sequenced video exists, the unsequenced x is left out even though it comes first in
    // the list.
    EXPECT_EQ(FootageTimeline::make({video("x"), video("p2", 0, 2), video("p1", 0, 1)}, url)->parts,
              (std::vector<std::filesystem::path>{"p1", "p2"}));
    EXPECT_FALSE(FootageTimeline::make({}, url).has_value());
}

TEST(FootageSpanRule, ClampsToTheLengthAndNeverRunsBackwards) {
    using Span = std::pair<int64_t, int64_t>;
    EXPECT_EQ(FootageSpanRule::clamped(5'000, 90'000, 60'000), Span(5'000, 60'000));
    // A span that starts at the very end has nothing left to show, so the result is empty and not
    // a span of length zero.
    EXPECT_FALSE(FootageSpanRule::clamped(60'000, 90'000, 60'000).has_value());
    // A length of 0 means unknown, so the end is left alone.
    EXPECT_EQ(FootageSpanRule::clamped(5'000, 90'000, 0), Span(5'000, 90'000));
    // An end before the start is raised to the start, which gives an empty span at 5'000.
    EXPECT_EQ(FootageSpanRule::clamped(5'000, 1'000, 60'000), Span(5'000, 5'000));
}

TEST(PlaybackTime, ClipWindowsAndEndsFollowTheItemLength) {
    // The item's own length is not known here, so the 60 seconds held by the trim take its place
    // and the end of 90 seconds is cut to them.
    const CutWindow past = applyCut({PlaybackCut::Trim{1'000, 90'000, 60}, {}}, std::nullopt);
    EXPECT_DOUBLE_EQ(past.end, 60.0);
    EXPECT_EQ(past.outMs, 60'000);
    const CutWindow backwards = applyCut({PlaybackCut::Trim{50'000, 10'000, 0}, {}}, 60.0);
    // A trim whose end lies before its start is dropped as a whole, and the full item plays from 0
    // to 60.
    EXPECT_DOUBLE_EQ(backwards.start, 0.0);
    EXPECT_DOUBLE_EQ(backwards.end, 60.0);
    const CutWindow open = applyCut({PlaybackCut::Trim{2'000, std::nullopt, 0}, {}}, 60.0);
    // A trim with no out point leaves the end open instead of filling in the item's length.
    EXPECT_FALSE(open.forwardEnd.has_value());
    EXPECT_FALSE(open.outMs.has_value());
    EXPECT_DOUBLE_EQ(applyCut({{}, PlaybackCut::From{-3}}, std::nullopt).start, 0.0);

    // An end this close to the item's own end needs no boundary, as playback stops there anyway;
    // 59.8 is far enough away to keep one.
    EXPECT_FALSE(clipEndBoundary(10, 59.95, 60.0).has_value());
    EXPECT_DOUBLE_EQ(*clipEndBoundary(10, 59.8, 60.0), 59.8);
    // The clamped end stays a tenth of a second short of the item: 60.0 - 0.1 = 59.9. A start at
    // 60 leaves no room for a clip and gives nothing.
    EXPECT_DOUBLE_EQ(*clampedClipEnd(10, 59.95, 60.0), 59.9);
    EXPECT_FALSE(clampedClipEnd(60, 70, 60.0).has_value());
}

TEST(PlaybackTime, RatesClampAndTimecodesUseTheFootageFrameRate) {
    struct Played {
        double time, start, end, fraction;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The first case is (15 - 10) / (20 - 10) = 0.5. Times outside the window go to 0 or 1, and an
    // empty, backward, infinite or NaN window gives 0, so the result can always be drawn.
    for (const Played& p : {Played{15, 10, 20, 0.5}, Played{5, 10, 20, 0}, Played{25, 10, 20, 1}, Played{10, 10, 10, 0},
                            Played{12, 20, 10, 0}, Played{nan, 0, 10, 0}, Played{5, 0, inf, 0}, Played{5, 0, nan, 0}})
        EXPECT_DOUBLE_EQ(playedFraction(p.time, p.start, p.end), p.fraction) << p.time << " in " << p.start << "-" << p.end;
    EXPECT_DOUBLE_EQ(clampedPlayerRate(0.1), 0.25);
    EXPECT_DOUBLE_EQ(clampedPlayerRate(10), 8.0);
    // NaN passes through ordinary comparisons as false, so it needs a result of its own: normal
    // speed.
    EXPECT_DOUBLE_EQ(clampedPlayerRate(std::numeric_limits<double>::quiet_NaN()), 1.0);
    // At the default of 30 frames, the 450 ms left over are 13.5 frames, shown as 13; at 25 they
    // are 11.25, shown as 11.
    EXPECT_EQ(timecodeText(3'723'450), "01:02:03:13");
    EXPECT_EQ(timecodeText(-5), "00:00:00:00");
    EXPECT_EQ(timecodeText(34), "00:00:00:01");
    EXPECT_EQ(timecodeText(3'723'450, 25), "01:02:03:11");
    EXPECT_EQ(timecodeText(999, 60), "00:00:00:59");
    // Stepping frame by frame, the label counts one frame a step: each frame's time, rounded to
    // the millisecond as the label gets it, reads as that frame.
    for (const double fps : {30.0, 25.0, 29.97, 60.0, 24.0}) {
        // A rate of 29.97 counts 30 labels to the second. Two seconds' worth of frames also covers
        // the step back to 0.
        const int perSecond = static_cast<int>(std::ceil(fps));
        for (int frame = 0; frame < 2 * perSecond; ++frame) {
            // At 30 fps frame 1 falls at 33.33 ms and arrives as 33, which is 0.99 of a frame.
            // Plain truncation would show 0, so the label has to allow for the rounding.
            const auto ms = static_cast<int64_t>(std::llround(frame * 1000.0 / fps));
            const std::string text = timecodeText(ms, fps);
            EXPECT_EQ(std::stoi(text.substr(text.size() - 2)), frame % perSecond) << fps << " fps, frame " << frame;
        }
    }
}
