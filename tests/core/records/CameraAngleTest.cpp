/*
 * Checks the ways text turns into a camera angle and back. Exact parsing accepts only the stored
 * spelling and also governs JSON, while loose parsing accepts other letter case and underscores
 * for spaces. Display names go through the loose form first and are then translated. The
 * translated names depend on the string resources being reachable through a directory setting
 * shared by the whole process.
 */
#include "records/CameraAngle.h"
#include "records/Localized.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;

// Loose matching neither trims nor ignores spaces: a leading blank, a missing space and an added
// one all give nullopt.
TEST(CameraAngle, RawValueConstructionIsExactButLooseNameFoldsCase) {
    struct Case {
        const char* text;
        std::optional<CameraAngle> exact;
        std::optional<CameraAngle> loose;
    } cases[] = {
        {"Baseline", CameraAngle::baseline, CameraAngle::baseline},
        {"baseline", std::nullopt, CameraAngle::baseline},
        {"BASELINE", std::nullopt, CameraAngle::baseline},
        {" Sideline", std::nullopt, std::nullopt},
        {"Tactical_High", std::nullopt, CameraAngle::tacticalHigh},
        {"tactical wide", std::nullopt, CameraAngle::tacticalWide},
        {"Tactical Wide", CameraAngle::tacticalWide, CameraAngle::tacticalWide},
        {"tacticalwide", std::nullopt, std::nullopt},
        {"end zone", std::nullopt, std::nullopt},
        {"Endzone", CameraAngle::endzone, CameraAngle::endzone},
        {"Main", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cameraAngleFromString(c.text), c.exact) << c.text;
        EXPECT_EQ(cameraAngleFromLooseName(c.text), c.loose) << c.text;
    }
}

TEST(CameraAngle, EveryAngleRoundTripsThroughJsonAndSlug) {
    // Running over the full list means a new angle is tested here as soon as it is added to it.
    for (const auto angle : kAllCameraAngles) {
        const nlohmann::json j = angle;
        EXPECT_EQ(j.get<std::string>(), toString(angle));
        EXPECT_EQ(j.get<CameraAngle>(), angle);
        EXPECT_EQ(cameraAngleFromLooseName(slug(angle)), angle);
    }
    EXPECT_EQ(slug(CameraAngle::tacticalHigh), "tactical_high");
    // JSON decoding throws on unknown text, and on a known name in the wrong case, instead of
    // using the loose match.
    EXPECT_THROW(nlohmann::json("Main").get<CameraAngle>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json("baseline").get<CameraAngle>(), nlohmann::json::exception);
}

// Text that matches no angle is returned unchanged in any of the locales tried here, so a user's
// own name is not translated.
TEST(CameraAngle, AStoredNameShowsAsTheAnglesNameAndAnOwnNameAsTyped) {
    EXPECT_EQ(angleDisplayName("sideline", "en"), "Sideline");
    EXPECT_EQ(angleDisplayName("tactical_high", "en"), "Tactical High");
    EXPECT_EQ(angleDisplayName("Sideline", "fr_FR"), "Ligne de touche");
    EXPECT_EQ(angleDisplayName("Coach cam", "fr_FR"), "Coach cam");
}

TEST(CameraAngle, LocalizedNameFollowsTheLocaleAndFallsBackToTheKey) {
    EXPECT_EQ(localizedName(CameraAngle::tacticalWide, "en"), "Tactical Wide");
    EXPECT_EQ(localizedName(CameraAngle::sideline, "fr_FR"), "Ligne de touche");
    EXPECT_EQ(localizedName(CameraAngle::bench, "es"), "Banquillo");
    const auto previous = Localized::resourcesDirectory();
    // With no resources to read, the lookup returns the key itself. The old directory has to be
    // put back, or later tests would get keys too. EXPECT_EQ does not leave the test on failure,
    // so the restore still runs.
    Localized::setResourcesDirectory("/nonexistent");
    EXPECT_EQ(localizedName(CameraAngle::endzone, "en"), "camera.endzone");
    Localized::setResourcesDirectory(previous);
}
