/*
 * Pins down the figures the assistant is given about a game, from hand-built moments and from rows
 * in a database. The first tests call single builder steps with values chosen so that each
 * rounding rule, cap or tie has a visible effect. The database tests then run the usual order:
 * completedMoments filters a game's moments, and facts turns them into one JSON object. Missing
 * data has its own shapes there: null, an empty collection or an absent key, and the expectations
 * keep them apart.
 */
#include <gtest/gtest.h>

#include "AssistantFactsFixture.h"
#include "engines/assistant/GameFactsBuilder.h"

namespace vantorel {
namespace {

using nlohmann::json;
using Ending = AIPossessionLayers::Ending;

// Without a duration the end falls on the start and durationMs stays empty, giving a finished
// moment whose length is unknown.
Moment done(std::string id, std::string category, int64_t startMs, std::optional<int64_t> durationMs) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = startMs;
    m.endTimestampMs = startMs + durationMs.value_or(0);
    m.durationMs = durationMs;
    return m;
}

TEST(GameFactsBuilder, CategoryFiguresRoundHalvesAwayFromZero) {
    const std::vector<Moment> moments{done("a", "Shot", 1'000, 12'500), done("b", "Shot", 65'000, 12'500),
                                      done("c", "Foul", 0, 1'250),      done("d", "Foul", 5'000, 1'250),
                                      done("e", "Timeout", 7'000, std::nullopt)};
    const auto stats = GameFactsBuilder::categoryStats(moments);
    const auto shot = GameFactsBuilder::categoryJSON(stats.at("Shot"));
    // Both shots last 12.5 seconds, so they add up to 25. On a tie the earlier one is named as
    // longest, hence 0:01 and not 1:05.
    EXPECT_EQ(shot, json::parse(R"({"count":2,"total_s":25,"avg_s":12.5,"longest":{"at":"0:01","duration_s":12.5}})"));
    const auto foul = GameFactsBuilder::categoryJSON(stats.at("Foul"));
    // Two times 1.25 is 2.5, which becomes 3, and the average of 1.25 becomes 1.3. Rounding halves
    // to even would give 2 and 1.2.
    EXPECT_EQ(foul["total_s"], 3);
    EXPECT_EQ(foul["avg_s"], 1.3);
    const auto timeout = GameFactsBuilder::categoryJSON(stats.at("Timeout"));
    // A moment of unknown length still counts, but adds nothing to the total, which has to stay a
    // whole number.
    EXPECT_EQ(timeout["count"], 1);
    EXPECT_EQ(timeout["total_s"], 0);
    EXPECT_TRUE(timeout["total_s"].is_number_integer());
}

TEST(GameFactsBuilder, NotesAreCutToUserPerceivedCharacters) {
    std::string accented;
    for (int i = 0; i < 201; ++i) accented += "e\u0301"; // e and a combining accent: one character
    // Each character is three bytes, one for the letter and two for the accent, so 200 of them end
    // at byte 600. Counting code points would cut after 100.
    EXPECT_EQ(GameFactsBuilder::cut(accented), accented.substr(0, 200 * 3));
    EXPECT_EQ(GameFactsBuilder::cut("short"), "short");
}

TEST(GameFactsBuilder, PossessionFiguresFromCoachCategories) {
    std::vector<Moment> moments;
    for (int i = 0; i < 10; ++i) moments.push_back(done("o" + std::to_string(i), "Offense", i * 1000, 30'000));
    for (int i = 0; i < 8; ++i) moments.push_back(done("d" + std::to_string(i), "Defense", i * 1000, 25'000));
    // Ten possessions of 30 seconds make 300 and eight of 25 make 200, so offense holds 300 of 500
    // seconds, or 60 percent.
    EXPECT_EQ(*GameFactsBuilder::possessions(GameFactsBuilder::categoryStats(moments)),
              json::parse(R"({"source":"coach","offensive_time_share_pct":60,"avg_offensive_possession_s":30.0,
                              "avg_defensive_possession_s":25.0,"n_offensive":10,"n_defensive":8})"));

    const std::vector<Moment> undurated{done("o", "Offense", 0, std::nullopt), done("d", "Defense", 0, std::nullopt)};
    // The total time is zero here, so the share must come out as 0 instead of dividing by it.
    EXPECT_EQ((*GameFactsBuilder::possessions(GameFactsBuilder::categoryStats(undurated)))["offensive_time_share_pct"], 0);
    // With only one side tagged there is nothing to share, so no figures are given at all.
    EXPECT_FALSE(GameFactsBuilder::possessions(GameFactsBuilder::categoryStats({done("x", "Offense", 0, 1)})));
}

TEST(GameFactsBuilder, LayerNotesShowTheEarliestWithinTheirCaps) {
    // Four keys of twelve notes each, one key entirely later than the others.
    std::vector<Moment> moments;
    std::vector<Note> notes;
    const char* keys[] = {"Result", "Screen", "Block", "Late"};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 12; ++i) {
            const std::string id = std::string(keys[k]) + std::to_string(i);
            // The first three keys run over the same twelve seconds, while every Late moment
            // starts at 1,000 seconds or after.
            auto m = done("m" + id, "Shot", (k == 3 ? 1'000'000 : 0) + i * 1000, 1000);
            m.layers.push_back({.id = "l" + id, .momentId = m.id, .layerType = keys[k]});
            moments.push_back(m);
            notes.push_back({.id = "n" + id, .content = "note " + id, .attachedTo = {{NoteAttachmentType::layer, "l" + id}}});
        }
    // Same start: ordered by note id.
    moments[1].startTimestampMs = moments[0].startTimestampMs;

    const auto single = *GameFactsBuilder::layerNotes(moments, notes, 25, true);
    EXPECT_EQ(single["Result"]["count"], 12);
    EXPECT_EQ(single["Result"]["notes"].size(), 10u);
    // Ten notes are shown for a key even though twelve exist and the overall cap is 25; count
    // still gives the full twelve.
    EXPECT_EQ(single["Result"]["notes_truncated"], json::parse(R"({"shown":10,"total":12})"));
    EXPECT_EQ(single["Result"]["notes"][0]["note"], "note Result0");
    EXPECT_EQ(single["Result"]["notes"][1]["note"], "note Result1");

    const auto several = *GameFactsBuilder::layerNotes(moments, notes, 25, false);
    size_t shown = 0;
    for (const auto& [key, group] : several.items()) shown += group["notes"].size();
    // The three early keys have 36 notes between them, enough to use up the cap of 25 before any
    // Late note has its turn.
    EXPECT_EQ(shown, 25u);
    EXPECT_EQ(several["Late"]["count"], 12);
    // A key whose notes were all cut keeps its count and an empty list, so the reader can still
    // see that notes exist.
    EXPECT_EQ(several["Late"]["notes"], json::array());
    EXPECT_EQ(several["Late"]["notes_truncated"], json::parse(R"({"shown":0,"total":12})"));

    // Only a note's first layer attachment counts; a deleted layer hides it.
    std::vector<Note> stale{{.id = "s", .content = "gone", .attachedTo = {{NoteAttachmentType::moment, "mResult0"},
                                                                          {NoteAttachmentType::layer, "deleted"},
                                                                          {NoteAttachmentType::layer, "lResult0"}}},
                            {.id = "e", .content = "", .attachedTo = {{NoteAttachmentType::layer, "lResult0"}}}};
    // The first note does name an existing layer, but only after the deleted one, so it is hidden.
    // The second points at the right layer but has no text. With neither left the result is empty,
    // not an empty object.
    EXPECT_FALSE(GameFactsBuilder::layerNotes(moments, stale, 25, true));
}

TEST(GameFactsBuilder, AIAnalyticsCountRunsAndDroughtsWithinAGame) {
    // An unknown ending neither extends nor breaks a streak: the scores at places 1, 2 and 4 make
    // a run of three, and the misses at 5, 6 and 8 a drought of three. If unknowns broke streaks,
    // both would be two.
    const Ending sequence[] = {Ending::score(2), Ending::score(3), Ending::unknown(), Ending::score(), Ending::noScore(),
                               Ending::noScore(), Ending::unknown(), Ending::noScore(), Ending::score(2)};
    std::vector<GameFactsBuilder::AIEvent> game;
    int64_t start = 0;
    for (const auto& ending : sequence) game.push_back({start += 1000, "AI Offense", ending, 1, 10.0});
    std::reverse(game.begin(), game.end()); // the builder sorts by start itself
    // Added last although it starts first, at 0, and it must not disturb the offensive streaks.
    game.push_back({0, "AI Defense", Ending::unknown(), 0, 5.0});

    const auto one = *GameFactsBuilder::possessionAnalytics({game});
    EXPECT_EQ(one["best_scoring_run_possessions"], 3);
    EXPECT_EQ(one["worst_drought_possessions"], 3);
    // The rate leaves out the two unknown endings: 4 scored of 7 known is 57 percent, where 4 of
    // all 9 would give 44.
    EXPECT_EQ(one["AI Offense"], json::parse(R"({"possessions":9,"scored":4,"ended_without_scoring":3,"end_unknown":2,
        "score_rate_of_known_pct":57,"avg_len_scored_s":10.0,"offensive_rebounds":9})"));
    // The single defensive possession has an unknown ending, so there is no known one to divide
    // by. Null says that; 0 would claim that nobody scored.
    EXPECT_TRUE(one["AI Defense"]["score_rate_of_known_pct"].is_null());
    EXPECT_TRUE(one["AI Defense"]["avg_len_scored_s"].is_null());
    EXPECT_EQ(one["AI Defense"]["end_unknown"], 1);
    EXPECT_FALSE(one.contains("best_scoring_run_possessions_in_a_game"));

    // Two games: a streak never carries over, and the keys and note say so.
    const std::vector<GameFactsBuilder::AIEvent> a{{0, "AI Offense", Ending::score(), 0, 1}, {1, "AI Offense", Ending::score(), 0, 1}};
    const std::vector<GameFactsBuilder::AIEvent> b{{0, "AI Offense", Ending::score(), 0, 1}};
    // Joined together the games would make a run of three, but the longest inside one game is two.
    // The game without events between them must do no harm.
    const auto two = *GameFactsBuilder::possessionAnalytics({a, {}, b});
    EXPECT_EQ(two["best_scoring_run_possessions_in_a_game"], 2);
    EXPECT_FALSE(two.contains("best_scoring_run_possessions"));
    EXPECT_TRUE(two["note"].get<std::string>().ends_with("separate clocks"));
    EXPECT_TRUE(one["note"].get<std::string>().ends_with("never call these turnovers"));
    // Games without any events give no analytics, rather than an object full of zeros.
    EXPECT_FALSE(GameFactsBuilder::possessionAnalytics({{}, {}}));
}

using GameFactsDatabase = test::AssistantFactsFixture;

TEST_F(GameFactsDatabase, OneGamesFactsCountCompletedMomentsOnly) {
    const auto gameId = game("Home vs Lakers");
    execute("INSERT INTO teams (team_id, project_id, name, created_at) VALUES ('opp', '" + bundle.projectId +
            "', 'Lakers', 0)");
    // The opponent's score is left NULL on purpose: the facts must carry it as null and not drop
    // the key.
    execute("UPDATE games SET opponent_team_id = 'opp', is_home_game = 1, final_score_us = 80, "
            "final_score_opponent = NULL, game_type = 'league' WHERE game_id = '" + gameId + "'");
    const std::string longNote(250, 'x');
    const auto shot = moment(gameId, "m1", "Shot", 60'000, 72'500, longNote);
    const auto rebound = moment(gameId, "m2", "Rebound", 3'725'000, 3'730'000);
    ASSERT_TRUE(database->setMomentStarred(rebound.id, true));
    // Still running, yet starred, noted and labelled like a finished moment. If it slipped
    // through, the shot count, the starred and noted lists and the "Made" label would each be one
    // too high.
    const auto open = running(gameId, "Shot", 100'000);
    ASSERT_TRUE(database->setMomentStarred(open.id, true));
    ASSERT_TRUE(database->updateMomentNotes(open.id, std::string("running")));
    const auto made = layer(shot.id, "Shot Result", std::string("Made"));
    // A layer without a value is labelled by its type alone, while the empty value below still
    // gives "Shot Result = " with nothing after the sign.
    layer(shot.id, "Assist", std::nullopt);
    layer(rebound.id, "Shot Result", std::string(""));
    layerNote(gameId, made, "good look");
    layer(open.id, "Shot Result", std::string("Made"));
    // The ids differ from the links below only in letter case and must still match. Both players
    // share a name, so their counts merge into one entry of 2, and the unknown id linked to the
    // rebound is left out.
    rosterPlayer("ABC-1", "Jordan Lee");
    rosterPlayer("abc-2", "Jordan Lee");
    link(shot.id, "abc-1");
    link(shot.id, "ABC-2");
    link(rebound.id, "unknown");

    const auto moments = GameFactsBuilder::completedMoments(gameId, *database);
    ASSERT_EQ(moments.size(), 2u);
    const auto facts = GameFactsBuilder::facts(gameId, database->getGame(gameId), moments, *database, 25, true);

    // The span runs from the first start to the last end: 3,730 minus 60 seconds is 3,670, or 61.2
    // minutes.
    EXPECT_EQ(facts["game"], json::parse(R"({"opponent":"Lakers","home_game":true,"final_score_us":80,
        "final_score_opponent":null,"game_type":"league","tagged_span_min":61.2})"));
    EXPECT_EQ(facts["categories"]["Shot"]["count"], 1);
    // 3,725 seconds is 62 minutes and 5 seconds; minutes run on past 60 and no hour is shown.
    EXPECT_EQ(facts["starred_moments"], json::parse(R"([{"at":"62:05","category":"Rebound"}])"));
    ASSERT_EQ(facts["noted_moments"].size(), 1u);
    EXPECT_EQ(facts["noted_moments"][0]["note"], std::string(200, 'x'));
    EXPECT_EQ(facts["labels"], json::parse(R"({"Shot Result = Made":1,"Assist":1,"Shot Result = ":1})"));
    EXPECT_EQ(facts["players"], json::parse(R"({"Jordan Lee":{"Shot":2}})"));
    EXPECT_EQ(facts["layer_notes"]["Shot Result = Made"]["notes"][0]["note"], "good look");
    // Neither shots nor rebounds are possessions, so the key is there but empty, while the AI
    // figures are left out entirely.
    EXPECT_EQ(facts["possessions"], json::object());
    EXPECT_FALSE(facts.contains("ai_possession_analytics"));
}

TEST_F(GameFactsDatabase, AnUntaggedGameGivesEmptyCollections) {
    const auto gameId = game("Empty");
    // The game's only moment is unfinished, so it has to look exactly like a game that was never
    // tagged.
    running(gameId, "Shot", 0);
    const auto moments = GameFactsBuilder::completedMoments(gameId, *database);
    EXPECT_TRUE(moments.empty());
    const auto facts = GameFactsBuilder::facts(gameId, database->getGame(gameId), moments, *database, 25, true);
    for (const char* key : {"categories", "labels", "players", "possessions"}) EXPECT_EQ(facts[key], json::object()) << key;
    EXPECT_EQ(facts["starred_moments"], json::array());
    EXPECT_EQ(facts["noted_moments"], json::array());
    // Unlike the collections above, these two keys are absent when there is nothing to put in
    // them.
    EXPECT_FALSE(facts.contains("layer_notes"));
    EXPECT_FALSE(facts.contains("ai_possession_analytics"));
    EXPECT_EQ(facts["game"]["tagged_span_min"], 0.0);
    EXPECT_TRUE(facts["game"]["opponent"].is_null());
    // With no moments there are no players to name, so the roster must not be fetched.
    EXPECT_EQ(rosterReads, 0);
}

TEST_F(GameFactsDatabase, TranslatedAIPossessionsCountUnderTheirCanonicalNames) {
    const auto gameId = game("AI");
    // The category is in French here and in Spanish below, within one game, and both must end up
    // under the English names.
    const auto a = moment(gameId, "a", "Attaque IA", 0, 10'000);
    layer(a.id, "Result (AI)", std::string("Made Basket +2"));
    // Having no value does not matter: the layer being there counts as one offensive rebound.
    layer(a.id, "Off. Rebound (AI)", std::nullopt);
    moment(gameId, "b", "Defensa IA", 20'000, 30'000);
    const auto facts = GameFactsBuilder::facts(gameId, database->getGame(gameId),
                                               GameFactsBuilder::completedMoments(gameId, *database), *database, 25, true);
    EXPECT_TRUE(facts["categories"].contains("AI Offense"));
    EXPECT_TRUE(facts["categories"].contains("AI Defense"));
    // Possessions taken from AI categories are marked as a draft, where the coach's own tags give
    // "coach".
    EXPECT_EQ(facts["possessions"]["source"], "AI draft");
    EXPECT_EQ(facts["ai_possession_analytics"]["AI Offense"]["scored"], 1);
    EXPECT_EQ(facts["ai_possession_analytics"]["AI Offense"]["offensive_rebounds"], 1);
    EXPECT_EQ(facts["ai_possession_analytics"]["AI Defense"]["possessions"], 1);
}

} // namespace
} // namespace vantorel
