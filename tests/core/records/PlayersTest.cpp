/*
 * Checks the texts shown for players and roster entries, and the translation of the terms that
 * name positions and groups. The display tests fill records by hand and read the text for present
 * and absent parts. The translation test writes its own resource folder and points the shared
 * resources directory at it, so it must put the old one back.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "records/Localized.h"
#include "records/Player.h"
#include "records/PlayerInfo.h"
#include "records/SeededTerms.h"
#include "testing/TempDir.h"

using namespace vantorel;

TEST(Player, DisplayNameShowsTheNumberWhenPresent) {
    Player p{"ID", "Jordan Lee", std::nullopt, "", "", "", "", ""};
    EXPECT_EQ(p.displayName(), "Jordan Lee");
    // Zero is a real number and must not be treated as absent.
    p.number = 0;
    EXPECT_EQ(p.displayName(), "#0 Jordan Lee");
    p.number = 23;
    EXPECT_EQ(p.displayName(), "#23 Jordan Lee");
}

TEST(PlayerInfo, RosterTexts) {
    PlayerInfo p;
    p.name = "Jordan Lee";
    EXPECT_EQ(p.jerseyText(), "\u2014");
    EXPECT_EQ(p.jerseyLabel(), "Jordan Lee");
    EXPECT_EQ(p.positionCodeText(), "\u2014");
    EXPECT_EQ(p.positionGroupText(), "\u2014");
    EXPECT_EQ(p.heightWeightText(), "");

    p.jerseyNumber = 23;
    p.position = Position{"POS", "GRP", "PG", "Point Guard", 0};
    EXPECT_EQ(p.jerseyText(), "#23");
    EXPECT_EQ(p.jerseyLabel(), "Jordan Lee \u00B7 #23");
    EXPECT_EQ(p.positionCodeText(), "PG");
    // The position's group id alone gives no name; the group record has to be set too.
    EXPECT_EQ(p.positionGroupText(), "\u2014");
    p.positionGroup = PositionGroup{"GRP", "S", "Guards", "2979ff", 0};
    EXPECT_EQ(p.positionGroupText(), "Guards");

    // A missing part takes its separator with it, and a negative height is shown as it is.
    struct Case {
        std::optional<int64_t> height, weight;
        const char* expected;
    } cases[] = {{185, 82, "185 cm / 82 kg"}, {185, std::nullopt, "185 cm"}, {std::nullopt, 82, "82 kg"},
                 {-1, std::nullopt, "-1 cm"}};
    for (const auto& c : cases) {
        p.heightCm = c.height;
        p.weightKg = c.weight;
        EXPECT_EQ(p.heightWeightText(), c.expected);
    }
}

TEST(SeededTerms, UnknownTermsComeBackUnchanged) {
    // Near misses such as a number without a blank must not be altered.
    for (const char* term : {"1234", "Guard2", "My Own Position 2", "", " 5", "Wing "})
        EXPECT_EQ(SeededTerms::localized(term, "fr"), term) << term;
}

TEST(SeededTerms, TranslatesWholeTermsAndNumberedBases) {
    test::TempDir resources;
    std::filesystem::create_directories(resources / "l10n/core/fr");
    std::ofstream(resources / "l10n/core/fr/terms.json")
        << R"({"Guard": "Arrière", "Wing 3": "Troisième ailier", "Wing": "Ailier"})";
    const auto previous = Localized::resourcesDirectory();
    Localized::setResourcesDirectory(resources.path());

    // A regional code falls back to its base language.
    EXPECT_EQ(SeededTerms::localized("Guard", "fr_CA"), "Arrière");
    EXPECT_EQ(SeededTerms::localized("Guard 2", "fr"), "Arrière 2");
    // The whole term is tried before the numbered base, which would give "Ailier 3".
    EXPECT_EQ(SeededTerms::localized("Wing 3", "fr"), "Troisième ailier");
    EXPECT_EQ(SeededTerms::localized("Guard2", "fr"), "Guard2");
    EXPECT_EQ(SeededTerms::localized("Guard 2", "es"), "Guard 2");
    EXPECT_EQ((Position{"P", "G", "G", "Guard", 1}.localizedName("fr")), "Arrière");
    EXPECT_EQ((PositionGroup{"G", "S", "Wing", "fff", 1}.localizedName("fr")), "Ailier");

    // The directory is shared, so leaving it changed could affect later tests.
    Localized::setResourcesDirectory(previous);
}
