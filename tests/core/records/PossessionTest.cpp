/*
 * Checks a possession record in its two states, ended and still active. One helper builds an ended
 * possession and the tests derive the others from it by clearing or changing fields. Clearing the
 * end time makes it active, and the derived figures then disappear. The JSON tests show that the
 * three end fields may be missing, while the other keys are required and their texts must match
 * exactly.
 */
#include "records/Possession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;
using nlohmann::json;

namespace {
// Values go in by position, so they depend on the member order of the record. The times give 36500
// minus 12000, which is 24500 ms or 24.5 seconds.
Possession finished() {
    return Possession{7, 3, Possession::TeamType::offense, 12000, 36500, 2,
                      Possession::PossessionTrigger::defensiveRebound, Possession::PossessionTrigger::madeBasket,
                      Possession::PossessionOutcome::score, 3, 4, "fast break", Date::fromReferenceSeconds(1000.5)};
}
} // namespace

TEST(Possession, DerivedValuesExistOnlyOnceEnded) {
    const auto p = finished();
    EXPECT_FALSE(p.isActive());
    EXPECT_EQ(p.durationSeconds(), 24.5);
    EXPECT_EQ(p.pointsPerPossession(), 3.0);
    auto active = p;
    // The end time alone decides whether a possession is active: the outcome and end trigger are
    // still set here, yet the derived values are gone.
    active.endTimeMs.reset();
    EXPECT_TRUE(active.isActive());
    EXPECT_EQ(active.durationSeconds(), std::nullopt);
    EXPECT_EQ(active.pointsPerPossession(), std::nullopt);
    active.endTimeMs = 2000;
    // An end before the start is reported as it is: 2000 minus 12000 gives -10 seconds, not zero.
    EXPECT_EQ(active.durationSeconds(), -10.0);
}

TEST(Possession, JsonRoundTripsAndLeavesOutWhatAnActivePossessionLacks) {
    const auto p = finished();
    const json j = p;
    EXPECT_EQ(j["startTrigger"], "Defensive Rebound");
    EXPECT_EQ(j["createdAt"], 1000.5);
    EXPECT_EQ(j.get<Possession>(), p);

    auto active = p;
    active.endTimeMs.reset();
    active.endTrigger.reset();
    active.outcome.reset();
    const json activeJson = active;
    for (const char* key : {"endTimeMs", "endTrigger", "outcome"}) EXPECT_FALSE(activeJson.contains(key)) << key;
    EXPECT_EQ(activeJson.get<Possession>(), active);
    auto withNulls = activeJson;
    // A null is read like a missing key, although the encoder itself leaves the key out.
    withNulls["outcome"] = nullptr;
    EXPECT_EQ(withNulls.get<Possession>(), active);
}

TEST(Possession, DecodingIsStrictAboutRawValuesAndRequiredKeys) {
    const json valid = finished();
    // Each row replaces one value in valid JSON. Turnover is a proper outcome, but as a trigger
    // the text must be Turnover Gained. A quarter of 2.5 is refused, not truncated. The id is 2 to
    // the power 53 plus 1, an integer a double cannot hold exactly, and it still has to decode.
    struct Case {
        const char* key;
        json value;
        bool decodes;
    } cases[] = {
        {"teamType", "offense", false},      {"teamType", "Offense", true},
        {"startTrigger", "Turnover", false}, {"startTrigger", "Turnover Gained", true},
        {"outcome", "Turnover", true},       {"outcome", "turnover", false},
        {"quarter", "2", false},             {"quarter", 2.5, false},
        {"notes", nullptr, false},           {"id", 9007199254740993LL, true},
        {"createdAt", "2026-01-01", false},
    };
    for (const auto& c : cases) {
        auto j = valid;
        j[c.key] = c.value;
        if (c.decodes)
            EXPECT_NO_THROW(j.get<Possession>()) << c.key;
        else
            EXPECT_THROW(j.get<Possession>(), json::exception) << c.key;
    }
    // The end time, end trigger and outcome are left out of this list because an active possession
    // lacks them.
    for (const char* key : {"id", "gameId", "teamType", "startTimeMs", "quarter", "startTrigger", "pointsScored",
                            "tagCount", "notes", "createdAt"}) {
        auto j = valid;
        j.erase(key);
        EXPECT_THROW(j.get<Possession>(), json::exception) << key;
    }
}

TEST(Possession, OutcomesCarryTheirColours) {
    EXPECT_EQ(colorHex(Possession::PossessionOutcome::score), "5adc8c");
    EXPECT_EQ(colorHex(Possession::PossessionOutcome::endOfPeriod), "9a9a9a");
    EXPECT_EQ(possessionTriggerFromString("Offensive Rebound (Continuing)"),
              Possession::PossessionTrigger::offensiveRebound);
    EXPECT_EQ(possessionOutcomeFromString("End Of Period"), std::nullopt);
    EXPECT_EQ(toString(Possession::PossessionTrigger::turnover), "Turnover Gained");
}
