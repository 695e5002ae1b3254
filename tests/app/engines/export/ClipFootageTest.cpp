/*
 * Extracts a clip's movie from game footage or from an already extracted copy, and checks the
 * written file, the progress reports and the refusals. Extraction does the work in its
 * constructor, so a test builds one from a source and a target and then reads what was reported or
 * thrown. span builds the game ranges that feed it. The footage comes from a shared two-second
 * movie, which is why the expected lengths are worked out against 2000 ms, and each test writes
 * into its own TempDir.
 */
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "ExtractionMedia.h"
#include "engines/export/ClipFootage.h"
#include "movie/MediaProbe.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::TempDir;
using vantorel::test::TestMedia;

namespace {

std::filesystem::path twoSeconds() { return test::twoSecondFootage(); }

struct Report {
    std::string label;
    double fraction;
};

// Runs an extraction, keeping its reports and the text of what it threw ("" when nothing).
struct Extraction {
    std::vector<Report> reports;
    std::string thrown;
    // Stays empty both when nothing was thrown and when the exception was of another type, so
    // thrown has to be read to tell the two apart.
    std::optional<ClipFootageError::Kind> clipError;

    Extraction(const ClipMediaSource& source, const std::filesystem::path& target, TaskCancellation* cancellation = nullptr) {
        GameFootageAssets assets(true);
        try {
            extractClipFootage(source, target, assets, "Extracting",
                               [this](const std::string& label, double f) { reports.push_back({label, f}); },
                               cancellation);
        } catch (const ClipFootageError& error) {
            // ClipFootageError is caught ahead of std::exception so that its kind is kept along
            // with its text.
            clipError = error.kind();
            thrown = error.what();
        } catch (const std::exception& error) {
            thrown = error.what();
        }
    }
};

// The times run over the parts laid end to end: with two 2000 ms parts, 1500 to 2700 takes the
// last 500 ms of the first and the first 700 ms of the second, 1.2 seconds together.
GameClipRange span(std::vector<std::filesystem::path> parts, int64_t startMs, int64_t endMs) {
    return {GameFootage{std::move(parts)}, startMs, endMs};
}

} // namespace

TEST(ClipFootage, CutsASpanOrRefusesOneThatCannotBe) {
    TempDir dir;
    const auto footage = twoSeconds();
    const auto absent = dir / "absent.mp4";
    // The expected lengths below depend on this. A range of 1500 to 9000, for example, is cut off
    // at 2000 and leaves 0.5 seconds.
    ASSERT_EQ(videoDurationMs(footage), 2000);
    struct Case {
        const char* name;
        ClipMediaSource source;
        std::string thrown;
        double seconds; // of the written movie, when it is written
    };
    const Case cases[] = {
        // The footage is not even opened: it does not exist.
        {"no duration", ClipMediaSource::gameFootage(span({absent}, 500, 500)),
         "This clip has no duration, so there is nothing to extract.", 0},
        {"starts at the end", ClipMediaSource::gameFootage(span({footage}, 2000, 2500)),
         "The clip's time is not in its game's footage.", 0},
        {"starts a millisecond before the end", ClipMediaSource::gameFootage(span({footage}, 1999, 2500)), "", 0.1},
        {"runs past the end", ClipMediaSource::gameFootage(span({footage}, 1500, 9000)), "", 0.5},
        {"across two parts", ClipMediaSource::gameFootage(span({footage, footage}, 1500, 2700)), "", 1.2},
        {"unreadable footage", ClipMediaSource::gameFootage(span({absent}, 0, 500)),
         "the game's video could not be opened", 0},
        {"missing copy, fallback used", ClipMediaSource::embedded(absent, span({footage}, 0, 1000)), "", 1.0},
        {"missing copy, empty fallback", ClipMediaSource::embedded(absent, span({footage}, 900, 100)),
         "This clip has no duration, so there is nothing to extract.", 0},
        {"missing copy, no fallback", ClipMediaSource::embedded(absent),
         "the extracted copy of this clip has no video in it", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir / "out.mov";
        // The cases share one target, so a movie left by the case before could pass for this one's
        // output.
        std::filesystem::remove(target);
        const Extraction run(c.source, target);
        EXPECT_EQ(run.thrown, c.thrown);
        if (!c.thrown.empty()) {
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        ASSERT_TRUE(mediaHasVideo(target));
        // The tolerance leaves room for whole frames: the range that starts at 1999 holds a single
        // millisecond of footage, yet a movie of about 0.1 seconds is expected.
        EXPECT_NEAR(probeMedia(target)->durationSeconds, c.seconds, 0.11);
        ASSERT_FALSE(run.reports.empty());
        // Starting from zero also rules out a negative first fraction. Equal neighbours are
        // allowed, a step backwards is not.
        double last = 0;
        for (const Report& r : run.reports) {
            EXPECT_EQ(r.label, "Extracting");
            EXPECT_LE(r.fraction, 1.0);
            EXPECT_GE(r.fraction, last);
            last = r.fraction;
        }
        EXPECT_EQ(run.reports.back().fraction, 1.0);
    }
}

TEST(ClipFootage, AnExtractedCopyIsCopiedOverStaleFilesWithOneReport) {
    TempDir dir;
    const auto target = dir / "clip.mov";
    const auto partial = dir / ".clip.mov.partial";
    // Both the target and the hidden partial file beside it exist beforehand, so the copy has to
    // replace the one and leave nothing of the other.
    for (const auto& stale : {target, partial}) std::ofstream(stale) << "stale";
    const Extraction run(ClipMediaSource::embedded(twoSeconds()), target);
    EXPECT_EQ(run.thrown, "");
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0].fraction, 1.0);
    EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(twoSeconds()));
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST(ClipFootage, ACancelledTaskEndsTheExport) {
    TempDir dir;
    TaskCancellation cancellation;
    // Cancelling before the extraction starts keeps the outcome free of timing.
    cancellation.cancel();
    const Extraction run(ClipMediaSource::gameFootage(span({twoSeconds()}, 0, 2000)), dir / "out.mov", &cancellation);
    EXPECT_EQ(run.thrown, "export was cancelled");
    // Cancellation arrives as an exception other than ClipFootageError, so callers can tell it
    // from footage that cannot be cut.
    EXPECT_FALSE(run.clipError.has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mov"));
}

TEST(ClipFootage, MediaHasVideoOnlyForFilesWithAPicture) {
    TempDir dir;
    std::ofstream(dir / "text.mov") << "not a movie";
    // A playable file with a sound track and no picture, which shows that being readable media is
    // not enough.
    const auto sound = TestMedia::make("extract-sound-only.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    EXPECT_TRUE(mediaHasVideo(twoSeconds()));
    for (const auto& file : {dir / "text.mov", sound, dir / "absent.mov"}) EXPECT_FALSE(mediaHasVideo(file)) << file;
}
