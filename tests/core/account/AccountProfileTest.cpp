/*
 * Covers the two JSON forms an account profile passes through and the two values derived from it.
 * The service's answer uses snake_case keys and becomes a profile through `AccountResponse`, while
 * the stored form uses camelCase keys and is read back directly. The two are not interchangeable,
 * and each has its own required keys. The last tests take the shown name and the team from a
 * profile built in memory.
 */
#include "account/AccountProfile.h"
#include "support/JsonReading.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

using nlohmann::json;

// The personal space comes first and two teams follow, so a team lookup has to skip the first
// entry and then stop at the earlier of the other two.
AccountProfile coach() {
    return {"coach@example.com",
            "Sam",
            true,
            {{"Sam's space", "owner", true}, {"Riverside High", "head coach", false}, {"Club", "assistant", false}},
            false};
}

// The answer also holds a `plan` key, which the profile has no place for and the decoder passes
// over.
TEST(AccountProfile, ComesFromTheAccountAnswerInTheServiceOrder) {
    const auto response = decodeJson<AccountResponse>(R"({"email":"coach@example.com","display_name":"Sam",
        "email_verified":true,"marketing_emails":false,"plan":"team",
        "memberships":[{"org_name":"Sam's space","role":"owner","is_personal":true},
                       {"org_name":"Riverside High","role":"head coach","is_personal":false},
                       {"org_name":"Club","role":"assistant","is_personal":false}]})");
    ASSERT_TRUE(response) << response.error().reason;
    EXPECT_EQ(AccountProfile::fromResponse(*response), coach());
}

TEST(AccountProfile, AccountAnswerNeedsItsRequiredKeysOfTheirTypes) {
    struct Case {
        const char* wire;
        bool decodes;
        // Defaults to none so that a case can leave it out. It is compared only when the body
        // decodes.
        std::optional<bool> marketing = {};
    };
    // An optional key may be missing or null, but if it has a value the type must fit:
    // `marketing_emails` given as 1 fails the whole answer. One membership without `is_personal`
    // does so too.
    const Case cases[] = {
        {R"({"email":"a@b.c","email_verified":false,"memberships":[]})", true},
        {R"({"email":"a@b.c","email_verified":false,"memberships":[],"display_name":null,"marketing_emails":true})",
         true, true},
        {R"({"email":"a@b.c","email_verified":false})", false},
        {R"({"email":"a@b.c","email_verified":false,"memberships":null})", false},
        {R"({"email":"a@b.c","email_verified":"yes","memberships":[]})", false},
        {R"({"email":"a@b.c","email_verified":false,"memberships":[],"marketing_emails":1})", false},
        {R"({"email":"a@b.c","email_verified":false,"memberships":[{"org_name":"X","role":"r"}]})", false},
        {R"({"email_verified":false,"memberships":[]})", false},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeJson<AccountResponse>(c.wire);
        ASSERT_EQ(decoded.has_value(), c.decodes) << c.wire;
        if (decoded) EXPECT_EQ(decoded->marketingEmails, c.marketing) << c.wire;
    }
}

TEST(AccountProfile, StoredFormKeepsEveryFieldAndLeavesAbsentOnesOut) {
    const AccountProfile full = coach();
    // Index 1 is the first team, written with `orgName` and `isPersonal`, unlike the keys the
    // service sends.
    EXPECT_EQ(json(full)["memberships"][1], json::parse(R"({"orgName":"Riverside High","role":"head coach","isPersonal":false})"));
    EXPECT_EQ(decodeJsonValue<AccountProfile>(json(full)).value(), full);

    const AccountProfile bare{"a@b.c", std::nullopt, false, {}, std::nullopt};
    // The absent name and marketing choice leave no key behind, not even a null one.
    EXPECT_EQ(json(bare), json::parse(R"({"email":"a@b.c","emailVerified":false,"memberships":[]})"));
    EXPECT_EQ(decodeJsonValue<AccountProfile>(json(bare)).value(), bare);
}

TEST(AccountProfile, StoredFormWithoutARequiredKeyIsNoProfile) {
    // The fifth text spells a key the service's way, `email_verified`, and so lacks the required
    // `emailVerified`.
    const char* stored[] = {
        R"({"email":"a@b.c","memberships":[]})",
        R"({"email":"a@b.c","emailVerified":true})",
        R"({"emailVerified":true,"memberships":[]})",
        R"({"email":"a@b.c","emailVerified":true,"memberships":[{"orgName":"X","role":"r"}]})",
        R"({"email":"a@b.c","email_verified":true,"memberships":[]})",
        "not json",
    };
    for (const char* text : stored) EXPECT_FALSE(decodeJson<AccountProfile>(text)) << text;
    // Keys the profile doesn't know are ignored, so a stored form with more in it can still be
    // read.
    EXPECT_TRUE(decodeJson<AccountProfile>(R"({"email":"a@b.c","emailVerified":true,"memberships":[],"extra":1})"));
}

TEST(AccountProfile, ShownNameIsTheNameUntrimmedUnlessOnlySpacesAndTabs) {
    struct Case {
        std::optional<std::string> displayName;
        const char* shown;
    };
    // Only a name made of nothing but spaces and tabs gives way to the email. A lone newline
    // counts as a name, and `  Sam ` keeps its spaces.
    const Case cases[] = {
        {std::nullopt, "a@b.c"}, {"", "a@b.c"},     {"  \t ", "a@b.c"},
        {"  Sam ", "  Sam "},    {"\n", "\n"},      {"Sam", "Sam"},
    };
    for (const auto& c : cases) {
        const AccountProfile profile{"a@b.c", c.displayName, true, {}, std::nullopt};
        EXPECT_EQ(profile.shownName(), c.shown) << c.displayName.value_or("(none)");
    }
}

TEST(AccountProfile, TeamIsTheFirstOrganisationThatIsNotTheAccountsOwn) {
    EXPECT_EQ(coach().teamMembership(), (AccountProfile::Membership{"Riverside High", "head coach", false}));
    // A list with only the account's own space and an empty list both mean no team.
    AccountProfile personal = coach();
    personal.memberships = {{"Mine", "owner", true}};
    EXPECT_FALSE(personal.teamMembership());
    personal.memberships.clear();
    EXPECT_FALSE(personal.teamMembership());
}

} // namespace
} // namespace vantorel
