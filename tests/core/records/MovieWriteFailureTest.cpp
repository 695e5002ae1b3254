/*
 * Checks the frame clock of the movie writer and the sorting of write errors into a full disk, a
 * cancellation or a plain failure. An error may wrap another, so classification walks the chain of
 * underlying errors, up to eight of them. A full disk found at any of those links outranks a
 * cancellation above it, and without either the code of the outermost error is kept. The message
 * then names a cause where the code has a known one.
 */
#include "records/MovieFrameClock.h"
#include "records/MovieWriteFailure.h"

#include <cerrno>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

using namespace vantorel;

namespace {

std::shared_ptr<const MediaError> share(MediaError error) { return std::make_shared<const MediaError>(std::move(error)); }

// `depth` wrapper errors above `innermost`.
MediaError wrapped(MediaError innermost, int depth) {
    auto chain = share(std::move(innermost));
    // The loop adds depth - 1 wrappers and the return adds the last. The outermost carries a
    // different code from the inner ones, so a test can tell which one was reported.
    for (int i = 0; i < depth - 1; ++i) chain = share(MediaError::ffmpeg(AVERROR(EIO), chain));
    return MediaError::ffmpeg(AVERROR_INVALIDDATA, chain);
}

} // namespace

TEST(MovieFrameClock, NextFrameTimeCountsFramesAtThirtyPerSecond) {
    MovieFrameClock clock;
    EXPECT_EQ(clock.nextFrameTime(), MediaTime::zero());
    EXPECT_EQ(MovieFrameClock::frameRate, 30);
    for (int i = 0; i < 45; ++i) clock.frameAppended();
    // The time is a whole frame count over 30, so no rounding error builds up. Equality compares
    // the value and not the fields, which is why 45/30 equals 3/2 below.
    EXPECT_EQ(clock.nextFrameTime().value, 45);
    EXPECT_EQ(clock.nextFrameTime().timescale, 30);
    EXPECT_DOUBLE_EQ(clock.nextFrameTime().seconds(), 1.5);
    EXPECT_EQ(clock.nextFrameTime(), (MediaTime{3, 2}));
}

TEST(MovieWriteFailure, ClassifiesTheWholeChainRuleByRule) {
    using F = MovieWriteFailure;
    struct Case {
        const char* name;
        MediaError error;
        F expected;
    } cases[] = {
        {"plain", MediaError::ffmpeg(AVERROR(EIO)), F::failed(AVERROR(EIO))},
        {"ffmpeg no space", MediaError::ffmpeg(AVERROR(ENOSPC)), F::diskFull()},
        {"posix no space", MediaError::posix(ENOSPC), F::diskFull()},
        {"error code no space", MediaError::fromErrorCode(std::make_error_code(std::errc::no_space_on_device)), F::diskFull()},
        {"exit requested", MediaError::ffmpeg(AVERROR_EXIT), F::cancelled()},
        {"full disk beneath a cancellation", MediaError::ffmpeg(AVERROR_EXIT, share(MediaError::posix(ENOSPC))),
         F::diskFull()},
        {"domain and code on one error",
         MediaError{MediaError::ffmpegDomain, ENOSPC, share(MediaError{MediaError::posixDomain, AVERROR(ENOSPC), nullptr})},
         F::failed(ENOSPC)},
        {"eighth in the chain", wrapped(MediaError::posix(ENOSPC), 7), F::diskFull()},
        {"ninth is never seen", wrapped(MediaError::posix(ENOSPC), 8), F::failed(AVERROR_INVALIDDATA)},
    };
    for (const auto& c : cases) {
        const auto failure = MovieWriteFailure::classify(c.error);
        EXPECT_EQ(failure, c.expected) << c.name;
        EXPECT_EQ(failure.kind(), c.expected.kind()) << c.name;
    }
}

TEST(MovieWriteFailure, AnErrorBeneathItselfEndsAfterEightLinks) {
    auto cyclic = std::make_shared<MediaError>(MediaError::ffmpeg(AVERROR(EIO)));
    // The error now owns itself through its shared pointer, so the walk has no natural end and
    // stops only at the link limit.
    cyclic->underlying = cyclic;
    EXPECT_EQ(MovieWriteFailure::classify(*cyclic), MovieWriteFailure::failed(AVERROR(EIO)));
    cyclic->underlying.reset(); // break the cycle so nothing leaks
}

TEST(MovieWriteFailure, EqualityComparesCodesOnlyForPlainFailures) {
    EXPECT_EQ(MovieWriteFailure::failed(1), MovieWriteFailure::failed(1));
    EXPECT_NE(MovieWriteFailure::failed(1), MovieWriteFailure::failed(2));
    EXPECT_NE(MovieWriteFailure::diskFull(), MovieWriteFailure::cancelled());
    EXPECT_STREQ(MovieWriteFailure::diskFull().what(), "movie writing failed: the disk is full");
}

// A failed write names the cause the user can act on, whether the media libraries or the file
// system reported it; the writer's own unnamed failure stays plain.
TEST(MovieWriteFailure, AFailureNamesItsCause) {
    const std::pair<MovieWriteFailure, const char*> cases[] = {
        {MovieWriteFailure::classify(MediaError::ffmpeg(AVERROR(ENOENT))), "movie writing failed: the folder does not exist"},
        {MovieWriteFailure::classify(MediaError::ffmpeg(AVERROR(EACCES))), "movie writing failed: the folder cannot be written to"},
        {MovieWriteFailure::classify(MediaError::posix(EROFS)), "movie writing failed: the folder cannot be written to"},
        {MovieWriteFailure::classify(MediaError::ffmpeg(AVERROR(ENAMETOOLONG))), "movie writing failed: the file name is too long"},
        {MovieWriteFailure::classify(MediaError::fromErrorCode(std::make_error_code(std::errc::filename_too_long))),
         "movie writing failed: the file name is too long"},
        {MovieWriteFailure::failed(AVERROR_DECODER_NOT_FOUND), "movie writing failed: Decoder not found"},
        {MovieWriteFailure::failed(-1), "movie writing failed"},
        {MovieWriteFailure::failed(-11800), "movie writing failed"},
    };
    for (const auto& [failure, text] : cases) EXPECT_STREQ(failure.what(), text);
}
