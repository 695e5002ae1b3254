/*
 * Checks how query requests are answered from a real database: game references become ids, the
 * moments of those games are read, and player links become names. The tests decode JSON arguments,
 * run them against the seeded analysis through the fixture's query(), and compare rows, moments
 * and failure messages. Expected counts follow from the seed rows, so a change to the seed changes
 * the numbers here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssistantAnalysis.h"
#include "assistant/MomentQueryService.h"

namespace vantorel {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using Row = MomentQuery::Row;
using Service = MomentQueryService;

class MomentQueryServiceTest : public test::AssistantAnalysisTest {
protected:
    // Arguments must decode: value() throws on a refused request, which fails the test at once.
    MomentQuery::ToolRequest request(const char* arguments) {
        return MomentQuery::ToolRequest::decode(json::parse(arguments)).value();
    }
    std::expected<MomentQuery::Result, Service::Failure>
    query(const char* arguments, const std::optional<Service::PlayerNames>& names = std::nullopt) {
        return Service::query(request(arguments), "PA", db(), names);
    }
};

TEST_F(MomentQueryServiceTest, ResolvesGamesByExactIdOrByDisplayNameInAnyCase) {
    const auto games = db().getGames("PA").value();
    struct Case {
        std::vector<std::string> references;
        std::vector<std::string> ids;
    };
    // Names match as a whole in any case, without trimming, while ids must match exactly, so "g1"
    // finds nothing. Results follow the order of the references, unmatched ones are skipped, and
    // "G1" with "opener" gives one id because both mean the same game.
    for (const Case& c : std::initializer_list<Case>{
             {{"OPENER"}, {"G1"}},
             {{"Open"}, {}},
             {{" Opener"}, {}},
             {{"g1"}, {}},
             {{"G1", "opener"}, {"G1"}},
             {{"Final", "Semis", "G1"}, {"G2", "G1"}},
             {{"Opener (2)"}, {}},
         }) {
        EXPECT_EQ(Service::resolveGameIds(c.references, games), c.ids) << testing::PrintToString(c.references);
    }
}

TEST_F(MomentQueryServiceTest, ReadsTheAnalysisMomentsPlayersAndGameNames) {
    const auto result = query(R"({"group_by": ["@player"], "select": "moments"})");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->momentsInScope, 4); // the running moment too, never the other analysis's
    // M3 has no player link and M4 has just the unknown one, which makes the two "(none)" moments.
    // M1 and M2 both count for Jo Smith although M1's link stores the id in lower case.
    EXPECT_EQ(result->games, (std::vector<std::string>{"Final", "Opener"}));
    // Without a names map the analysis's own roster names players; the unknown link is left out.
    EXPECT_THAT(result->rows, ElementsAre(Row{{{"@player", "#7 Jo Smith"}}, 2}, Row{{{"@player", "(none)"}}, 2},
                                          Row{{{"@player", "#23 Al Ray"}}, 1}));
    ASSERT_EQ(result->moments.size(), 4u);
    EXPECT_EQ(result->moments[0].id, "M1");
    EXPECT_EQ(result->moments[0].game, "Opener");
    EXPECT_EQ(result->moments[0].note, "Full-court Press");
    EXPECT_TRUE(result->moments[0].starred);
    // M4 starts at 3000 ms and M2 at 65000, so M4 comes second although it belongs to the other
    // game.
    EXPECT_EQ(result->moments[1].id, "M4");
    EXPECT_TRUE(result->moments[1].players.empty());

    // A names map replaces the roster, so Al Ray disappears. M1 still counts once, for Jo, and the
    // lower-case key also matches M2's upper-case link.
    const auto named = query(R"({"group_by": ["@player"]})",
                             Service::PlayerNames{{"00000000-0000-0000-0000-0000000000aa", "Jo"}});
    EXPECT_THAT(named->rows, ElementsAre(Row{{{"@player", "(none)"}}, 2}, Row{{{"@player", "Jo"}}, 2}));
}

TEST_F(MomentQueryServiceTest, ScopesToTheNamedGamesAndDropsNamesThatMatchNothing) {
    const auto result = query(R"({"games": ["Final", "Semis"], "group_by": ["Result"]})");
    ASSERT_TRUE(result.has_value());
    // Final holds M3, with two Result values, and M4, with none. Two moments therefore give three
    // rows of one, tied and so ordered by text.
    EXPECT_EQ(result->games, std::vector<std::string>{"Final"});
    EXPECT_EQ(result->momentsInScope, 2);
    EXPECT_THAT(result->rows, ElementsAre(Row{{{"Result", "(none)"}}, 1}, Row{{{"Result", "And-one"}}, 1},
                                          Row{{{"Result", "Made"}}, 1}));

    // An empty list means no restriction, unlike a list in which nothing matches, which is a
    // failure that names the games on offer.
    EXPECT_EQ(query(R"({"games": []})")->momentsInScope, 4);
    EXPECT_EQ(query(R"({"games": ["Semis", "Quarters"]})").error().message,
              "No game matched Semis, Quarters. This analysis has: Opener, Final.");
}

TEST_F(MomentQueryServiceTest, RepeatedDisplayNamesShareOneGameEntry) {
    run("UPDATE games SET name = 'Opener' WHERE game_id = 'G2'");
    const auto games = db().getGames("PA").value();
    // With both games called Opener, the name resolves to the first one alone. The scope below is
    // therefore M1 and M2, not all four moments.
    EXPECT_EQ(Service::resolveGameIds({"opener"}, games), std::vector<std::string>{"G1"});
    const auto result = query(R"({})");
    EXPECT_EQ(result->games, std::vector<std::string>{"Opener"});
    EXPECT_EQ(query(R"({"games": ["Opener"]})")->momentsInScope, 2);
}

TEST_F(MomentQueryServiceTest, AnAnalysisWithoutGamesFailsWhateverTheRequest) {
    // The missing games are reported before any name is matched, and an unknown analysis id gives
    // the same failure as an empty analysis.
    const Service::Failure noGames{"This analysis has no games yet."};
    EXPECT_EQ(Service::query(request(R"({"games": ["Opener"]})"), "EMPTY", db(), std::nullopt).error(), noGames);
    EXPECT_EQ(Service::list(MomentQuery::ListRequest{}, "EMPTY", db(), std::nullopt).error(), noGames);
    EXPECT_EQ(Service::query(request("{}"), "NO SUCH ANALYSIS", db(), std::nullopt).error(), noGames);
}

TEST_F(MomentQueryServiceTest, ListsAColumnOverTheChosenGames) {
    // The column is found in any case and reported in its stored spelling. Made counts 1 because
    // M3's Made lies in the other game.
    const auto listing = Service::list(MomentQuery::ListRequest{"RESULT", std::vector<std::string>{"opener"}, 200},
                                       "PA", db(), std::nullopt);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->column, "Result");
    EXPECT_EQ(listing->values, (std::vector<MomentQuery::ValueCount>{{"Made", 1}, {"Missed", 1}}));
    EXPECT_EQ(listing->games, std::vector<std::string>{"Opener"});
}

} // namespace
} // namespace vantorel
