/*
 * Checks how a category converts to and from JSON and what the two built-in categories contain,
 * including that repeated calls return the same identity.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/MomentCategory.h"
#include "support/Uuid.h"

using namespace vantorel;

TEST(MomentCategory, JsonModifiedAtIsOptionalAndTakesPartInEquality) {
    const MomentCategory c{"C1", "Press", "5adc8c", 2, Date::fromReferenceSeconds(3), std::nullopt};
    nlohmann::json j = c;
    EXPECT_FALSE(j.contains("modifiedAt"));
    EXPECT_EQ(j.get<MomentCategory>(), c);
    // An explicit null reads the same as an absent field.
    j["modifiedAt"] = nullptr;
    EXPECT_EQ(j.get<MomentCategory>(), c);
    j["modifiedAt"] = 9.0;
    EXPECT_NE(j.get<MomentCategory>(), c);
    // Unlike modifiedAt, sortOrder is required, so reading without it throws.
    j.erase("sortOrder");
    EXPECT_THROW(j.get<MomentCategory>(), nlohmann::json::exception);
}

TEST(DefaultCategories, MadeOncePerRun) {
    const auto& offense = DefaultCategories::offense();
    EXPECT_EQ(offense.name, "Offense");
    EXPECT_EQ(offense.color, "5adc8c");
    EXPECT_EQ(offense.sortOrder, 0);
    EXPECT_TRUE(isUuidString(offense.id));
    // The id and creation date must not be generated anew on each call, or the equality checks
    // against all() below would fail.
    EXPECT_EQ(offense.id, DefaultCategories::offense().id);
    EXPECT_EQ(offense.createdAt, DefaultCategories::offense().createdAt);
    const auto all = DefaultCategories::all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], offense);
    EXPECT_EQ(all[1], DefaultCategories::defense());
    EXPECT_EQ(all[1].name, "Defense");
    EXPECT_EQ(all[1].sortOrder, 1);
}
