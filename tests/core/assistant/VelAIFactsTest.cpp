/*
 * Checks how tagged moments become the JSON facts for the assistant, from game labels and
 * possession endings through category statistics to the project document and its fingerprint. The
 * plain tests build games, moments and layers in memory with the helpers below, so the expected
 * numbers can be worked out from the arguments. The project tests read the fixture's database
 * instead. They change rows with SQL between calls, so their steps build on each other and cannot
 * be reordered.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssistantAnalysis.h"
#include "assistant/VelAIGameFacts.h"
#include "assistant/VelAIGameLabels.h"
#include "assistant/VelAIPossessionLayers.h"
#include "assistant/VelAIProjectFacts.h"

namespace vantorel::test {
namespace {

using nlohmann::json;
using Ending = VelAIPossessionLayers::Ending;

Game game(std::string id, std::string name, int64_t displayOrder, double unixSeconds) {
    Game g;
    g.id = std::move(id);
    g.projectId = "P";
    g.name = std::move(name);
    g.displayOrder = displayOrder;
    g.gameDate = Date::fromUnixSeconds(unixSeconds);
    return g;
}

// The id is made of category and start, so two moments that agree in both also share an id.
Moment moment(std::string category, int64_t startMs, std::optional<int64_t> durationMs,
              std::vector<Layer> layers = {}) {
    Moment m;
    m.id = category + std::to_string(startMs);
    m.momentCategory = std::move(category);
    m.startTimestampMs = startMs;
    // Without a duration the end equals the start while durationMs stays unset, which gives the
    // statistics a moment of no length.
    m.endTimestampMs = startMs + durationMs.value_or(0);
    m.durationMs = durationMs;
    m.layers = std::move(layers);
    return m;
}

Layer layer(std::string type, std::optional<std::string> value) {
    Layer l;
    l.layerType = std::move(type);
    l.value = std::move(value);
    return l;
}

// A drafted offense of ten seconds. A null result gives a moment without any result layer, which
// is how an unknown ending is made.
Moment drafted(int64_t startMs, const char* result) {
    return moment(VelAIPossessionLayers::kOffense, startMs, 10'000,
                  result ? std::vector<Layer>{layer(VelAIPossessionLayers::kResult, result)} : std::vector<Layer>{});
}

TEST(VelAIGameLabels, TheFirstGameOfANameKeepsItBare) {
    // Passed in reverse on purpose. Display order counts first and the date breaks ties: A (1,
    // 100), B (1, 200), C (2, 0). The numbers in the labels follow that order.
    const VelAIGameLabels labels({game("C", "Final", 2, 0), game("B", "Final", 1, 200), game("A", "Final", 1, 100)});
    EXPECT_EQ(labels.label("A"), "Final");
    EXPECT_EQ(labels.label("B"), "Final (2)");
    EXPECT_EQ(labels.label("C"), "Final (3)");
    EXPECT_EQ(labels.allGameIds(), (std::vector<std::string>{"A", "B", "C"}));
    // Lookup ignores case, since the name comes back as text written by the assistant.
    EXPECT_EQ(labels.gameId("final (2)"), "B");
    EXPECT_EQ(labels.gameId("Semi"), std::nullopt);
    // Two spellings of one game give its id once, and a name without a game is handed back in
    // notFound.
    const auto resolved = labels.resolve({"FINAL", "Final", "Semi"});
    EXPECT_EQ(resolved.gameIds, std::vector<std::string>{"A"});
    EXPECT_EQ(resolved.notFound, std::vector<std::string>{"Semi"});

    // The second Scrimmage takes the label Scrimmage (2), which is the real name of the third
    // game. That game therefore gets a number of its own, because a label must lead to one game
    // only.
    const VelAIGameLabels scrimmages(
        {game("1", "Scrimmage", 0, 0), game("2", "Scrimmage", 0, 0), game("3", "Scrimmage (2)", 0, 0)});
    EXPECT_EQ(scrimmages.label("2"), "Scrimmage (2)");
    EXPECT_EQ(scrimmages.label("3"), "Scrimmage (2) (2)");
}

// The points are optional: a basket whose number cannot be read still counts as a score, just
// without points. Text that matches no known result is unknown, not a miss.
TEST(VelAIPossessionLayers, ReadsTheEndingFromTheFirstResultLayer) {
    struct Case {
        std::vector<Layer> layers;
        Ending expected;
    };
    const std::string result = VelAIPossessionLayers::kResult;
    // Spaces around the number are accepted, so "Made Basket + 3 " gives 3, but "No score" with a
    // small s is not recognised. In the last case the layer of another type is passed over, and
    // the first real result wins over the later "No Score".
    const Case cases[] = {
        {{}, Ending::unknown()},
        {{layer(result, std::nullopt)}, Ending::unknown()},
        {{layer(result, "Made Basket")}, Ending::score()},
        {{layer(result, "Made Basket + 3 ")}, Ending::score(3)},
        {{layer(result, "Made Basket +two")}, Ending::score()},
        {{layer(result, "No Score")}, Ending::noScore()},
        {{layer(result, "No score")}, Ending::unknown()},
        {{layer(result, "Turnover/Stop")}, Ending::noScore()},
        {{layer("Result", "No Score"), layer(result, "Made Basket +2"), layer(result, "No Score")}, Ending::score(2)},
    };
    for (const auto& c : cases) EXPECT_EQ(VelAIPossessionLayers::ending(c.layers), c.expected);
}

TEST(VelAIPossessionLayers, KnowsTheDraftCategoriesInEveryShippedLanguage) {
    EXPECT_EQ(VelAIPossessionLayers::localizedName("AI Defense", "fr"), "D\u00e9fense IA");
    const VelAIPossessionLayers::DraftNames names;
    // Draft categories may be stored in the language they were made in. They are brought back to
    // one English name so that they are counted together; a coach's own category passes through
    // unchanged.
    EXPECT_EQ(names.canonical("Attaque IA"), "AI Offense");
    EXPECT_EQ(names.canonical("Defensa IA"), "AI Defense");
    EXPECT_EQ(names.canonical("Offense"), "Offense");
    EXPECT_FALSE(names.isDraft("Offense"));
}

TEST(VelAIGameFacts, ClockWritesWholeMinutesAndTwoDigitSeconds) {
    EXPECT_EQ(VelAIGameFacts::clock(0), "0:00");
    // 65,400 ms are 65 whole seconds, so 1:05; the remaining 400 ms are dropped, not rounded.
    EXPECT_EQ(VelAIGameFacts::clock(65'400), "1:05");
    // 7,384 seconds are 123 minutes and 4 seconds. Minutes run on past 60 because no hours are
    // written.
    EXPECT_EQ(VelAIGameFacts::clock(7'384'000), "123:04");
    // A start before zero is shown as the beginning of the video.
    EXPECT_EQ(VelAIGameFacts::clock(-5), "0:00");
}

TEST(VelAIGameFacts, CategoryStatsKeepTheEarlierOfEqualLongestMoments) {
    // Both Press moments last 4 s, so the one at 61 s, written 1:01, stays the longest. The
    // Offense moment has no duration and a negative start, and must still be counted, with zeros.
    const auto stats = VelAIGameFacts::categoryStats(
        {moment("Offense", -500, std::nullopt), moment("Press", 61'000, 4'000), moment("Press", 90'000, 4'000),
         moment("Attaque IA", 1'000, 2'000)});
    EXPECT_EQ(VelAIGameFacts::categoryJSON(stats.at("Offense")),
              json::parse(R"({"count":1,"total_s":0,"longest":{"at":"0:00","duration_s":0.0},"avg_s":0.0})"));
    EXPECT_EQ(stats.at("Press").longestAt, "1:01");
    EXPECT_EQ(stats.at("Press").count, 2);
    // The moment was tagged with the French name and is found under the English one.
    EXPECT_TRUE(stats.contains("AI Offense"));

    auto noted = moment("Offense", 0, 1'000);
    noted.notes = std::string(250, 'n');
    // Notes are cut to 200 characters, which keeps one long note from swelling the facts.
    EXPECT_EQ(VelAIGameFacts::highlightedMoments({noted}).second[0]["note"], std::string(200, 'n'));
}

TEST(VelAIGameFacts, PossessionsComeFromTheNamedCategoriesFirst) {
    using Source = VelAIGameFacts::PossessionSource;
    // Returns just the source, or nothing when there are no possessions. Lengths of 1 ms are
    // enough, since only the presence of the categories decides.
    const auto sourceOf = [](std::vector<Moment> moments) {
        const auto summary = VelAIGameFacts::possessions(VelAIGameFacts::categoryStats(moments));
        return summary ? std::optional(summary->source) : std::nullopt;
    };
    // Offense and Defense by name win although another offensive category is present.
    EXPECT_EQ(sourceOf({moment("Offense", 0, 1), moment("Defense", 0, 1), moment("Transition Offence", 0, 1)}),
              Source::coachNamed);
    EXPECT_EQ(sourceOf({moment("Transition Offence", 0, 1), moment("Out Of Possession", 0, 1)}), Source::coachButtons);
    EXPECT_EQ(sourceOf({moment("Attaque IA", 0, 1), moment("AI Defense", 0, 1)}), Source::aiDraft);
    // One side alone gives no possessions, as there is nothing to compare it with.
    EXPECT_EQ(sourceOf({moment("Offense", 0, 1)}), std::nullopt);

    // Offense has 30 of 40 seconds, which is 75 percent of the time.
    const auto summary = VelAIGameFacts::possessionsJSON(
        VelAIGameFacts::categoryStats({moment("Offense", 0, 30'000), moment("Defense", 0, 10'000)}));
    EXPECT_EQ(*summary, json::parse(R"({"source":"coach","offensive_time_share_pct":75,"avg_offensive_possession_s":30.0,
        "avg_defensive_possession_s":10.0,"n_offensive":1,"n_defensive":1})"));
}

TEST(VelAIGameFacts, RunsAndDroughtsStayWithinAGame) {
    // In order these are score, unknown, score, miss, score. The unknown ending neither breaks a
    // run nor adds to it, so the first two scores make a run of 2, and the single miss is a
    // drought of 1.
    const auto one = VelAIGameFacts::aiAnalytics(std::vector<Moment>{
        drafted(0, "Made Basket +2"), drafted(1, "Result unreadable"), drafted(2, "Made Basket"), drafted(3, "No Score"),
        drafted(4, "Made Basket +3")});
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)["best_scoring_run_possessions"], 2);
    EXPECT_EQ((*one)["worst_drought_possessions"], 1);
    EXPECT_EQ((*one)["AI Offense"]["end_unknown"], 1);
    // Three scores out of four known endings; the unknown one is left out of the division.
    EXPECT_EQ((*one)["AI Offense"]["score_rate_of_known_pct"], 75);
    EXPECT_EQ((*one)["note"], VelAIGameFacts::kAnalyticsNote);

    // Joined together, the games would show three scores in a row. The expected run is 2 because a
    // run ends with its game.
    const auto two = VelAIGameFacts::aiAnalytics(std::vector<std::vector<VelAIGameFacts::AIEvent>>{
        VelAIGameFacts::aiEvents({drafted(0, "Made Basket"), drafted(1, "Made Basket")}),
        VelAIGameFacts::aiEvents({drafted(0, "Made Basket"), drafted(1, nullptr)})});
    EXPECT_EQ((*two)["best_scoring_run_possessions_in_a_game"], 2);
    EXPECT_EQ((*two)["note"], std::string(VelAIGameFacts::kAnalyticsNote) + VelAIGameFacts::kSeveralGamesNote);

    // With no known ending the rate would be a division by zero, so it is null, as is the average
    // length of scored possessions. A side without drafted moments is left out.
    const auto unknown = VelAIGameFacts::aiAnalytics(std::vector<Moment>{drafted(0, nullptr)});
    EXPECT_TRUE((*unknown)["AI Offense"]["score_rate_of_known_pct"].is_null());
    EXPECT_TRUE((*unknown)["AI Offense"]["avg_len_scored_s"].is_null());
    EXPECT_FALSE(unknown->contains("AI Defense"));
    // Moments tagged by the coach do not count here, so without drafts there are no analytics at
    // all.
    EXPECT_FALSE(VelAIGameFacts::aiAnalytics(std::vector<Moment>{moment("Offense", 0, 1)}));
}

class VelAIProjectFactsTest : public AssistantAnalysisTest {
protected:
    std::string fingerprint(std::vector<std::string> ids = {"G1", "G2"}) {
        return VelAIProjectFacts::fingerprint(std::move(ids), db());
    }
    json facts(std::vector<std::string> ids) { return VelAIProjectFacts::facts("PA", "Season", ids, db(), names_); }
    // The facts must show these names instead of ids, so the document test looks for Jo Smith as a
    // key.
    VelAIGameFacts::PlayerNames names_{{"00000000-0000-0000-0000-0000000000aa", "Jo Smith"}};
};

TEST_F(VelAIProjectFactsTest, TheFingerprintFollowsEveryFactButTheOrderOfTheIds) {
    // An empty selection does not fail; it has a fixed fingerprint of its own.
    EXPECT_EQ(fingerprint({}), "e3b0c44298fc1c149afbf4c8996fb924");
    const std::string before = fingerprint();
    EXPECT_EQ(before.size(), 32u);
    EXPECT_EQ(fingerprint({"G2", "G1"}), before);
    // One change each to a note, a star colour, the time of a label and the players of a moment.
    // Leaving one of them out of the fingerprint would let the chat go on with stale facts.
    const char* changes[] = {
        "UPDATE tags SET notes = 'Changed' WHERE tag_id = 'M2'",
        "UPDATE tags SET star_color = 'ff0000' WHERE tag_id = 'M1'",
        "UPDATE labels SET timestamp_ms = 500 WHERE label_id = 'L1'",
        "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('M3', 'P9', 0)",
    };
    std::string last = before;
    for (const char* change : changes) {
        run(change);
        const std::string now = fingerprint();
        // Compared with the step before and not with the start: the changes add up, so each has to
        // alter the fingerprint by itself.
        EXPECT_NE(now, last) << change;
        last = now;
    }
}

TEST_F(VelAIProjectFactsTest, RefusesWithoutChosenOrTaggedGames) {
    // Turns the exception into a value that can be compared, or nothing if the facts were built.
    const auto refusal = [&](std::vector<std::string> ids) {
        try {
            facts(ids);
        } catch (const VelAIProjectFacts::Failure& failure) {
            return std::optional(failure);
        }
        return std::optional<VelAIProjectFacts::Failure>();
    };
    EXPECT_EQ(refusal({"GB"}), VelAIProjectFacts::Failure::noGamesSelected());
    // A moment without an end does not count as tagged, so this empties the game without deleting
    // rows.
    run("UPDATE tags SET end_timestamp_ms = NULL WHERE game_id = 'G1'");
    // The flag is true while G2, which is not selected, still has a tagged moment. After the next
    // update neither game has one, and it is false.
    EXPECT_EQ(refusal({"G1"}), VelAIProjectFacts::Failure::nothingTagged(true));
    run("UPDATE tags SET end_timestamp_ms = NULL WHERE game_id = 'G2'");
    EXPECT_EQ(refusal({"G1", "G2"}), VelAIProjectFacts::Failure::nothingTagged(false));
}

TEST_F(VelAIProjectFactsTest, BuildsTheDocumentAndCutsListsAcrossSeveralGames) {
    std::string inserts;
    // Adds 30 starred moments of half a second, the first at 100 s. With the one already in the
    // game, at 0:01, that makes 31.
    for (int i = 0; i < 30; ++i)
        inserts += "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, is_starred, "
                   "created_at) VALUES ('S" + std::to_string(i) + "', 'G1', 'Star', " + std::to_string(100'000 + i * 1000) +
                   ", " + std::to_string(100'500 + i * 1000) + ", 1, 0);";
    run(inserts);
    // Order, repeats and GB are there to be ignored: two games remain, with Opener first.
    const auto both = facts({"G2", "G1", "G1", "GB"});
    EXPECT_EQ(both["analysis"]["n_games"], 2);
    EXPECT_EQ(both["analysis"]["name"], "Season");
    EXPECT_EQ(both["analysis"]["games"][0]["label"], "Opener");
    EXPECT_EQ(both["analysis"]["games"][0]["date"], "1970-01-01");
    EXPECT_EQ(both["analysis"]["games"][1]["tagged_moments"], 1);
    EXPECT_EQ(both["analysis"]["facts_fingerprint"], fingerprint({"G2", "G1", "G1", "GB"}));
    const auto& opener = both["games"]["Opener"];
    EXPECT_EQ(opener["starred_moments"].size(), 25u);
    EXPECT_EQ(opener["starred_moments"][0]["at"], "0:01");
    // With several games each list is cut to 25, and the note beside it keeps the full number so
    // that the assistant does not take the list for complete.
    EXPECT_EQ(opener["starred_moments_truncated"], json::parse(R"({"shown":25,"total":31})"));
    EXPECT_EQ(opener["players"]["Jo Smith"]["Offense"], 1);
    EXPECT_EQ(both["totals"]["categories"]["Offense"]["count"], 2);
    // Final has no Offense and Defense pair, so the shared possession figures rest on Opener alone
    // and have to say so.
    EXPECT_EQ(both["totals"]["possessions"]["coverage_note"],
              "counts only the 1 of 2 selected games with Offense/Defense tagged");
    EXPECT_EQ(both["totals"]["possessions"]["from_games"], json::array({"Opener"}));

    // Final now has no finished moment. It moves to the games not tagged yet, and n_games falls to
    // 1 although two ids are passed.
    run("UPDATE tags SET end_timestamp_ms = NULL WHERE game_id = 'G2'");
    const auto one = facts({"G1", "G2"});
    EXPECT_EQ(one["analysis"]["n_games"], 1);
    EXPECT_EQ(one["analysis"]["games_not_tagged_yet"], json::array({"Final"}));
    // The limit depends on the games that have facts, not on those selected, so the single one
    // left shows all 31.
    EXPECT_EQ(one["games"]["Opener"]["starred_moments"].size(), 31u);
    EXPECT_FALSE(one["games"]["Opener"].contains("starred_moments_truncated"));
}

} // namespace
} // namespace vantorel::test
