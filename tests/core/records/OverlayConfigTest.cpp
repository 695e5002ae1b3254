/*
 * Pins how the overlay record travels to and from JSON. Missing, null and unknown keys are
 * tolerated on reading, while a present value of the wrong kind throws. Writing sorts the fields,
 * so records that compare equal give the same text.
 */
#include "records/OverlayConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;
using nlohmann::json;

TEST(OverlayConfig, DecodesLenientlyAboutMissingKeys) {
    const auto empty = json::object().get<OverlayConfig>();
    EXPECT_TRUE(empty.fields.empty());
    EXPECT_EQ(empty.position, OverlayConfig::OverlayPosition::bottom);
    EXPECT_FALSE(empty.showCategories);

    // A null counts as an absent key, so each member falls back to its default instead of
    // throwing.
    const auto nulls = json{{"fields", nullptr}, {"position", nullptr}, {"showCategories", nullptr}}.get<OverlayConfig>();
    EXPECT_EQ(nulls, empty);

    // The repeated "notes" collapses because the fields are a set, and encoding again writes it
    // once.
    const auto duplicated = json::parse(R"({"fields":["notes","notes"],"position":"top","extra":1})").get<OverlayConfig>();
    EXPECT_EQ(duplicated.fields, (std::set<std::string>{"notes"}));
    EXPECT_EQ(duplicated.position, OverlayConfig::OverlayPosition::top);
    EXPECT_EQ(json(duplicated)["fields"], json::parse(R"(["notes"])"));
}

TEST(OverlayConfig, RejectsValuesOfTheWrongKind) {
    // Position names are case-sensitive, and a number is not taken for a boolean, so 1 throws for
    // showCategories.
    for (const char* text : {R"({"position":"Top"})", R"({"position":"middle"})", R"({"position":1})",
                             R"({"fields":"notes"})", R"({"fields":[1]})", R"({"showCategories":"yes"})",
                             R"({"showCategories":1})"}) {
        EXPECT_THROW(json::parse(text).get<OverlayConfig>(), json::exception) << text;
    }
}

TEST(OverlayConfig, EncodesFieldsSortedSoEqualRecordsEncodeAlike) {
    OverlayConfig a{{"notes", "moment", "layer:Result"}, OverlayConfig::OverlayPosition::bottom, true};
    OverlayConfig b;
    b.showCategories = true;
    // Inserted in another order than a's list, to show that insertion order leaves no trace.
    for (const char* field : {"moment", "layer:Result", "notes"}) b.fields.insert(field);
    EXPECT_EQ(a, b);
    EXPECT_EQ(json(a).dump(), R"({"fields":["layer:Result","moment","notes"],"position":"bottom","showCategories":true})");
    EXPECT_EQ(json(a).get<OverlayConfig>(), a);
}

TEST(OverlayConfig, IsEmptyLooksOnlyAtFields) {
    EXPECT_TRUE((OverlayConfig{{}, OverlayConfig::OverlayPosition::top, true}.isEmpty()));
    EXPECT_FALSE((OverlayConfig{{"moment"}, OverlayConfig::OverlayPosition::top, false}.isEmpty()));
    EXPECT_EQ(overlayPositionFromString("bottom"), OverlayConfig::OverlayPosition::bottom);
    // An unknown name gives nullopt here, whereas decoding the same kind of text throws.
    EXPECT_EQ(overlayPositionFromString("Bottom"), std::nullopt);
}
