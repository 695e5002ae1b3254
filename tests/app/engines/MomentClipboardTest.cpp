/*
 * Checks three parts of moment tagging as plain value logic, with no database or window. A
 * clipboard is cut, copied and cleared, a name or a moment is resolved to a button, and a set of
 * moments is planned to move so that its anchor meets the playhead. Small builders fill only the
 * fields these checks read. The table of alignment plans works on one shared list of spans, so
 * each expected shift can be worked out from those numbers.
 */
#include <gmock/gmock.h>

#include "engines/tagging/ButtonLookup.h"
#include "engines/tagging/MomentAlignment.h"
#include "engines/tagging/MomentClipboard.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Without `end` the moment is still open, which is what the clip check needs to get no clip.
Moment copiedMoment(std::string id, std::optional<int64_t> end = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.gameId = "g";
    m.momentCategory = "Offense";
    m.startTimestampMs = 1000;
    m.endTimestampMs = end;
    return m;
}

// A copy replaces the whole content: ids, mode and source game all change together, so nothing of
// the earlier cut of a and b can be taken for part of the copy.
TEST(MomentClipboard, CopyAfterCutNamesOnlyTheNewMoments) {
    MomentClipboard clipboard;
    clipboard.cut({copiedMoment("a"), copiedMoment("b")}, "g1");
    clipboard.copy({copiedMoment("c")}, "g2");
    EXPECT_EQ(clipboard.mode(), MomentClipboard::Mode::copy);
    EXPECT_THAT(clipboard.sourceMomentIds(), ElementsAre("c"));
    EXPECT_EQ(clipboard.sourceGameId(), "g2");
}

TEST(MomentClipboard, ClearKeepsTheMode) {
    MomentClipboard clipboard;
    clipboard.cut({copiedMoment("a")}, "g1");
    // The mode stays at cut after clearing, so an empty moment list, not the mode, tells that
    // nothing is held.
    clipboard.clear();
    EXPECT_TRUE(clipboard.moments().empty());
    EXPECT_TRUE(clipboard.sourceMomentIds().empty());
    EXPECT_FALSE(clipboard.sourceGameId());
    EXPECT_EQ(clipboard.mode(), MomentClipboard::Mode::cut);
}

TEST(MomentClipboard, ClipComesOnlyFromAFinishedMoment) {
    EXPECT_FALSE(MomentClipboard::clipFor(copiedMoment("open"), "g"));
    // The game id passed in wins over the moment's own "g", and the title is taken from the
    // category.
    const auto clip = MomentClipboard::clipFor(copiedMoment("done", 4000), "game");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->id, "done");
    EXPECT_EQ(clip->gameId, "game");
    EXPECT_EQ(clip->startTimeMs, 1000);
    EXPECT_EQ(clip->endTimeMs, 4000);
    EXPECT_EQ(clip->title, "Offense");
    EXPECT_FALSE(clip->isStarred);
}

MomentButton named(std::string id, std::string name, std::string category) {
    MomentButton b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.category = std::move(category);
    return b;
}

// The whole list is searched by name before categories count: button 1 has the category Press, but
// button 2 bears the name. "Defense" is no button's name, so its category finds button 2, and
// "press" finds nothing because case matters.
TEST(ButtonLookup, NameBeatsAnEarlierCategoryMatch) {
    const std::vector buttons = {named("1", "Other", "Press"), named("2", "Press", "Defense")};
    EXPECT_EQ(ButtonLookup::firstNamed("Press", buttons)->id, "2");
    EXPECT_EQ(ButtonLookup::firstNamed("Defense", buttons)->id, "2");
    EXPECT_EQ(ButtonLookup::firstNamed("press", buttons), nullptr);
}

TEST(ButtonLookup, MomentFallsBackToItsCategoryWhenItsButtonIsGone) {
    const std::vector buttons = {named("1", "Offense", "Offense"), named("2", "Defense", "Defense")};
    auto m = copiedMoment("m");
    // The id decides first: the moment's category is Offense, which alone would give button 1.
    // Once the id matches no button, the category does decide.
    m.momentButtonId = "2";
    EXPECT_EQ(ButtonLookup::firstFor(m, buttons)->id, "2");
    m.momentButtonId = "deleted";
    EXPECT_EQ(ButtonLookup::firstFor(m, buttons)->id, "1");
}

using Outcome = MomentAlignment::Outcome;
using Mode = MomentAlignment::Mode;

// Out of time order on purpose, with two spans starting at 10000, so that a plan has to sort by
// start and then by id.
std::vector<MomentAlignment::Span> spans() {
    return {{"late", 20000, 25000}, {"anchor", 10000, 12000}, {"early", 2000, 3000}, {"twin", 10000, 11000}};
}

TEST(MomentAlignment, PlansFollowTheModeAndAnchor) {
    struct Case {
        const char* label;
        Mode mode;
        std::set<std::string> chosen;
        int64_t playhead;
        std::optional<int64_t> duration;
        Outcome expected;
    };
    // The ids are compared in order, so each case also fixes the order in which the plan lists its
    // moments.
    auto shift = [](std::vector<std::string> ids, int64_t by) {
        Outcome o;
        o.kind = Outcome::Kind::shift;
        o.ids = std::move(ids);
        o.byMs = by;
        return o;
    };
    Outcome aligned;
    aligned.kind = Outcome::Kind::alreadyAligned;
    auto refused = [](int64_t count, MomentAlignment::Refusal reason) {
        Outcome o;
        o.kind = Outcome::Kind::refused;
        o.count = count;
        o.reason = reason;
        return o;
    };
    // The shift is playhead minus anchor start: 12000 - 10000 = 2000. With nothing chosen, mode
    // all anchors on the earliest start, 3000 - 2000 = 1000. At playhead 7000 the shift is -3000,
    // which takes only "early" below zero (2000 - 3000), hence a count of 1. At 16000 it is +6000,
    // and only "late" ends beyond 30000 (25000 + 6000 = 31000).
    const std::vector<Case> cases = {
        {"selected only", Mode::selected, {"anchor"}, 12000, std::nullopt, shift({"anchor"}, 2000)},
        {"from this on", Mode::fromThisMomentOn, {"anchor"}, 12000, std::nullopt,
         shift({"anchor", "twin", "late"}, 2000)},
        {"equal starts: id sorts first", Mode::selected, {"twin", "anchor"}, 9000, std::nullopt,
         shift({"anchor", "twin"}, -1000)},
        {"nothing chosen, all", Mode::all, {}, 3000, std::nullopt, shift({"early", "anchor", "twin", "late"}, 1000)},
        {"nothing chosen, selected", Mode::selected, {}, 3000, std::nullopt,
         refused(0, MomentAlignment::Refusal::noAnchor)},
        {"nothing chosen, from here", Mode::fromThisMomentOn, {}, 3000, std::nullopt,
         refused(0, MomentAlignment::Refusal::noAnchor)},
        {"before start", Mode::all, {"anchor"}, 7000, std::nullopt, refused(1, MomentAlignment::Refusal::beforeStart)},
        {"past end", Mode::fromThisMomentOn, {"anchor"}, 16000, 30000,
         refused(1, MomentAlignment::Refusal::pastEnd)},
        {"duration 0 skips the end test", Mode::fromThisMomentOn, {"anchor"}, 16000, 0,
         shift({"anchor", "twin", "late"}, 6000)},
        {"aligned", Mode::selected, {"anchor"}, 10000, std::nullopt, aligned},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MomentAlignment::plan(spans(), c.mode, c.chosen, c.playhead, c.duration), c.expected) << c.label;
    EXPECT_EQ(MomentAlignment::plan({}, Mode::all, {}, 0, std::nullopt).kind, Outcome::Kind::noMoments);
}

TEST(MomentAlignment, OpenMomentPastTheEndCountsAsPastTheEnd) {
    const std::vector<MomentAlignment::Span> open = {{"a", 5000, std::nullopt}};
    // With no end to test, the start counts: 5000 moves by 6000 to 11000, beyond the duration of
    // 10000.
    const auto o = MomentAlignment::plan(open, Mode::selected, {"a"}, 11000, 10000);
    EXPECT_EQ(o.kind, Outcome::Kind::refused);
    EXPECT_EQ(o.reason, MomentAlignment::Refusal::pastEnd);
}

TEST(MomentAlignment, ShiftTextsRoundAndFormatPerLocale) {
    // The form is chosen before rounding, so 59999 stays in seconds as 60.0 s, while 89500 rounds
    // to 90 seconds and shows 1:30. The sign is dropped. An exact tie goes to the even digit, so
    // 1250 gives 1.2.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {1500, "1.5 s"}, {59999, "60.0 s"}, {60000, "1:00"}, {89500, "1:30"}, {3599500, "1:00:00"},
        {-2000, "2.0 s"}, {1250, "1.2 s"},   {1350, "1.4 s"}, {3723000, "1:02:03"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(MomentAlignment::shiftText(ms, "en_US"), text) << ms;
    EXPECT_EQ(MomentAlignment::shiftText(1500, "fr_FR"), "1,5 s");
}

} // namespace
} // namespace vantorel
