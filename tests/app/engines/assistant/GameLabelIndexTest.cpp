/*
 * Builds label indexes from a few games and reads them back in both directions, id to label and
 * label to id. The game and labels helpers keep the cases short: one makes a game from its id,
 * name, display order and day, the other lists the labels in index order. Together the cases fix
 * the sort order, the numbering of repeated names, the fallback for unnamed games and how
 * forgiving a lookup is.
 */
#include <gtest/gtest.h>

#include "engines/assistant/GameLabelIndex.h"

namespace vantorel {
namespace {

Game game(std::string id, std::optional<std::string> name, int64_t order, double day) {
    Game g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.displayOrder = order;
    // Day 0 is 2026-01-01 00:00 UTC, and day 5 falls five times 86,400 seconds later.
    g.gameDate = Date::fromUnixSeconds(1'767'225'600.0 + day * 86'400.0);
    return g;
}

std::vector<std::string> labels(const GameLabelIndex& index) {
    std::vector<std::string> result;
    for (const auto& entry : index.entries()) result.push_back(entry.label);
    return result;
}

TEST(GameLabelIndex, OrdersByDisplayOrderThenDateAndNumbersRepeatedNames) {
    // Display order 0 holds three games named Derby, which their dates sort as early, late, third.
    // The last game's own name, Derby (2), is by then the label of late, so it gets a suffix of
    // its own: Derby (2) (2).
    const GameLabelIndex index({game("late", "Derby", 0, 5), game("second", "Cup", 1, 0), game("early", "Derby", 0, 1),
                                game("third", "Derby", 0, 9), game("named2", "Derby (2)", 2, 0)});
    EXPECT_EQ(labels(index), (std::vector<std::string>{"Derby", "Derby (2)", "Derby (3)", "Cup", "Derby (2) (2)"}));
    EXPECT_EQ(index.gameIds(), (std::vector<std::string>{"early", "late", "third", "second", "named2"}));
    EXPECT_EQ(index.idsByLabel().size(), 5u);
    EXPECT_EQ(index.label("late"), "Derby (2)");
    EXPECT_EQ(index.label("missing"), std::nullopt);

    // A game named like a later suffix takes it when it comes first; the duplicate moves on.
    const GameLabelIndex clash({game("a", "D", 0, 0), game("b", "D (2)", 0, 1), game("c", "D", 0, 2)});
    EXPECT_EQ(labels(clash), (std::vector<std::string>{"D", "D (2)", "D (3)"}));

    // Equal in both keys: the order given stays.
    const GameLabelIndex ties({game("x", "Same", 0, 0), game("y", "Same", 0, 0)});
    EXPECT_EQ(ties.gameIds(), (std::vector<std::string>{"x", "y"}));

    // Labels differing only in case are both kept.
    const GameLabelIndex cased({game("u", "EAGLES", 0, 0), game("l", "eagles", 0, 1)});
    EXPECT_EQ(labels(cased), (std::vector<std::string>{"EAGLES", "eagles"}));
    EXPECT_EQ(cased.gameId("eagles"), "l");
    // Neither label matches exactly, so the case-blind lookup answers with the first game in index
    // order.
    EXPECT_EQ(cased.gameId("Eagles"), "u");
}

TEST(GameLabelIndex, UnnamedGamesAreLabelledByTheirDisplayName) {
    auto home = game("h", std::nullopt, 0, 0);
    home.opponentTeamId = "Eagles";
    home.isHomeGame = true;
    auto blank = game("b", "", 1, 0);
    const GameLabelIndex index({home, blank});
    EXPECT_EQ(index.entries()[0].label, home.displayName());
    EXPECT_EQ(index.entries()[1].label, blank.displayName());
    EXPECT_NE(index.entries()[1].label, "");
}

TEST(GameLabelIndex, LooksLabelsUpForgivingCaseOnly) {
    const GameLabelIndex index({game("g1", "Home vs Lakers", 0, 0), game("g2", "Away", 1, 0)});
    struct Case {
        const char* label;
        std::optional<std::string> id;
    };
    const Case cases[] = {{"Home vs Lakers", "g1"}, {"home VS lakers", "g1"}, {"Home vs Lakers ", std::nullopt},
                          {"Home", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(index.gameId(c.label), c.id) << c.label;

    // Ids follow the order of the request, not of the index, and a game asked for twice appears
    // once. Unmatched labels keep their repeats.
    const auto resolved = index.resolve({"away", "Home vs Lakers", "Nope", "HOME VS LAKERS", "Away", "Nope"});
    EXPECT_EQ(resolved.gameIds, (std::vector<std::string>{"g2", "g1"}));
    EXPECT_EQ(resolved.unmatched, (std::vector<std::string>{"Nope", "Nope"}));

    const GameLabelIndex empty({});
    EXPECT_TRUE(empty.entries().empty());
    EXPECT_TRUE(empty.gameIds().empty());
    EXPECT_EQ(empty.gameId("x"), std::nullopt);
    EXPECT_TRUE(empty.resolve({}).gameIds.empty());
}

} // namespace
} // namespace vantorel
