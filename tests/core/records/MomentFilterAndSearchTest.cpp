#include "records/MomentFilterEngine.h"
#include "records/MomentSearch.h"

#include <gtest/gtest.h>

using namespace vantorel;
using IdSet = MomentFilterEngine::IdSet;

TEST(MomentFilterEngine, ReferenceChipsJoinByAndUnionChipsByOr) {
    const IdSet all = {"1", "2", "3", "4"};
    struct Case {
        std::vector<IdSet> reference, unions;
        IdSet expected;
    } cases[] = {
        {{}, {}, all},
        {{{}}, {}, {}},
        {{}, {{"1", "2"}, {"2", "3"}}, {"1", "2", "3"}},
        {{{"2", "4"}}, {{"1", "2"}, {"2", "3"}}, {"2"}},
        {{{"1", "2", "3"}, {"2", "3", "9"}}, {}, {"2", "3"}},
        {{}, {{}, {}}, {}},
        {{{"9"}}, {{"9"}}, {}}, // ids outside the candidates never appear
    };
    for (const auto& c : cases) EXPECT_EQ(MomentFilterEngine::workingSet(all, c.reference, c.unions), c.expected);
}

TEST(MomentFilterEngine, OverlapCountsIdsInBothSets) {
    EXPECT_EQ(MomentFilterEngine::overlapCount({"1", "2", "3"}, {"2", "3", "4"}), 2u);
    EXPECT_EQ(MomentFilterEngine::overlapCount({"1"}, {}), 0u);
    EXPECT_EQ(MomentFilterEngine::overlapCount({"a"}, {"A"}), 0u);
}

TEST(MomentSearch, MatchesOneContiguousPieceFoldingOnlyCase) {
    using Fields = MomentSearch::Fields;
    struct Case {
        const char* query;
        Fields fields;
        bool matches;
    } cases[] = {
        {"made 3", {"Made 3PT"}, true},
        {"3 made", {"Made 3PT"}, false},
        {" Rebound\t", {"Defensive rebound"}, true},
        {" \t\n", {}, true},
        {"\u3000", {std::nullopt}, true},                 // ideographic space is white space
        {"steal", {std::nullopt, "", "Steal"}, true},
        {"steal", {std::nullopt, ""}, false},
        {"e", {"caf\u00e9"}, false},                        // accents count
        {"cafe", {"cafe\u0301"}, false},                    // also when spelt with a combining mark
        {"CAF\u00c9", {"cafe\u0301 noir"}, true},           // canonically equivalent spellings match
        {"\u00c9QUIPE", {"\u00e9quipe"}, true},
        {"stra\u00dfe", {"STRASSE"}, true},                 // full case folding
        {"\u0394\u0395\u039b\u03a4\u0391", {"\u03b4\u03ad\u03bb\u03c4\u03b1 \u03b4\u03b5\u03bb\u03c4\u03b1"}, true},
        {"ab", {"a"}, false},
        // Characters that fold or normalise into ASCII, beside ones that do not.
        {"k", {"\u212a"}, true},                          // Kelvin sign
        {"file", {"\ufb01le"}, true},                     // the fi ligature
        {";", {"\u037e"}, true},                          // Greek question mark
        {"au", {"Caf\u00e9 au lait"}, true},
        {"cafe", {"CAF\u00c9 au lait"}, false},
        {"a", {"a\u0308"}, false},                        // a with a combining diaeresis is \u00e4
        {"a", {"a\u0308 la"}, true},
        {"ss", {"Stra\u00dfe"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MomentSearch::matches(c.query, c.fields, "en"), c.matches) << c.query;
        // The same fields prepared once answer the same.
        const MomentSearch::Query query(c.query, "en");
        MomentSearch::Prepared prepared;
        for (const auto& field : c.fields)
            if (field) prepared.add(*field);
        ASSERT_TRUE(query.canMatchPrepared());
        EXPECT_EQ(query.matches(prepared), c.matches) << c.query;
    }
}

// Prepared fields stay apart: a query never spans two, and a mark opening the next field does
// not attach to the last one.
TEST(MomentSearch, PreparedFieldsMatchOneByOne) {
    const auto prepared = [](std::vector<std::string> fields) {
        MomentSearch::Prepared texts;
        for (const auto& field : fields) texts.add(field);
        return texts;
    };
    EXPECT_FALSE(MomentSearch::Query("ab", "en").matches(prepared({"a", "b"})));
    EXPECT_FALSE(MomentSearch::Query("\u00e9a", "en").matches(prepared({"caf\u00e9", "au"})));
    EXPECT_TRUE(MomentSearch::Query("a", "en").matches(prepared({"a", "\u0308la"})));
    EXPECT_TRUE(MomentSearch::Query("\u00e9", "en").matches(prepared({"x", "E\u0301"})));
    EXPECT_FALSE(MomentSearch::Query("x", "en").matches(prepared({"", "y"})));
    // The Turkish rules fold ASCII letters apart: such a query matches the fields themselves.
    EXPECT_FALSE(MomentSearch::Query("ISTANBUL", "tr_TR").canMatchPrepared());
}

TEST(MomentSearch, TurkishFoldsDottedAndDotlessI) {
    EXPECT_TRUE(MomentSearch::matches("\u0130stanbul", {"istanbul"}, "tr_TR"));
    EXPECT_FALSE(MomentSearch::matches("ISTANBUL", {"istanbul"}, "tr_TR"));
    EXPECT_TRUE(MomentSearch::matches("ISTANBUL", {"istanbul"}, "en_US"));
}

TEST(MomentSearch, MatchingIdsKeepsEveryIdForAnEmptyQuery) {
    const std::unordered_map<std::string, MomentSearch::Fields> fields = {
        {"a", {"Made Basket"}}, {"b", {std::nullopt, "made free throw"}}, {"c", {}}, {"d", {"", std::nullopt}}};
    EXPECT_EQ(MomentSearch::matchingIds("  ", fields, "en"), (std::unordered_set<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(MomentSearch::matchingIds("MADE", fields, "en"), (std::unordered_set<std::string>{"a", "b"}));
    EXPECT_EQ(MomentSearch::matchingIds("zzz", fields, "en"), std::unordered_set<std::string>{});
}
