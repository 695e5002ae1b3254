/*
 * Checks the query engine on moments held in memory, from decoding JSON arguments to filtering,
 * grouping, listing and writing the answer as JSON. Most cases go through Sample, which decodes
 * the arguments, turns them into a request with optional game ids and runs it over four fixed
 * moments. Names of games and players come from lookup functions in a context, so no database is
 * needed. The expected counts depend on the exact layers and players given to those four moments.
 */
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/MomentQuery.h"

namespace vantorel {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using Row = MomentQuery::Row;

// A layer with no value is legal: its type then shows up as a value of the "Ungrouped" column
// instead of forming a column of its own.
Layer layer(const std::string& type, std::optional<std::string> value) {
    return Layer{"", "", type, std::nullopt, std::move(value), {}};
}

Moment moment(const std::string& id, const std::string& game, const std::string& category, int64_t startMs,
              std::vector<Layer> layers = {}) {
    Moment m;
    m.id = id;
    m.gameId = game;
    m.momentCategory = category;
    m.startTimestampMs = startMs;
    m.layers = std::move(layers);
    return m;
}

// The lambdas capture the maps by value, so the context stays usable after the arguments are gone.
// An unknown game id gives nullopt, which makes the engine fall back to the id, and a moment
// without players gives an empty list.
MomentQuery::Context context(std::map<std::string, std::string> games,
                             std::map<std::string, std::vector<std::string>> players) {
    MomentQuery::Context c;
    c.gameName = [games](const std::string& id) -> std::optional<std::string> {
        const auto it = games.find(id);
        return it == games.end() ? std::nullopt : std::optional(it->second);
    };
    c.players = [players](const std::string& id) {
        const auto it = players.find(id);
        return it == players.end() ? std::vector<std::string>{} : it->second;
    };
    return c;
}

// A small game's worth of moments: two games, one moment of an unnamed game, players on some.
struct Sample {
    std::vector<Moment> moments;
    // The qualified name is needed because the member called context hides the function of the
    // same name inside the struct.
    MomentQuery::Context context = ::vantorel::context({{"g1", "Opener"}, {"g2", "Final"}},
                                                       {{"a", {"J. Smith", "A. Ray"}}, {"b", {"J. Smith"}}});
    Sample() {
        // Each moment covers its own case: a has two players and a layer without a value, b is the
        // plain one, c has two Result values, and d has no layers, an unnamed game and a negative
        // start.
        moments.push_back(moment("a", "g1", "Offense", 1000, {layer("Result", "Made"), layer("Screen", std::nullopt)}));
        moments.push_back(moment("b", "g1", "Defense", 65000, {layer("Result", "Missed")}));
        moments.push_back(moment("c", "g2", "Offense", 4505000, {layer("Result", "Made"), layer("Result", "And-one")}));
        moments.push_back(moment("d", "g3", "Offense", -5, {}));
        moments[0].isStarred = true;
        moments[0].notes = "Full-court Press";
    }
    // The ids in gameIds are taken as already resolved. With nullopt all four moments are in
    // scope, while a list that fits no moment leaves the scope empty.
    MomentQuery::Result run(const json& arguments, std::optional<std::vector<std::string>> gameIds = std::nullopt) {
        const auto request = MomentQuery::ToolRequest::decode(arguments);
        EXPECT_TRUE(request.has_value()) << request.error();
        return MomentQuery::run(request->request(std::move(gameIds)), moments, context);
    }
};

TEST(MomentQueryDecoding, LimitsAreClampedAndDefaultsApply) {
    struct Case {
        const char* arguments;
        int64_t limit;
    };
    // A missing or null limit becomes 200, and other whole numbers are clamped to 1 through 500.
    // The largest unsigned 64-bit value must end at 500: read as a signed number it would wrap to
    // -1 and end at 1. A float counts as whole when it has no fraction, as 3.0 does.
    for (const Case& c : std::initializer_list<Case>{{R"({})", 200},
                                                     {R"({"limit": null})", 200},
                                                     {R"({"limit": 0})", 1},
                                                     {R"({"limit": -4})", 1},
                                                     {R"({"limit": 1000})", 500},
                                                     {R"({"limit": 18446744073709551615})", 500},
                                                     {R"({"limit": 3})", 3},
                                                     {R"({"limit": 3.0})", 3}}) {
        const auto query = MomentQuery::ToolRequest::decode(json::parse(c.arguments));
        ASSERT_TRUE(query.has_value()) << c.arguments;
        EXPECT_EQ(query->limit, c.limit) << c.arguments;
        // Both decoders have to treat limit alike, so the same table runs through the listing
        // request too.
        const auto listing = MomentQuery::ListRequest::decode(json::parse(c.arguments));
        ASSERT_TRUE(listing.has_value()) << c.arguments;
        EXPECT_EQ(listing->limit, c.limit) << c.arguments;
    }
}

TEST(MomentQueryDecoding, ReadsEveryKeyAndTakesOneTextAsAListOfOne) {
    // Here any_of is a bare text in one clause and a list in the other, and both decode to lists.
    // The unknown key "extra" is ignored and does not cause a refusal.
    const auto request = MomentQuery::ToolRequest::decode(json::parse(
        R"({"games": ["Opener"], "where": [{"column": "Result", "any_of": "Made"}, {"column": "@player",
            "any_of": ["a", "b"]}], "group_by": ["@game"], "select": "moments", "extra": 1})"));
    ASSERT_TRUE(request.has_value()) << request.error();
    EXPECT_EQ(request->games, std::vector<std::string>{"Opener"});
    EXPECT_EQ(request->filters, (std::vector<MomentQuery::Clause>{{"Result", {"Made"}}, {"@player", {"a", "b"}}}));
    EXPECT_EQ(request->groupBy, std::vector<std::string>{"@game"});
    EXPECT_EQ(request->select, MomentQuery::Select::moments);
    // Decoding keeps games as the names that were written; the resolved ids enter when the request
    // is built.
    EXPECT_EQ(request->request(std::vector<std::string>{"g1"}).gameIds, std::vector<std::string>{"g1"});

    // An explicit null counts as an absent key, so the result equals a default request.
    const auto nulls = MomentQuery::ToolRequest::decode(json::parse(R"({"games": null, "where": null, "select": null})"));
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(*nulls, MomentQuery::ToolRequest{});
}

TEST(MomentQueryDecoding, RefusesArgumentsOfTheWrongShapeWithAReason) {
    struct Case {
        const char* arguments;
        const char* reasonHolds;
    };
    // The reason has to point at the offending place, with zero-based positions such as
    // where[0].any_of, so that the sender can correct it. A bare text is refused for games
    // although any_of accepts one, select is case-sensitive, and 2.5 is refused where 3.0 passes.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"select": "Moments"})", R"(select must be "counts" or "moments", got "Moments")"},
             {R"({"where": [{"any_of": ["Made"]}]})", "column"},
             {R"({"where": [{"column": "Result"}]})", "any_of"},
             {R"({"where": [{"column": "Result", "any_of": 3}]})", "where[0].any_of"},
             {R"({"where": [{"column": null, "any_of": "x"}]})", "where[0].column"},
             {R"({"games": "Opener"})", "games"},
             {R"({"group_by": [1]})", "group_by[0]"},
             {R"({"limit": "ten"})", "limit"},
             {R"({"limit": 2.5})", "limit"},
             {R"([1, 2])", "object"},
         }) {
        const auto request = MomentQuery::ToolRequest::decode(json::parse(c.arguments));
        ASSERT_FALSE(request.has_value()) << c.arguments;
        EXPECT_THAT(request.error(), HasSubstr(c.reasonHolds)) << c.arguments;
    }
    EXPECT_THAT(MomentQuery::ListRequest::decode(json::parse(R"({"column": 4})")).error(), HasSubstr("column"));
}

TEST(MomentQuery, FiltersCompareWholeValuesIgnoringCaseAndNotesBySubstring) {
    Sample s;
    struct Case {
        const char* where;
        std::vector<std::string> matched;
    };
    // Values in one any_of are alternatives, while separate clauses must all hold: offense fits a,
    // c and d, and And-one leaves c. An unnamed game is matched by its id. Empty note texts are
    // skipped, since an empty substring would fit any note. "(none)" is a label for output and
    // cannot be filtered on; its row has its own raw string delimiter because the text contains
    // the characters that would end a plain one.
    for (const Case& c : std::initializer_list<Case>{
             {R"([{"column": "result", "any_of": "MADE"}])", {"a", "c"}},
             {R"([{"column": "Result", "any_of": ["Made "]}])", {}},
             {R"([{"column": "Result", "any_of": []}])", {}},
             {R"([{"column": "@Player", "any_of": ["j. smith"]}])", {"a", "b"}},
             {R"([{"column": "@category", "any_of": "offense"}, {"column": "Result", "any_of": "And-one"}])", {"c"}},
             {R"([{"column": "@game", "any_of": ["opener", "g3"]}])", {"a", "b", "d"}},
             {R"([{"column": "@starred", "any_of": "true"}])", {"a"}},
             {R"([{"column": "Ungrouped", "any_of": "screen"}])", {"a"}},
             {R"([{"column": "@note_contains", "any_of": ["", "press"]}])", {"a"}},
             {R"([{"column": "@note_contains", "any_of": [""]}])", {}},
             {R"j([{"column": "Nowhere", "any_of": ["(none)"]}])j", {}},
         }) {
        auto arguments = json::object();
        arguments["where"] = json::parse(c.where);
        arguments["select"] = "moments";
        std::vector<std::string> ids;
        for (const auto& summary : s.run(arguments).moments) ids.push_back(summary.id);
        EXPECT_EQ(ids, c.matched) << c.where;
    }
}

TEST(MomentQuery, GroupsByUpToTwoColumnsCountingEveryCellAMomentBelongsTo) {
    Sample s;
    const auto byPlayer = s.run(json::parse(R"({"where": [{"column": "@category", "any_of": "Offense"}],
                                                "group_by": ["@player", "Result", "@game"]})"));
    // Three moments fill five cells. Moment a counts under both of its players, c under both of
    // its results, and d under "(none)" twice. The third column, @game, is dropped because
    // grouping stops at two.
    EXPECT_EQ(byPlayer.matchedMoments, 3);
    EXPECT_EQ(byPlayer.momentsInScope, 4);
    EXPECT_THAT(byPlayer.rows, ElementsAre(Row{{{"@player", "(none)"}, {"Result", "(none)"}}, 1},
                                           Row{{{"@player", "(none)"}, {"Result", "And-one"}}, 1},
                                           Row{{{"@player", "(none)"}, {"Result", "Made"}}, 1},
                                           Row{{{"@player", "A. Ray"}, {"Result", "Made"}}, 1},
                                           Row{{{"@player", "J. Smith"}, {"Result", "Made"}}, 1}));
    // This counts the moments with more than one value per column, which explains why the rows add
    // up to more than the matched moments: a for @player, c for Result.
    EXPECT_EQ(byPlayer.multiValued, (std::map<std::string, int64_t>{{"@player", 1}, {"Result", 1}}));
    EXPECT_TRUE(byPlayer.moments.empty());

    const auto byResult = s.run(json::parse(R"({"group_by": ["Result"]})"));
    // Rows go by falling count and then by text, which puts "(none)" ahead of "And-one" among the
    // ones.
    EXPECT_THAT(byResult.rows, ElementsAre(Row{{{"Result", "Made"}}, 2}, Row{{{"Result", "(none)"}}, 1},
                                           Row{{{"Result", "And-one"}}, 1}, Row{{{"Result", "Missed"}}, 1}));

    const auto missing = s.run(json::parse(R"({"group_by": ["Nowhere"]})"));
    // An unknown column is no failure: all four moments land in "(none)".
    EXPECT_THAT(missing.rows, ElementsAre(Row{{{"Nowhere", "(none)"}}, 4}));
    EXPECT_TRUE(missing.multiValued.empty());
    // When no moment matches there is no "(none)" row either, and the JSON leaves the key out.
    const auto nothing = s.run(json::parse(R"({"group_by": ["Nowhere"], "where": [{"column": "x", "any_of": "y"}]})"));
    EXPECT_TRUE(nothing.rows.empty());
    EXPECT_FALSE(nothing.jsonObject().contains("rows"));

    // The same name twice counts once; a row holds each column once.
    const auto twice = s.run(json::parse(R"({"group_by": ["@category", "@category"]})"));
    EXPECT_THAT(twice.rows, ElementsAre(Row{{{"@category", "Offense"}}, 3}, Row{{{"@category", "Defense"}}, 1}));
}

TEST(MomentQuery, ListsMomentsInStoredOrderUpToTheLimit) {
    Sample s;
    const auto three = s.run(json::parse(R"({"select": "moments", "limit": 3, "group_by": ["@game"]})"));
    ASSERT_EQ(three.moments.size(), 3u);
    // Truncation holds the number shown and the total. The rows are still filled, because group_by
    // works beside select "moments".
    EXPECT_EQ(three.truncated, (MomentQuery::Truncation{3, 4}));
    EXPECT_FALSE(three.rows.empty());
    const auto& first = three.moments[0];
    EXPECT_EQ(first, (MomentQuery::MomentSummary{"a", "Opener", "0:01", "Offense",
                                                 {{"Result", "Made"}, {"Ungrouped", "Screen"}},
                                                 {"J. Smith", "A. Ray"}, true, "Full-court Press"}));
    // 4505000 ms is 4505 seconds, or 75 minutes and 5 seconds; minutes do not roll over into
    // hours.
    EXPECT_EQ(three.moments[2].at, "75:05");
    // Several values of one column are joined in layer order, not sorted.
    EXPECT_EQ(three.moments[2].columns, (std::map<std::string, std::string>{{"Result", "Made, And-one"}}));

    const auto all = s.run(json::parse(R"({"select": "moments", "limit": 4})"));
    // A limit equal to the total cuts nothing, so no truncation is reported.
    EXPECT_FALSE(all.truncated.has_value());
    // The start of -5 ms is shown as zero. The moment has no game name of its own, yet the scope
    // lists its id g3, sorted after the capitalised names.
    EXPECT_EQ(all.moments[3].at, "0:00");
    EXPECT_FALSE(all.moments[3].game.has_value());
    EXPECT_EQ(all.games, (std::vector<std::string>{"Final", "Opener", "g3"}));

    const auto scoped = s.run(json::parse(R"({})"), std::vector<std::string>{"nowhere"});
    EXPECT_EQ(scoped.momentsInScope, 0);
    // Empty parts are left out of the JSON, but the two counts are written even at zero.
    EXPECT_EQ(scoped.jsonObject(), json::parse(R"({"scope": {"moments_in_scope": 0}, "matched_moments": 0})"));
}

TEST(MomentQuery, ListsAColumnsValuesOrSummarisesEveryColumn) {
    Sample s;
    const auto result = MomentQuery::list("result", std::nullopt, 2, s.moments, s.context);
    EXPECT_EQ(result.column, "Result");
    // Made occurs twice, And-one and Missed once each. With a limit of 2 the tie is settled by
    // text, so Missed is cut and the truncation says 2 of 3.
    EXPECT_EQ(result.values, (std::vector<MomentQuery::ValueCount>{{"Made", 2}, {"And-one", 1}}));
    EXPECT_EQ(result.truncated, (MomentQuery::Truncation{2, 3}));
    // Moment d is the one without a Result.
    EXPECT_EQ(result.momentsWithNoValue, 1);
    EXPECT_TRUE(result.columns.empty());

    const auto unknown = MomentQuery::list("Shot Clock", std::vector<std::string>{"g1"}, 200, s.moments, s.context);
    EXPECT_FALSE(unknown.column.has_value());
    EXPECT_EQ(unknown.note, "No column named \"Shot Clock\" in this analysis. These are the columns available.");
    // An unknown column yields a summary of the columns in scope, here moments a and b. The first
    // number counts distinct values and the second their occurrences: @player has two names used
    // three times. Layer columns come before the built-in ones.
    EXPECT_EQ(unknown.columns, (std::vector<MomentQuery::ColumnSummary>{{"Result", 2, 2},
                                                                        {"Ungrouped", 1, 1},
                                                                        {"@category", 2, 2},
                                                                        {"@player", 2, 3},
                                                                        {"@game", 1, 2},
                                                                        {"@starred", 2, 2}}));
    const auto written = unknown.jsonObject();
    EXPECT_FALSE(written.contains("values"));
    EXPECT_EQ(written["scope"], json::parse(R"({"moments_in_scope": 2, "games": ["Opener"]})"));
}

TEST(MomentQuery, WritesCompactJsonWithSortedKeysAndEscapedSlashes) {
    Sample s;
    s.moments[1].momentCategory = "Défense 1/2";
    const auto result = s.run(json::parse(R"({"where": [{"column": "@player", "any_of": "J. Smith"}],
                                              "group_by": ["@player"], "select": "moments", "limit": 1})"));
    const std::string text = result.jsonString();
    // The expected text stops inside the note, so the rest of its wording is not pinned. Keys come
    // in alphabetical order and there is no whitespace between them.
    EXPECT_THAT(text, StartsWith(R"({"matched_moments":2,"moments":[{"at":"0:01","category":"Offense",)"
                                 R"("columns":{"Result":"Made","Ungrouped":"Screen"},"game":"Opener","id":"a",)"
                                 R"("note":"Full-court Press","players":["J. Smith","A. Ray"],"starred":true}],)"
                                 R"("multi_valued":{"@player":1},"multi_valued_note":"Some moments carry)"));
    // The limit of 1 shortens the list of moments but not the rows, which still count both
    // matches.
    EXPECT_THAT(text, HasSubstr(R"("rows":[{"@player":"J. Smith","moments":2},{"@player":"A. Ray","moments":1}],)"
                                R"("scope":{"games":["Final","Opener","g3"],"moments_in_scope":4},"truncated":{"shown":1,"total":2}})"));

    // The accented letter is the same in filter and data, so just the case of the D differs. The
    // slash is written with a backslash, while the accent stays as plain UTF-8.
    const auto slash = s.run(json::parse(R"({"where": [{"column": "@category", "any_of": "défense 1/2"}],
                                             "select": "moments"})"));
    EXPECT_THAT(slash.jsonString(), HasSubstr(R"("category":"Défense 1\/2")"));
}

} // namespace
} // namespace vantorel
