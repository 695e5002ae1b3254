/*
 * Checks the moment record: values derived from its fields, equality, and its JSON form in both
 * directions. Encoding leaves absent optionals out, and decoding accepts them as missing or null
 * but insists on the required keys and on the right types. The decoding test breaks one valid
 * document in a different way per case. A custom column is checked against the same kind of strict
 * decoding.
 */
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/CustomColumn.h"
#include "records/Moment.h"

using namespace vantorel;

namespace {

Moment sampleMoment() {
    // The 999 deliberately disagrees with the timestamps 1000 and 2500, so a duration of 1.5
    // seconds can only come from the timestamps.
    return Moment{"M1", "G1", "Offense", "5adc8c", 1000, 2500, 999, std::nullopt, Date::fromReferenceSeconds(10),
                  std::nullopt, false, std::nullopt, "B1", {}};
}

Layer layer(const char* id, const char* type, std::optional<std::string> value) {
    return Layer{id, "M1", type, std::nullopt, std::move(value), Date::fromReferenceSeconds(11)};
}

} // namespace

TEST(Moment, DurationComesFromTheTimestampsUnclamped) {
    Moment m = sampleMoment();
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(m.durationSeconds(), 1.5);
    m.startTimestampMs = 3000;
    m.endTimestampMs = 1000;
    // An end before the start gives a negative duration: (1000 - 3000) / 1000 is -2.0. Callers
    // must expect this, as nothing is clamped to zero.
    EXPECT_EQ(m.durationSeconds(), -2.0);
    m.endTimestampMs.reset();
    EXPECT_TRUE(m.isOpen());
    EXPECT_EQ(m.durationSeconds(), std::nullopt);
    // The difference of these two does not fit in int64_t. A plain integer subtraction would
    // overflow, so a positive result shows that the span is computed in a wider or floating type.
    m.startTimestampMs = INT64_MIN;
    m.endTimestampMs = INT64_MAX;
    EXPECT_GT(*m.durationSeconds(), 0.0);
}

TEST(Moment, StarColorDefaultsToGoldWhateverTheStar) {
    Moment m = sampleMoment();
    EXPECT_EQ(m.displayStarColor(), "ffd700");
    m.isStarred = true;
    // Starring changes nothing here. Only an explicit star colour replaces the default.
    EXPECT_EQ(m.displayStarColor(), "ffd700");
    m.starColor = "ff5252";
    EXPECT_EQ(m.displayStarColor(), "ff5252");
}

TEST(Moment, LayerOrderTakesPartInEquality) {
    Moment a = sampleMoment();
    a.layers = {layer("L1", "Result", "Made"), layer("L2", "Shot Type", "3-Point")};
    Moment b = a;
    EXPECT_EQ(a, b);
    std::swap(b.layers[0], b.layers[1]);
    EXPECT_NE(a, b);
}

TEST(Moment, JsonLeavesAbsentOptionalsOutAndRoundTrips) {
    Moment m = sampleMoment();
    m.endTimestampMs.reset();
    m.layers = {layer("L1", "Result", std::nullopt)};
    const nlohmann::json j = m;
    // An open moment is written without the key rather than with null, though a reader takes both
    // as open.
    EXPECT_FALSE(j.contains("endTimestampMs"));
    EXPECT_FALSE(j.contains("notes"));
    EXPECT_FALSE(j["layers"][0].contains("value"));
    EXPECT_EQ(j.get<Moment>(), m);
}

TEST(Moment, DecodingRequiresLayersAndStarAndRejectsWrongTypes) {
    const nlohmann::json good = sampleMoment();
    struct Case {
        const char* description;
        // Each change edits the JSON in place. A missing key and a wrong type raise different
        // exceptions in nlohmann::json, but both derive from the base class checked below.
        std::function<void(nlohmann::json&)> change;
        bool decodes;
    } cases[] = {
        {"layers missing", [](auto& j) { j.erase("layers"); }, false},
        {"layers null", [](auto& j) { j["layers"] = nullptr; }, false},
        {"layers empty", [](auto& j) { j["layers"] = nlohmann::json::array(); }, true},
        {"isStarred missing", [](auto& j) { j.erase("isStarred"); }, false},
        {"end null", [](auto& j) { j["endTimestampMs"] = nullptr; }, true},
        {"end text", [](auto& j) { j["endTimestampMs"] = "2500"; }, false},
        {"layer value number",
         [](auto& j) {
             j["layers"] = nlohmann::json::array({nlohmann::json(layer("L1", "Result", "Made"))});
             j["layers"][0]["value"] = 5;
         },
         false},
        {"layer without value",
         [](auto& j) {
             j["layers"] = nlohmann::json::array({nlohmann::json(layer("L1", "Result", "Made"))});
             j["layers"][0].erase("value");
         },
         true},
        {"unknown key", [](auto& j) { j["extra"] = 1; }, true},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one case's damage out of the next.
        nlohmann::json j = good;
        c.change(j);
        if (c.decodes) {
            EXPECT_NO_THROW(j.get<Moment>()) << c.description;
        } else {
            EXPECT_THROW(j.get<Moment>(), nlohmann::json::exception) << c.description;
        }
    }
    nlohmann::json open = good;
    open["endTimestampMs"] = nullptr;
    EXPECT_TRUE(open.get<Moment>().isOpen());
}

TEST(CustomColumn, JsonRequiresEveryKey) {
    const CustomColumn c{"C1", "G1", "Coach", "2979ff", 3, Date::fromReferenceSeconds(5)};
    nlohmann::json j = c;
    EXPECT_EQ(j.get<CustomColumn>().name, "Coach");
    EXPECT_EQ(j.get<CustomColumn>().sortOrder, 3);
    j.erase("sortOrder");
    EXPECT_THROW(j.get<CustomColumn>(), nlohmann::json::exception);
}
