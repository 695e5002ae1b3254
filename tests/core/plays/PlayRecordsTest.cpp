/*
 * Checks the records that plays are stored as: folder names, search text, filing, categories and
 * JSON. The helper builds a PlayDiagram with a fixed id and name, so a test varies only the
 * formation, tags and notes it is about. Name and search comparisons ignore case and surrounding
 * blanks and treat composed and decomposed accents as equal, which the tables probe with escaped
 * UTF-8 bytes. The JSON test writes a play, reads it back and then damages one key at a time to
 * see it refused.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plays/PlayDiagram.h"
#include "plays/PlayFolder.h"

using namespace vantorel;

namespace {

PlayDiagram play(std::optional<std::string> formation, std::vector<std::string> tags, std::optional<std::string> notes) {
    PlayDiagram p;
    p.id = "P";
    p.name = "Élan Flex";
    p.formation = std::move(formation);
    p.tags = std::move(tags);
    p.notes = std::move(notes);
    return p;
}

} // namespace

TEST(PlayFolderNames, TrimsAndRefusesBlankOrTakenNames) {
    // A row sets either name or refusal, and the loop picks its branch by name; a row with neither
    // would read an empty optional. An accepted name comes back trimmed but keeps its own
    // capitals, as in SET plays.
    struct Case {
        const char* proposal;
        std::vector<std::string> taken;
        std::optional<std::string> name;
        std::optional<PlayFolderRefusal> refusal;
    } cases[] = {
        {"   ", {}, std::nullopt, PlayFolderRefusal::blankName},
        {"", {}, std::nullopt, PlayFolderRefusal::blankName},
        {"  Zone\n", {}, "Zone", std::nullopt},
        {"SET plays", {"Press", " set plays "}, std::nullopt, PlayFolderRefusal::nameTaken},
        {"SET plays", {"Set play"}, "SET plays", std::nullopt},
        // A composed é against e + combining acute: the same name.
        {"Caf\xC3\xA9", {"CAFE\xCC\x81"}, std::nullopt, PlayFolderRefusal::nameTaken},
        // The accent itself still counts.
        {"Caf\xC3\xA9", {"Cafe"}, "Caf\xC3\xA9", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = PlayFolderNames::check(c.proposal, c.taken);
        if (c.name) {
            ASSERT_TRUE(result) << c.proposal;
            EXPECT_EQ(*result, *c.name);
        } else {
            ASSERT_FALSE(result) << c.proposal;
            EXPECT_EQ(result.error(), *c.refusal) << c.proposal;
        }
    }
}

TEST(PlayDiagram, SearchLooksAtNameFormationAndTagsOnly) {
    // The second row has the word only in the notes, so it must not match; a blank search matches
    // whatever the play holds.
    struct Case {
        PlayDiagram play;
        const char* search;
        bool matches;
    } cases[] = {
        {play("Horns 45", {}, std::nullopt), "HORNS", true},
        {play(std::nullopt, {}, "horns look"), "HORNS", false},
        {play(std::nullopt, {}, std::nullopt), "   ", true},
        {play(std::nullopt, {"early", "Zone Buster"}, std::nullopt), " buster\n", true},
        {play(std::nullopt, {}, std::nullopt), "e\xCC\x81lan", true}, // decomposed é finds the composed one
        {play(std::nullopt, {}, std::nullopt), "elan", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.play.matches(c.search), c.matches) << c.search;
}

TEST(PlayFiling, AFolderThatNoLongerExistsFilesUnderTheCategory) {
    const std::vector<PlayFolder> folders = {{"F1", "Sets", 0}};
    PlayDiagram p = play(std::nullopt, {}, std::nullopt);
    p.category = PlayCategory::slob;
    EXPECT_EQ(PlayFiling::of(p, folders), PlayFiling{PlayCategory::slob});
    p.folderId = "gone";
    EXPECT_EQ(PlayFiling::of(p, folders), PlayFiling{PlayCategory::slob});
    p.folderId = "F1";
    EXPECT_EQ(PlayFiling::of(p, folders), PlayFiling{PlayFiling::Folder{"F1"}});
    // The category and the folder id share the word other. Different hashes show that the kind of
    // filing counts too, not just its text.
    EXPECT_NE(PlayFilingHash{}(PlayFiling{PlayCategory::other}), PlayFilingHash{}(PlayFiling{PlayFiling::Folder{"other"}}));
}

TEST(PlayCategory, ParsesCaseNamesAndLooksTitlesUpByKey) {
    // Parsing takes the exact case name, so the English title Offense is no match for offense.
    EXPECT_FALSE(playCategoryFromString("Offense"));
    EXPECT_EQ(playCategoryFromString("transition"), PlayCategory::transition);
    EXPECT_EQ(PlayCategories::all().size(), 8u);
    EXPECT_EQ(PlayCategories::title(PlayCategory::offense, "en"), "Offense");
    EXPECT_EQ(PlayCategories::spokenTitle(PlayCategory::slob, "en"), "Sideline out of bounds");
    EXPECT_EQ(PlayCategories::spokenTitle(PlayCategory::press, "fr"), PlayCategories::title(PlayCategory::press, "fr"));
    EXPECT_EQ(PlayCategories::title(PlayCategory::drill, "es"), "Ejercicio");
}

TEST(PlayDiagram, JsonRequiresEveryKeyButTheOptionalOnes) {
    PlayDiagram p = play("Horns", {"a"}, std::nullopt);
    // The half second checks that dates keep their fraction through the JSON.
    p.createdAt = Date::fromReferenceSeconds(100.5);
    const nlohmann::json written = p;
    // An unset optional is left out of the JSON instead of being written as null.
    EXPECT_FALSE(written.contains("notes"));
    EXPECT_EQ(written["category"], "offense");
    EXPECT_EQ(written.get<PlayDiagram>(), p);

    nlohmann::json noTags = written;
    noTags.erase("tags");
    EXPECT_THROW(noTags.get<PlayDiagram>(), nlohmann::json::exception);
    nlohmann::json badCategory = written;
    badCategory["category"] = "Offense";
    EXPECT_THROW(badCategory.get<PlayDiagram>(), nlohmann::json::exception);

    const PlayMomentLink link{"L", "P", "M", Date::fromReferenceSeconds(3)};
    EXPECT_EQ(nlohmann::json(link).get<PlayMomentLink>(), link);
}
