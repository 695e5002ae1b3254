/*
 * Checks a game record: its display name in several languages, its enumerations, the inferred
 * video mode and its JSON form. Names and explanations draw on the localized texts, so many
 * expectations are built through the same lookup and stay valid when a translation is reworded. A
 * locale can be passed in or taken from a shared current locale, and the tests that set the shared
 * one set it again before they end. Decoding is strict, so the JSON tests start from a complete
 * record and damage one key at a time.
 */
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/DateText.h"
#include "records/Game.h"
#include "records/Localized.h"

using namespace vantorel;

namespace {

// 2025-03-05 12:00 UTC: midday, so the calendar day is the same in every nearby time zone.
const Date kGameDay = Date::fromUnixSeconds(1741176000.0);

// Fields are filled by position. A member inserted into Game shifts the values after it, so this
// list must change along with the struct.
Game sampleGame() {
    return Game{"G1", "P1", std::nullopt, 2, "Eagles", kGameDay, "19:30", "Arena", true, 80, 72, 1,
                "regular_season", std::nullopt, std::nullopt, 1200, GameVideoMode::angles,
                Date::fromReferenceSeconds(100), Date::fromReferenceSeconds(200)};
}

// The mode inference accepts any row type with a sequenceOrder member, so this minimal type is
// enough to test it.
struct Row {
    std::optional<int> sequenceOrder;
};

} // namespace

TEST(Game, DisplayNamePrefersTheOwnNameThenOpponentThenDate) {
    Game game = sampleGame();
    game.name = "Final  ";
    // The trailing spaces stay: a name that is set is returned as it is, without trimming.
    EXPECT_EQ(game.displayName("en_US"), "Final  ");

    const std::string date = mediumDateText(kGameDay, "en_US");
    // Fixes the date text itself once, because the expectations below are assembled from it.
    EXPECT_EQ(date, "Mar 5, 2025");
    // An empty name counts as no name, and an empty opponent further down as no opponent.
    game.name = "";
    EXPECT_EQ(game.displayName("en_US"),
              Localized::format(Localized::string("game.vsOpponent", "en_US"), {"Eagles", date}));
    game.isHomeGame = false;
    EXPECT_EQ(game.displayName("en_US"),
              Localized::format(Localized::string("game.atOpponent", "en_US"), {"Eagles", date}));
    game.opponentTeamId = "";
    EXPECT_EQ(game.displayName("en_US"), Localized::format(Localized::string("game.unnamed", "en_US"), {date}));
}

TEST(Game, DisplayNameDateFollowsTheGivenLocale) {
    // The current locale is set to a different language than the one asked for, so the French
    // check fails if the argument is ignored.
    Localized::setCurrentLocale("en_US");
    Game game = sampleGame();
    game.opponentTeamId.reset();
    const std::string french = mediumDateText(kGameDay, "fr_FR");
    EXPECT_NE(french, mediumDateText(kGameDay, "en_US"));
    EXPECT_EQ(game.displayName("fr_FR"), Localized::format(Localized::string("game.unnamed", "fr_FR"), {french}));
    // The order of day and month and the zero padding both follow the locale: 3/5 against 05/03.
    EXPECT_EQ(game.shortDate("en_US"), "3/5");
    EXPECT_EQ(game.shortDate("fr_FR"), "05/03");
    // The current locale outlives the test, so it has to be set again here or later tests would
    // depend on the order they run in.
    Localized::setCurrentLocale("");
}

TEST(Game, EnumerationsBuildOnlyFromTheirExactRawValues) {
    EXPECT_EQ(gameTypeFromString("Regular Season"), GameType::regular);
    // The match is by exact case; a text that differs in one letter's case gives no type.
    EXPECT_EQ(gameTypeFromString("regular season"), std::nullopt);
    EXPECT_EQ(gameTypeFromString("Regular season"), std::nullopt);
    EXPECT_EQ(displayName(GameType::friendly), "Friendly");
    EXPECT_EQ(std::size(kAllGameTypes), 7u);
    EXPECT_EQ(gameVideoModeFromString("sequential"), GameVideoMode::sequential);
    EXPECT_EQ(gameVideoModeFromString("Angles"), std::nullopt);
    // The stored text is "multiple", not the enumerator's name, so renaming the enumerator must
    // not change what is written.
    EXPECT_EQ(projectGameModeFromString("multiple"), ProjectGameMode::multipleGames);
    EXPECT_EQ(toString(ProjectGameMode::singleGame), "single");
    EXPECT_EQ(multiGameOrganizationFromString("separate"), MultiGameOrganization::separate);
    EXPECT_EQ(multiGameOrganizationFromString("Separate"), std::nullopt);
}

TEST(Game, TwoCaseTextsLookUpTheKeyOfTheirCase) {
    EXPECT_EQ(localizedTitle(GameVideoMode::sequential, "en"), Localized::string("videoMode.sequential", "en"));
    EXPECT_EQ(localizedTitle(ProjectGameMode::multipleGames, "en"), Localized::string("game.mode.multiple", "en"));
    EXPECT_EQ(localizedTitle(MultiGameOrganization::separate, "en"), Localized::string("game.organization.separate", "en"));

    struct Case {
        // The explanation functions are overloaded by enumeration type. Wrapping a call in a
        // lambda fixes the value and leaves the locale as the one parameter, so different types
        // fit in one table.
        std::function<std::string(std::string_view)> explain;
        const char* key;
    } cases[] = {
        {[](std::string_view l) { return localizedExplanation(GameVideoMode::angles, l); }, "videoMode.angles.explained"},
        {[](std::string_view l) { return localizedExplanation(GameVideoMode::sequential, l); },
         "videoMode.sequential.explained"},
        {[](std::string_view l) { return localizedExplanation(ProjectGameMode::singleGame, l); },
         "game.mode.single.description"},
        {[](std::string_view l) { return localizedExplanation(ProjectGameMode::multipleGames, l); },
         "game.mode.multiple.description"},
        {[](std::string_view l) { return localizedExplanation(MultiGameOrganization::sequential, l); },
         "game.organization.sequential.description"},
        {[](std::string_view l) { return localizedExplanation(MultiGameOrganization::separate, l); },
         "game.organization.separate.description"},
    };
    for (const auto& c : cases) {
        // Every explanation has its own text in each of the three languages, never the bare key.
        const std::string english = c.explain("en");
        EXPECT_NE(english, c.key);
        for (const char* locale : {"fr_FR", "es_ES"}) {
            // This shows that the right key is used; the next check shows that the text is really
            // translated. If a missing translation fell back to English, both sides here would
            // agree and just the next line would fail.
            EXPECT_EQ(c.explain(locale), Localized::string(c.key, locale)) << c.key << " " << locale;
            EXPECT_NE(c.explain(locale), english) << c.key << " " << locale;
        }
    }
    Localized::setCurrentLocale("fr_FR");
    // With no locale argument the functions read the current one.
    EXPECT_EQ(localizedExplanation(GameVideoMode::angles), Localized::string("videoMode.angles.explained", "fr_FR"));
    EXPECT_EQ(localizedExplanation(ProjectGameMode::singleGame),
              Localized::string("game.mode.single.description", "fr_FR"));
    EXPECT_EQ(localizedExplanation(MultiGameOrganization::separate),
              Localized::string("game.organization.separate.description", "fr_FR"));
    Localized::setCurrentLocale("");
}

TEST(Game, VideoModeIsSequentialWhenAnyRowHasASequenceOrder) {
    EXPECT_EQ(inferredGameVideoMode(std::vector<Row>{}), GameVideoMode::angles);
    EXPECT_EQ(inferredGameVideoMode(std::vector<Row>{{}, {}}), GameVideoMode::angles);
    // An order of 0 is enough. What counts is that a value is present, not that it is non-zero,
    // and one such row decides for the whole list.
    EXPECT_EQ(inferredGameVideoMode(std::vector<Row>{{}, {}, {0}}), GameVideoMode::sequential);
}

TEST(Game, JsonRoundTripsAndLeavesAbsentOptionalsOut) {
    const Game game = sampleGame();
    const nlohmann::json j = game;
    // Absent optionals are left out of the object instead of being written as null.
    EXPECT_FALSE(j.contains("name"));
    EXPECT_FALSE(j.contains("gameNotes"));
    EXPECT_EQ(j["videoMode"], "angles");
    EXPECT_EQ(j.get<Game>(), game);
}

TEST(Game, DecodingIsStrictAboutRequiredKeysAndTypes) {
    const nlohmann::json full = sampleGame();
    nlohmann::json minimal = full;
    for (const char* key : {"name", "opponentTeamId", "gameTime", "location", "finalScoreUs", "finalScoreOpponent",
                            "gameType", "gameNotes", "weatherConditions", "attendance"})
        minimal.erase(key);
    // A null is accepted for an optional key and treated like a missing one.
    minimal["gameTime"] = nullptr;
    EXPECT_NO_THROW(minimal.get<Game>());

    // nlohmann's own integer conversion would take 2.5 as 2 and true as 1, so these rows hold just
    // because decoding checks the types itself. "Angles" shows that an unknown mode is an error
    // here and not replaced by a default.
    struct Case {
        const char* key;
        nlohmann::json value; // null here means: remove the key
    } cases[] = {
        {"overtimePeriods", nullptr}, {"videoMode", nullptr},   {"videoMode", "Angles"},
        {"isHomeGame", 1},            {"displayOrder", 2.5},    {"displayOrder", true},
        {"name", 5},                  {"createdAt", "yesterday"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each pass keeps the damage to one key, so the exception can be traced
        // to it.
        nlohmann::json broken = full;
        if (c.value.is_null()) {
            broken.erase(c.key);
        } else {
            broken[c.key] = c.value;
        }
        EXPECT_THROW(broken.get<Game>(), nlohmann::json::exception) << c.key << " = " << c.value;
    }
}

TEST(Game, GamesDifferingOnlyInModifiedTimeAreNotEqual) {
    Game a = sampleGame();
    Game b = a;
    EXPECT_EQ(a, b);
    // One millisecond is enough to make two records differ, so equality compares the stored time
    // and not its displayed text.
    b.modifiedAt = b.modifiedAt.addingSeconds(0.001);
    EXPECT_NE(a, b);
}

TEST(Game, EveryLanguageFillsOpponentAndDateIntoTheDisplayName) {
    Game game = sampleGame();
    EXPECT_EQ(game.displayName("en_US"), "vs Eagles \u00B7 Mar 5, 2025");
    // Searches for the parts instead of comparing whole texts, since word order may differ by
    // language. A translation that lost one of its placeholders would fail here.
    for (const char* locale : {"en_US", "fr_FR", "es_ES"}) {
        const std::string date = mediumDateText(kGameDay, locale);
        for (bool home : {true, false}) {
            game.isHomeGame = home;
            const std::string name = game.displayName(locale);
            EXPECT_NE(name.find("Eagles"), std::string::npos) << locale << " " << name;
            EXPECT_NE(name.find(date), std::string::npos) << locale << " " << name;
        }
        Game unnamed = game;
        unnamed.opponentTeamId.reset();
        EXPECT_NE(unnamed.displayName(locale).find(date), std::string::npos) << locale;
        // Getting the key back would mean that the text for this language was not found.
        EXPECT_NE(unnamed.displayName(locale), "game.unnamed");
    }
}
