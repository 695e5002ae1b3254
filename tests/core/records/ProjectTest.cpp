/*
 * Checks the display name of a project and its JSON form, where the season is the one optional
 * field.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/Project.h"

using namespace vantorel;

TEST(Project, DisplayNameAddsANonEmptySeason) {
    // An empty season counts as none, so no trailing space appears. The name is not checked the
    // same way: an empty one still gets the separator, giving a leading space.
    struct Case {
        std::string name;
        std::optional<std::string> season;
        std::string expected;
    } cases[] = {
        {"Spring", "2024", "Spring 2024"},
        {"Spring", "", "Spring"},
        {"Spring", std::nullopt, "Spring"},
        {"", "2024", " 2024"},
    };
    for (const auto& c : cases) {
        const Project p{"ID", c.name, c.season, "basketball", {}, {}};
        EXPECT_EQ(p.displayName(), c.expected);
    }
}

TEST(Project, JsonSeasonIsOptionalAndEverythingElseRequired) {
    const Project p{"ID", "Spring", std::nullopt, "basketball", Date::fromReferenceSeconds(1.5),
                    Date::fromReferenceSeconds(2.5)};
    nlohmann::json j = p;
    EXPECT_FALSE(j.contains("season"));
    EXPECT_EQ(j.get<Project>(), p);
    // Null and a missing key both decode to no season, so the result equals the original project.
    j["season"] = nullptr;
    EXPECT_EQ(j.get<Project>(), p);
    j["season"] = "2024";
    EXPECT_EQ(j.get<Project>().season, "2024");
    j.erase("sport");
    EXPECT_THROW(j.get<Project>(), nlohmann::json::exception);
}
