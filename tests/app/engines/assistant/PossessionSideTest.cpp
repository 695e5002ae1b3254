/*
 * Checks how category names are assigned to offense or defense, and how possession totals and AI
 * layers are read from them. A name can give a side exactly or as a synonym, and the set from
 * exactPossessionSides decides whether synonyms still count. The same precedence returns in the
 * filter and in possessionTotals, which falls back to the AI draft when the coach's tags lack a
 * side. The AIPossessionLayers tests cover the text of result layers, rebound counts and
 * translated category names.
 */
#include <gtest/gtest.h>

#include "engines/assistant/AIPossessionLayers.h"
#include "engines/assistant/PossessionSide.h"

namespace vantorel {
namespace {

using Side = std::optional<PossessionSide>;
constexpr auto offense = PossessionSide::offense;
constexpr auto defense = PossessionSide::defense;

TEST(PossessionSide, NamesASideByExactNameOrSynonym) {
    struct Case {
        const char* name;
        Side exact;
        Side synonym;
    };
    // Case is ignored and surrounding spaces and tabs are trimmed, but a trailing newline is not.
    // The whole name has to match: Offense team, the plural Offenses and the hyphenated half-court
    // offence give no side at all.
    const Case cases[] = {
        {"Offense", offense, offense},          {" offense\t", offense, offense},
        {"OFFENSE", offense, offense},          {"Defense", defense, defense},
        {"Offense team", {}, {}},               {"half-court offence", {}, {}},
        {"Half Court Offence", {}, offense},    {"Press Break", {}, offense},
        {"Defensive Set", {}, defense},         {"Out of Possession", {}, defense},
        {"Offenses", {}, {}},                   {"offense\n", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exactPossessionSide(c.name), c.exact) << c.name;
        EXPECT_EQ(possessionSideOfCategory(c.name), c.synonym) << c.name;
    }
}

TEST(PossessionSide, AnExactNameInPlayOutranksItsSynonyms) {
    // With Offense itself in play, Half Court Offence loses its side, so the two are not both
    // taken as offense. Without it, the synonym stands in for the side.
    const auto withExact = exactPossessionSides({"Offense", "Half Court Offence"});
    EXPECT_EQ(possessionSide("Offense", withExact), offense);
    EXPECT_EQ(possessionSide("Half Court Offence", withExact), std::nullopt);
    EXPECT_EQ(possessionSide("Half Court Offence", exactPossessionSides({"Half Court Offence"})), offense);
}

TEST(PossessionSide, FilterMatching) {
    const std::vector<std::string> selectsDefense{"Defense"};
    // Neither name is an exact side, so this set is empty of sides and synonyms still count.
    const auto noExact = exactPossessionSides({"Press Break", "Defensive Set"});
    const auto exactDefense = exactPossessionSides({"Defense", "Defensive Set"});
    EXPECT_FALSE(possessionSideMatches("Press Break", selectsDefense, noExact));
    EXPECT_TRUE(possessionSideMatches("Defensive Set", selectsDefense, noExact));
    // The same category matched one check earlier. Only the presence of an exact Defense category
    // has changed, and that switches the synonym off.
    EXPECT_FALSE(possessionSideMatches("Defensive Set", selectsDefense, exactDefense));
    EXPECT_TRUE(possessionSideMatches("defense", selectsDefense, exactDefense));
    // The side rule looks for the raw value exactly; lower case only matches by name.
    EXPECT_FALSE(possessionSideMatches("Press Break", {"offense"}, {}));
    EXPECT_TRUE(possessionSideMatches("OFFENSE", {"offense"}, {}));
}

// The aggregate takes the time of the longest possession before its length, so the last two
// arguments swap places here.
CategoryStats stats(int64_t count, double total, double longest, const char* at = "0:00") {
    return {count, total, at, longest};
}

TEST(PossessionSide, TotalsTakeExactNamesThenSidesThenAIDraft) {
    using Table = std::map<std::string, CategoryStats>;
    struct Case {
        const char* what;
        Table table;
        std::optional<PossessionSource> source;
        int64_t offenseCount = 0;
        int64_t defenseCount = 0;
    };
    // Counts show which rows were used. In the first case offense stays at 10, as Press Break is
    // left out beside an exact Offense; in the synonym case it is 3 + 2 = 5. Coach-named needs
    // both exact names in their usual spelling, so lower-case names or one exact side beside a
    // synonym count as coach buttons. Where Offense has no coach defense to pair with, both sides
    // come from the AI draft, giving 4 rather than 1.
    const Case cases[] = {
        {"exact names", {{"Offense", stats(10, 300, 40)}, {"Defense", stats(8, 200, 30)}, {"Press Break", stats(1, 5, 5)}},
         PossessionSource::coachNamed, 10, 8},
        {"lower-case names are side names", {{"offense", stats(2, 20, 10)}, {"defense", stats(3, 30, 10)}},
         PossessionSource::coachButtons, 2, 3},
        {"synonyms merge per side",
         {{"Transition Offence", stats(3, 40, 20)}, {"Set Play", stats(2, 30, 20)}, {"Defensive Set", stats(4, 50, 15)}},
         PossessionSource::coachButtons, 5, 4},
        {"exact offense outranks its synonyms",
         {{"Offense", stats(1, 10, 10)}, {"Press Break", stats(7, 70, 10)}, {"Defence", stats(2, 20, 10)}},
         PossessionSource::coachButtons, 1, 2},
        {"AI draft when one coach side is missing",
         {{"Offense", stats(1, 10, 10)}, {"AI Offense", stats(4, 40, 10)}, {"AI Defense", stats(3, 30, 10)}},
         PossessionSource::aiDraft, 4, 3},
        {"one AI side alone", {{"AI Offense", stats(4, 40, 10)}}, std::nullopt},
        {"nothing of a side", {{"Rebound", stats(4, 40, 10)}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto totals = possessionTotals(c.table);
        ASSERT_EQ(totals.has_value(), c.source.has_value()) << c.what;
        // Cases without a source expect no totals, and leaving here keeps the empty source from
        // being dereferenced below.
        if (!totals) continue;
        EXPECT_EQ(totals->source, *c.source) << c.what;
        EXPECT_EQ(totals->offense.count, c.offenseCount) << c.what;
        EXPECT_EQ(totals->defense.count, c.defenseCount) << c.what;
    }
    // Merging adds the totals, 40 + 30 = 70, but takes the larger of the longest times. Both are
    // 20 here, so either start time would do and the check only asks that one is present.
    const auto merged = possessionTotals({{"Transition Offence", stats(3, 40, 20, "1:00")},
                                          {"Set Play", stats(2, 30, 20, "2:00")},
                                          {"Defence", stats(1, 1, 1)}});
    ASSERT_TRUE(merged);
    EXPECT_DOUBLE_EQ(merged->offense.totalS, 70);
    EXPECT_DOUBLE_EQ(merged->offense.longestS, 20);
    EXPECT_FALSE(merged->offense.longestAt.empty());
}

TEST(AIPossessionLayers, EndingLabelsReadBack) {
    // Points are ignored when nothing was scored. A missing point count leaves the suffix off,
    // while zero is a real value and is written out.
    EXPECT_EQ(AIPossessionLayers::endingLabel(3, false), "No Score");
    EXPECT_EQ(AIPossessionLayers::endingLabel(std::nullopt, true), "Made Basket");
    EXPECT_EQ(AIPossessionLayers::endingLabel(0, true), "Made Basket +0");

    using Ending = AIPossessionLayers::Ending;
    const auto result = [](std::optional<std::string> value) {
        return Layer{.layerType = AIPossessionLayers::kResultLayer, .value = std::move(value)};
    };
    struct Case {
        std::vector<Layer> layers;
        Ending ending;
    };
    // The made-basket prefix is case-sensitive, but the points after it are optional: a missing,
    // non-numeric or overflowing number still reads as a score without points. The first layer of
    // the result type decides, even when its value is empty, so a later No Score does not replace
    // it. Layers of another type, such as Result, are passed over.
    const Case cases[] = {
        {{result("Made Basket +3")}, Ending::score(3)},
        {{result("Made Basket + 2 ")}, Ending::score(2)},
        {{result("Made Basket")}, Ending::score()},
        {{result("Made Basket +")}, Ending::score()},
        {{result("Made Basket +x")}, Ending::score()},
        {{result("Made Basket +99999999999999999999")}, Ending::score()},
        {{result("made basket +3")}, Ending::unknown()},
        {{result("No Score")}, Ending::noScore()},
        {{result("Turnover/Stop")}, Ending::noScore()},
        {{result("Steal")}, Ending::unknown()},
        {{result(std::nullopt), result("No Score")}, Ending::unknown()},
        {{Layer{.layerType = "Result", .value = "No Score"}, result("Made Basket +2")}, Ending::score(2)},
        {{}, Ending::unknown()},
    };
    for (const auto& c : cases) EXPECT_EQ(AIPossessionLayers::ending(c.layers), c.ending);

    // Only the layer type with the AI suffix counts, so the plain Off. Rebound between the two is
    // not included.
    const std::vector<Layer> rebounds{{.layerType = "Off. Rebound (AI)"}, {.layerType = "Off. Rebound"},
                                      {.layerType = "Off. Rebound (AI)"}};
    EXPECT_EQ(AIPossessionLayers::offensiveReboundCount(rebounds), 2);
}

TEST(AIPossessionLayers, TranslatedCategoriesMapBackToTheirCanonicalNames) {
    const auto names = AIPossessionLayers::layerNames();
    // Canonical names map to themselves, so a category can be looked up without first knowing
    // whether it was translated.
    EXPECT_EQ(names.at("AI Offense"), "AI Offense");
    EXPECT_EQ(names.at("AI Defense"), "AI Defense");
    EXPECT_EQ(names.at("Attaque IA"), "AI Offense");
    EXPECT_EQ(names.at("Defensa IA"), "AI Defense");
    // Adding or losing a translated name changes this count.
    EXPECT_EQ(names.size(), 6u);
}

} // namespace
} // namespace vantorel
