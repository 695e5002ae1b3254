/*
 * Runs the assistant's two tools against a small analysis in a database and compares the JSON text
 * they return. A call takes a tool name and raw arguments, and gives back JSON with an error flag.
 * Bad names, unreadable arguments and failed lookups all travel through that same output, so the
 * caller needs no exception handling. The runner keeps no results between calls, so data changed
 * in between shows up in the next answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssistantAnalysis.h"
#include "assistant/AIToolRunner.h"

namespace vantorel {
namespace {

using nlohmann::json;
using testing::HasSubstr;
using testing::StartsWith;

class AIToolRunnerTest : public test::AssistantAnalysisTest {
protected:
    // The default project holds two games with four moments, which the expected counts below rely
    // on.
    AIToolRunner runner(const std::string& projectId = "PA") { return AIToolRunner{projectId, db(), std::nullopt}; }
};

TEST_F(AIToolRunnerTest, AnswersBothToolsAsCompactJsonWithSortedKeys) {
    struct Case {
        const char* tool;
        const char* arguments;
        const char* answer;
    };
    // Answers are compared as whole strings, so key order and spacing count. A game can be named
    // by its name or its id: G1 comes back as Opener. With limit 1, one of two categories is
    // listed and truncated reports both numbers. For Ungrouped, one moment with Screen and one
    // without a value add up to the two in scope.
    for (const Case& c : std::initializer_list<Case>{
             {"query_moments", R"({"where": [{"column": "Result", "any_of": "made"}]})",
              R"({"matched_moments":2,"scope":{"games":["Final","Opener"],"moments_in_scope":4}})"},
             {"query_moments", R"({"games": ["Final"], "group_by": ["@starred"]})",
              R"({"matched_moments":2,"rows":[{"@starred":"false","moments":2}],)"
              R"("scope":{"games":["Final"],"moments_in_scope":2}})"},
             {"list_values", R"({"column": "@category", "limit": 1})",
              R"({"column":"@category","scope":{"games":["Final","Opener"],"moments_in_scope":4},)"
              R"("truncated":{"shown":1,"total":2},"values":[{"moments":3,"value":"Offense"}]})"},
             {"list_values", R"({"column": "Ungrouped", "games": ["G1"]})",
              R"({"column":"Ungrouped","moments_with_no_value":1,"scope":{"games":["Opener"],"moments_in_scope":2},)"
              R"("values":[{"moments":1,"value":"Screen"}]})"},
         }) {
        const auto output = runner().run(c.tool, std::string_view(c.arguments));
        EXPECT_EQ(output, (AIToolRunner::Output{c.answer, false})) << c.tool << " " << c.arguments;
    }
}

TEST_F(AIToolRunnerTest, EveryProblemIsAnErrorObjectNeverAThrow) {
    struct Case {
        std::string project;
        const char* tool;
        const char* arguments;
        // Only the start is compared, which leaves out the JSON parser's own description of the
        // fault.
        std::string errorStarts;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"PA", "Query_Moments", "{}",
              R"(Unknown tool "Query_Moments". This app supports: query_moments, list_values.)"},
             {"PA", "", "{}", R"(Unknown tool "". This app supports: query_moments, list_values.)"},
             {"PA", "query_moments", "not json", "Could not read those arguments: The data is not valid JSON: "},
             {"PA", "list_values", "", "Could not read those arguments: The data is not valid JSON: "},
             {"PA", "query_moments", R"({"where": [{"any_of": "x"}]})", "Could not read those arguments: No value "},
             {"PA", "query_moments", R"({"select": "all"})",
              R"(Could not read those arguments: select must be "counts" or "moments", got "all")"},
             {"PA", "list_values", R"([])", "Could not read those arguments: Expected an object"},
             {"EMPTY", "list_values", "{}", "This analysis has no games yet."},
             {"PA", "query_moments", R"({"games": ["Semis"]})",
              "No game matched Semis. This analysis has: Opener, Final."},
         }) {
        const auto output = AIToolRunner{c.project, db(), std::nullopt}.run(c.tool, std::string_view(c.arguments));
        EXPECT_TRUE(output.isError) << c.tool << " " << c.arguments;
        // Parsing proves that the error text was escaped properly; a broken answer would throw and
        // fail the test.
        const auto answer = json::parse(output.json);
        // The error must be the sole key, with no partial result beside it.
        ASSERT_EQ(answer.size(), 1u) << output.json;
        EXPECT_THAT(answer.at("error").get<std::string>(), StartsWith(c.errorStarts)) << output.json;
    }
}

TEST_F(AIToolRunnerTest, ReadsEachCallAfreshAndTakesBytesAsText) {
    // One runner serves all the calls below, so a result kept from an earlier call would show.
    const auto tool = runner();
    const std::string arguments = R"({"where": [{"column": "@note_contains", "any_of": "PRESS"}]})";
    const std::vector<uint8_t> bytes(arguments.begin(), arguments.end());
    EXPECT_EQ(tool.run("query_moments", bytes), tool.run("query_moments", std::string_view(arguments)));
    EXPECT_THAT(tool.run("query_moments", bytes).json, StartsWith(R"({"matched_moments":1,)"));

    // This is the fixture's SQL helper, not the tool call. The new note matches PRESS despite its
    // lower case, which raises the count from 1 to 2.
    run("UPDATE tags SET notes = 'press again' WHERE tag_id = 'M2'");
    EXPECT_THAT(tool.run("query_moments", bytes).json, StartsWith(R"({"matched_moments":2,)"));

    // Names that carry a slash come back with it escaped.
    run("UPDATE games SET name = 'Home 1/2' WHERE game_id = 'G1'");
    // Compared as raw text, because parsing would turn the escaped slash back into a plain one and
    // hide the difference.
    EXPECT_THAT(tool.run("list_values", std::string_view("{}")).json, HasSubstr(R"("Home 1\/2")"));
}

} // namespace
} // namespace vantorel
