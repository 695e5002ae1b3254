/*
 * Runs ProjectFactsBuilder on the fixture's database and roster and checks the JSON it produces
 * for a chosen set of games. The fixture tests store games, moments, layers, notes and player
 * links, then ask for facts or for a fingerprint over the same ids. Facts hold an analysis header,
 * a section for each tagged game and totals across them; the fingerprint changes with the stored
 * data they rest on. The last test needs no database and covers the text line of a moment and the
 * cutting of long lists.
 */
#include <regex>

#include <gtest/gtest.h>

#include "AssistantFactsFixture.h"
#include "engines/assistant/ProjectFactsBuilder.h"

namespace vantorel {
namespace {

using nlohmann::json;
using ProjectFacts = test::AssistantFactsFixture;

// Failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller then gets a null JSON value along with the builder's error text in the test
// output.
json built(ProjectFacts& f, const std::vector<std::string>& ids) {
    auto facts = ProjectFactsBuilder::facts(f.bundle.projectId, "Season", ids, *f.database);
    EXPECT_TRUE(facts.has_value()) << (facts ? "" : facts.error().message.text);
    return facts.value_or(json());
}

TEST_F(ProjectFacts, FailsWhenNoChosenGameIsTagged) {
    const auto first = game("First", 0);
    const auto second = game("Second", 1);
    // A running moment has no end yet, so the game still counts as untagged.
    running(first, "Shot", 0);
    struct Case {
        std::vector<std::string> ids;
        const char* message;
    };
    // Ids that match no game are dropped, which makes an unknown id the same as an empty choice.
    // Repeated ids count once, so first given twice gets the message for a single game, and two
    // different games get the plural one.
    const Case cases[] = {
        {{}, "No games selected"},
        {{"another analysis's game"}, "No games selected"},
        {{first, first}, "No completed moments tagged for this game yet \u2014 tag the game first"},
        {{second, first}, "None of the selected games are tagged yet \u2014 tag a game first"},
    };
    for (const auto& c : cases) {
        const auto facts = ProjectFactsBuilder::facts(bundle.projectId, "Season", c.ids, *database);
        ASSERT_FALSE(facts.has_value());
        EXPECT_EQ(facts.error().message, ToastText::key(c.message));
    }
}

TEST_F(ProjectFacts, OneTaggedGameAmongSeveralIsSummarisedAsASingleGame) {
    const auto tagged = game("Tagged", 1, 0);
    const auto untagged = game("Untagged", 0, 0);
    // One hour before 2026-01-01 00:00 UTC, in milliseconds.
    execute("UPDATE games SET final_score_us = 71, game_date = 1767225600000 - 3600000 WHERE game_id = '" + tagged + "'");
    // Thirty stars exceed the 25 that a game may list when several games are summarised, so a full
    // list below shows that the cap does not apply to a single game. Starting the ids at 100 keeps
    // them the same width, so they sort as text in time order.
    for (int i = 0; i < 30; ++i) {
        const auto m = moment(tagged, "s" + std::to_string(100 + i), "Shot", i * 1000, i * 1000 + 500);
        ASSERT_TRUE(database->setMomentStarred(m.id, true));
    }
    // The tagged game is passed twice and must still be counted once. The untagged one is left out
    // of the game count and only named in its own list.
    const auto facts = built(*this, {tagged, untagged, tagged});
    const auto& analysis = facts["analysis"];
    EXPECT_EQ(analysis["name"], "Season");
    EXPECT_EQ(analysis["n_games"], 1);
    EXPECT_EQ(analysis["games_not_tagged_yet"], json::array({"Untagged"}));
    ASSERT_EQ(analysis["games"].size(), 1u);
    EXPECT_EQ(analysis["games"][0]["label"], "Tagged");
    EXPECT_EQ(analysis["games"][0]["game_id"], tagged);
    EXPECT_EQ(analysis["games"][0]["tagged_moments"], 30);
    EXPECT_EQ(analysis["games"][0]["final_score_us"], 71);
    // Local midnight east of Greenwich is the previous day in UTC.
    EXPECT_EQ(analysis["games"][0]["date"], "2025-12-31");
    EXPECT_FALSE(analysis["games"][0].contains("tagged_span_min"));
    EXPECT_TRUE(std::regex_match(analysis["facts_generated_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ(analysis["facts_fingerprint"], ProjectFactsBuilder::fingerprint({tagged, untagged, tagged}, *database));

    EXPECT_EQ(facts["games"]["Tagged"]["starred_moments"].size(), 30u);
    EXPECT_FALSE(facts["games"]["Tagged"].contains("starred_moments_truncated"));
    EXPECT_FALSE(facts["games"].contains("Untagged"));
    EXPECT_EQ(facts["totals"]["categories"]["Shot"]["count"], 30);
    // Labels stay as an empty object when there are none, whereas players and possessions are left
    // out altogether.
    EXPECT_EQ(facts["totals"]["labels"], json::object());
    EXPECT_FALSE(facts["totals"].contains("players"));
    EXPECT_FALSE(facts["totals"].contains("possessions"));
}

TEST_F(ProjectFacts, SeveralGamesCapTheirListsAndSumTheirTotals) {
    const auto a = game("A", 0);
    const auto b = game("B", 1);
    const auto c = game("C", 2);
    // Spans of 10.04 and 20.04 minutes are rounded per game before they add.
    moment(a, "a-first", "Offense", 0, 10'000);
    // Game A runs from 0 to 602,400 ms, which is 10.04 minutes; game B below ends at 1,202,400 ms,
    // or 20.04 minutes.
    moment(a, "a-last", "Defense", 592'400, 602'400);
    moment(b, "b-first", "AI Offense", 0, 10'000);
    moment(b, "b-last", "AI Defense", 1'192'400, 1'202'400);
    // Thirty starred moments, each with a note on the same layer label, go past both caps: 25
    // starred moments and 10 notes per label. The totals must still count all 30.
    for (int i = 0; i < 30; ++i) {
        const auto m = moment(c, "c" + std::to_string(100 + i), "Shot", 5'000 + i * 1000, 5'500 + i * 1000);
        ASSERT_TRUE(database->setMomentStarred(m.id, true));
        layerNote(c, layer(m.id, "Result", std::string("Made")), "note " + std::to_string(i));
    }
    // The roster has P1 while the first link says p1. Both links have to reach the same player, so
    // ids are matched without regard to case.
    rosterPlayer("P1", "Jordan Lee");
    link("a-first", "p1");
    link("c100", "P1");

    // The ids are passed out of order on purpose; the headers come back in display order.
    const auto facts = built(*this, {c, a, b});
    EXPECT_EQ(facts["analysis"]["n_games"], 3);
    std::vector<std::string> order;
    for (const auto& header : facts["analysis"]["games"]) order.push_back(header["label"]);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));

    const auto& gameC = facts["games"]["C"];
    EXPECT_EQ(gameC["starred_moments"].size(), 25u);
    EXPECT_EQ(gameC["starred_moments"][0]["at"], "0:05");
    EXPECT_EQ(gameC["starred_moments_truncated"], json::parse(R"({"shown":25,"total":30})"));
    EXPECT_EQ(gameC["layer_notes"]["Result = Made"]["notes"].size(), 10u);

    const auto& totals = facts["totals"];
    // Adding first and rounding afterwards would give 10.04 + 20.04 + 0.49 = 30.57, shown as 30.6.
    EXPECT_EQ(totals["tagged_span_min"], 30.5); // 10.0 + 20.0 + C's 0.49 rounded to 0.5
    EXPECT_EQ(totals["layer_notes"], json::parse(R"({"Result = Made":30})"));
    EXPECT_EQ(totals["labels"], json::parse(R"({"Result = Made":30})"));
    EXPECT_EQ(totals["players"], json::parse(R"({"Jordan Lee":{"Offense":1,"Shot":1}})"));
    EXPECT_EQ(totals["categories"]["Shot"]["count"], 30);
    // Game A has coach tags and game B only AI ones. The coach's tags win for the whole analysis,
    // so possessions come from A alone and the note tells how few games that covers.
    EXPECT_EQ(totals["possessions"]["source"], "coach");
    EXPECT_EQ(totals["possessions"]["from_games"], json::array({"A"}));
    EXPECT_EQ(totals["possessions"]["coverage_note"], "counts only the 1 of 3 selected games with Offense/Defense tagged");
    // The AI analytics are kept apart from the possession totals and still draw on game B.
    EXPECT_EQ(totals["ai_possession_analytics"]["AI Offense"]["possessions"], 1);
    EXPECT_TRUE(totals["ai_possession_analytics"].contains("best_scoring_run_possessions"));
    // One read for the facts, one for their fingerprint, however many games link players.
    EXPECT_EQ(rosterReads, 2);
}

TEST_F(ProjectFacts, AIDraftsInEveryGameNeedNoCoverageNote) {
    const auto second = game("Second", 1);
    const auto first = game("first", 0);
    // Moment ids are prefixed with the game id to stay distinct between the two games.
    for (const auto& g : {first, second}) {
        moment(g, g + "o", "AI Offense", 0, 10'000);
        moment(g, g + "d", "AI Defense", 10'000, 20'000);
    }
    const auto totals = built(*this, {first, second})["totals"];
    EXPECT_EQ(totals["possessions"]["source"], "AI draft");
    // Code-point order: upper case sorts first.
    EXPECT_EQ(totals["possessions"]["from_games"], json::array({"Second", "first"}));
    EXPECT_FALSE(totals["possessions"].contains("coverage_note"));
    // With AI drafts in more than one game the run is reported under a key that limits it to a
    // single game; one such game, as in the test above, uses the shorter key.
    EXPECT_TRUE(totals["ai_possession_analytics"].contains("best_scoring_run_possessions_in_a_game"));
    EXPECT_TRUE(totals["ai_possession_analytics"]["note"].get<std::string>().ends_with("separate clocks"));
}

TEST_F(ProjectFacts, FingerprintFollowsWhatTheFactsDependOn) {
    const auto g = game("Fingerprinted");
    const auto other = game("Other", 1);
    const auto shot = moment(g, "m1", "Shot", 0, 5'000);
    const auto result = layer(shot.id, "Result", std::string("Made"), 1'000);
    const auto note = layerNote(g, result, "nice");
    rosterPlayer("p1", "Jordan Lee");
    link(shot.id, "p1");
    const auto open = running(g, "Shot", 9'000);

    // Called without ids, it covers both games.
    const auto fingerprint = [&](std::vector<std::string> ids = {}) {
        return ProjectFactsBuilder::fingerprint(ids.empty() ? std::vector<std::string>{g, other} : ids, *database);
    };
    const auto first = fingerprint();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}")));
    // The order of the ids does not matter, but the set does: dropping a game changes the value,
    // and so does adding an id that matches nothing.
    EXPECT_EQ(fingerprint({other, g}), first);
    EXPECT_NE(fingerprint({g}), first);
    EXPECT_NE(fingerprint({g, other, "no such game"}), first);

    // Left out: running moments, notes not on a layer, roster players nobody is linked to.
    ASSERT_TRUE(database->createNote(shot.id, g, "general", {{NoteAttachmentType::moment, shot.id}}, std::nullopt));
    rosterPlayer("p2", "Unlinked");
    ASSERT_TRUE(database->updateMomentNotes(open.id, std::string("still running")));
    EXPECT_EQ(fingerprint(), first);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other, so each result is compared with the one before it rather
    // than with the first. Ending the open moment comes last, as it brings that moment and its
    // notes into the fingerprint.
    const Change changes[] = {
        {"star", [&] { ASSERT_TRUE(database->setMomentStarred(shot.id, true)); }},
        {"layer value", [&] { execute("UPDATE labels SET value = 'Missed' WHERE label_id = '" + result.id + "'"); }},
        {"layer note", [&] { ASSERT_TRUE(database->updateNote(note, "nicer")); }},
        {"linked player's name", [&] { roster[0].name = "Jordan Leigh"; }},
        {"moment ended", [&] { ASSERT_TRUE(database->endMoment(open.id, 12'000)); }},
    };
    std::string before = first;
    for (const auto& change : changes) {
        change.apply();
        const auto after = fingerprint();
        EXPECT_NE(after, before) << change.what;
        // A second reading without a change must agree, or a difference would prove nothing about
        // the change.
        EXPECT_EQ(fingerprint(), after) << change.what;
        before = after;
    }
}

TEST(ProjectFactsLines, MomentLinesNameEveryField) {
    Moment m;
    m.id = "m";
    m.momentCategory = "Shot";
    m.startTimestampMs = 1'500;
    m.isStarred = true;
    m.starColor = "ff0000";
    m.notes = "n";
    m.layers = {{.layerType = "B", .timestampMs = 7}, {.layerType = "A", .value = "x"}};
    // Layers and player ids are given in reverse and come out sorted, so the line does not depend
    // on the order they were loaded in. A missing end or layer time is written as -1, and a
    // missing layer value as nothing after the equals sign.
    EXPECT_EQ(ProjectFactsBuilder::momentLine(m, {{"m", {"p2", "p1"}}}), "m:1500:-1:Shot:1:ff0000:n:A=x@-1,B=@7:p1,p2");

    json facts = {{"noted_moments", json::array({1, 2, 3})}};
    ProjectFactsBuilder::truncate("noted_moments", facts, 2);
    EXPECT_EQ(facts, json::parse(R"({"noted_moments":[1,2],"noted_moments_truncated":{"shown":2,"total":3}})"));
    // A key that is not there is left alone and gains no truncation entry.
    ProjectFactsBuilder::truncate("starred_moments", facts, 2);
    EXPECT_FALSE(facts.contains("starred_moments_truncated"));
}

} // namespace
} // namespace vantorel
