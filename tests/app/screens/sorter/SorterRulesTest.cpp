/*
 * The sorter's rules are checked here as plain functions over moments built in memory, without a
 * view or a database. The table rule filters by the search text, then orders by a column, and
 * returns row indices into the original list rather than copies. The expected orders therefore
 * rely on the input already being in database order, which decides ties.
 */
#include <gtest/gtest.h>

#include "screens/sorter/SorterRules.h"

namespace vantorel {
namespace {

Moment sorted(std::string id, std::string category, int64_t start, std::optional<int64_t> end,
              std::optional<std::string> notes = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    m.notes = std::move(notes);
    return m;
}

// Indices are turned into ids so that a failed comparison prints readable names.
std::vector<std::string> idsOf(const std::vector<Moment>& moments, const std::vector<size_t>& rows) {
    std::vector<std::string> ids;
    for (size_t i : rows) ids.push_back(moments[i].id);
    return ids;
}

TEST(SorterTexts, TimesAndDurations) {
    // Input is milliseconds and the last pair is hundredths, cut rather than rounded: 83456 is 1
    // min 23.456 s, giving 45. An hours pair appears only from 3600000 on.
    EXPECT_EQ(SorterRules::formatTime(83456), "01:23:45");
    EXPECT_EQ(SorterRules::formatTime(3599999), "59:59:99");
    EXPECT_EQ(SorterRules::formatTime(3600000), "01:00:00:00");
    // Durations are in seconds and also cut down, and minutes run past 59 instead of turning into
    // hours: 4503 s reads 75:03.
    EXPECT_EQ(SorterRules::formatDuration(59.9), "0:59");
    EXPECT_EQ(SorterRules::formatDuration(75 * 60 + 3), "75:03");
}

TEST(SorterTable, SortsAreStableInBothDirections) {
    // Database order: start, then id.
    const std::vector<Moment> moments = {sorted("a", "Shot", 1000, 3000, "b"), sorted("b", "drive", 1000, 2000),
                                         sorted("c", "Drive", 2000, std::nullopt, "a"), sorted("d", "Shot", 3000, 3000)};
    using C = SorterColumn;
    struct Case {
        C column;
        bool ascending;
        std::vector<std::string> ids;
    };
    // Descending is not the ascending list reversed: a and d are both "Shot" and keep that order
    // both ways. Category order is case-sensitive, so "drive" follows "Shot". A missing end counts
    // as duration zero, which ties c with d, and missing notes sort as empty text.
    const std::vector<Case> cases = {
        {C::startTime, true, {"a", "b", "c", "d"}},  {C::startTime, false, {"d", "c", "a", "b"}},
        {C::category, true, {"c", "a", "d", "b"}},   {C::category, false, {"b", "a", "d", "c"}},
        {C::duration, true, {"c", "d", "b", "a"}},   {C::duration, false, {"a", "b", "c", "d"}},
        {C::notes, true, {"b", "d", "c", "a"}},      {C::notes, false, {"a", "c", "b", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(moments, SorterRules::rows(moments, "", c.column, c.ascending)), c.ids)
            << static_cast<int>(c.column) << c.ascending;
}

TEST(SorterTable, SearchCategoryThenNotesIgnoringCase) {
    const std::vector<Moment> moments = {sorted("a", "Offense", 0, 1), sorted("b", "Drive", 1, 2, "Hand-off at the top"),
                                         sorted("c", "Defense", 2, 3), sorted("d", "Drive", 3, 4, " spaced")};
    // "OFF" finds a by its category and b by "Hand-off" in its notes.
    EXPECT_EQ(idsOf(moments, SorterRules::rows(moments, "OFF", SorterColumn::startTime, true)),
              (std::vector<std::string>{"a", "b"}));
    // Trimming the space would leave an empty search, which matches all four rows; untrimmed, it
    // finds just the notes that contain a space.
    EXPECT_EQ(idsOf(moments, SorterRules::rows(moments, " ", SorterColumn::startTime, true)),
              (std::vector<std::string>{"b", "d"})); // used as typed
}

TEST(SorterTable, DotColours) {
    // The name is trimmed and compared without regard to case before a colour is chosen; an
    // unknown category gives no colour at all.
    EXPECT_EQ(SorterRules::categoryColor("  transition ", {}), "f5c14e");
    EXPECT_EQ(SorterRules::categoryColor("Offense", {}), "5adc8c");
    EXPECT_EQ(SorterRules::categoryColor("Defense", {}), "ff5252");
    EXPECT_EQ(SorterRules::categoryColor("Rebound", {}), std::nullopt);
    const auto sides = SorterRules::exactSides({sorted("a", "Offense", 0, 1)});
    EXPECT_EQ(SorterRules::categoryColor("Offense", sides), "5adc8c");
    // Clicking the current column flips its direction, while a click on another column starts
    // ascending whatever the old direction was.
    const auto header = SorterRules::afterHeaderClick(SorterColumn::startTime, true, SorterColumn::startTime);
    EXPECT_EQ(header, std::make_pair(SorterColumn::startTime, false));
    EXPECT_EQ(SorterRules::afterHeaderClick(SorterColumn::startTime, false, SorterColumn::duration),
              std::make_pair(SorterColumn::duration, true));
}

} // namespace
} // namespace vantorel
