/*
 * Checks how imported moments are laid onto a video of known length: they fit, are moved by a
 * small shift, lead to a question for the user, or are refused. Times are milliseconds, and a
 * shift is subtracted from a start, so a negative one moves moments later. A question carries the
 * range of usable shifts; the typed answer becomes a shift, which the import checks against the
 * moments again.
 */
#include <gtest/gtest.h>

#include "import/AnalysisImportResult.h"
#include "import/MomentPlacement.h"

namespace vantorel {
namespace {

std::vector<MomentSpan> starts(std::initializer_list<int64_t> list) {
    std::vector<MomentSpan> spans;
    for (const auto s : list) spans.push_back({s, s + 1000});
    return spans;
}

TEST(MomentPlacement, FitsShiftsAsksOrRefuses) {
    const auto place = [](std::initializer_list<int64_t> s) { return MomentPlacement::place(starts(s), 600000).decision; };
    EXPECT_TRUE(std::holds_alternative<MomentPlacement::Fits>(place({1000, 500000})));
    // The last start may land at 599999 at most, so the smallest shift is 3900000 - 599999 =
    // 3300001. The largest, 3600000, puts the first start at 0.
    const auto question = std::get<SyncPointQuestion>(place({3600000, 3900000}));
    EXPECT_EQ(question, (SyncPointQuestion{3600000, 3300001, 3600000}));
    EXPECT_TRUE(std::holds_alternative<SyncPointQuestion>(place({601000, 601500})));
    const auto beyond = std::get<MomentPlacement::BeyondFootage>(place({1000, 601500}));
    EXPECT_EQ(beyond.momentsSpanMs, 600500);
    // Shifts from 800 to 1800 would fit, and the midpoint 1300 is taken. A window 2000 wide is
    // still settled this way; a first start of 2801 makes it 2001 and the user is asked.
    EXPECT_EQ(std::get<MomentPlacement::Shift>(place({1800, 600799})).byMs, 1300);
    EXPECT_EQ(std::get<MomentPlacement::Shift>(place({2800, 600799})).byMs, 1800);
    EXPECT_TRUE(std::holds_alternative<SyncPointQuestion>(place({2801, 600799})));
    EXPECT_TRUE(std::holds_alternative<SyncPointQuestion>(place({-500, 1000})));
    // The window runs from -1999 to -500; its midpoint, -1249.5, is rounded down.
    EXPECT_EQ(std::get<MomentPlacement::Shift>(place({-500, 598000})).byMs, -1250);
    EXPECT_TRUE(std::holds_alternative<MomentPlacement::Fits>(MomentPlacement::place(starts({5}), 0).decision));
}

TEST(MomentPlacement, TimesNearTheLimitsOfTheTypeNeverWrapIntoAFit) {
    // The distance between these starts exceeds int64_t. Wrapped, it would be negative and pass
    // for a short span.
    const auto decision =
        MomentPlacement::place(starts({INT64_MIN, INT64_MAX - 2000}), 600000).decision;
    EXPECT_TRUE(std::holds_alternative<MomentPlacement::BeyondFootage>(decision));
}

TEST(SyncPointQuestion, AnswersBecomeShiftsOrProblems) {
    const SyncPointQuestion question{3600000, 3300001, 3600000};
    // The answer says where the first moment belongs: 3600000 - 240000 = 3360000. An answer of
    // 5:00 gives 3300000, one below the smallest shift.
    EXPECT_EQ(shiftForAnswer(question, "4:00"), 3360000);
    const auto late = shiftForAnswer(question, "5:00");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().kind, SyncPointAnswerProblem::Kind::pastTheEnd);
    EXPECT_EQ(late.error().message("en"), "That’s too late for the video: the latest possible time is 04:59.");
    EXPECT_EQ(shiftForAnswer(question, "  ").error().message("en"), "Enter a video time.");
    EXPECT_EQ(shiftForAnswer(question, "abc").error(), (SyncPointAnswerProblem{SyncPointAnswerProblem::Kind::notATime, "abc", 0}));

    for (const char* time : {"95", "1:35", "01:35.5", "0:01:35"}) EXPECT_TRUE(SyncPointQuestion::videoTimeMs(time)) << time;
    for (const char* no : {"1:75", "1:60:00", "1,5", "-3", "", "1:2:3:4", "1e400"})
        EXPECT_FALSE(SyncPointQuestion::videoTimeMs(no)) << no;
    EXPECT_EQ(SyncPointQuestion::videoTimeMs("01:35.5"), 95500);
}

TEST(MomentPlacement, ResolvingUsesAnAcceptedAnswerOnly) {
    const auto spans = starts({3600000, 3900000});
    EXPECT_EQ(MomentPlacement::importShift(spans, 600000, std::nullopt).error().kind,
              AnalysisImportError::Kind::needsSyncPoint);
    EXPECT_EQ(MomentPlacement::importShift(spans, 600000, 3360000).value(), 3360000);
    // An accepted answer must still lie within 3300001 to 3600000 for these moments, so 5 is
    // refused.
    EXPECT_FALSE(MomentPlacement::importShift(spans, 600000, 5));
    EXPECT_EQ(MomentPlacement::note(-4000, "en"), "The moments were moved 00:04 later to fit the video.");
    EXPECT_FALSE(MomentPlacement::note(0, "en"));
}

} // namespace
} // namespace vantorel
