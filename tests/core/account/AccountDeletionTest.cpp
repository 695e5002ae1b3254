/*
 * Checks how the service's words about deleting an account become a problem the app can show, and
 * how the preview answer is read. A refusal reaches `AccountDeletionProblem` either as a code
 * inside the preview or as a failed request, and the kind it is given then picks the localized
 * message. The preview tests go from JSON text through the decoder to `AccountDeletionResponse`,
 * and from there to `AccountDeletionPreview`. All of it works on plain values, with no service or
 * event loop.
 */
#include "account/AccountDeletionPreview.h"
#include "account/AccountDeletionProblem.h"
#include "records/Localized.h"
#include "support/JsonReading.h"
#include "support/ServiceAPIError.h"
#include "support/ServiceResponse.h"

#include <set>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using DeletionKind = AccountDeletionProblem::Kind;
using DeletionProblem = AccountDeletionProblem;

// Every code is given both a team and a detail, so the expected values also show which kinds keep
// them: the two team kinds keep the name, `server` keeps the detail, and the others drop both.
TEST(AccountDeletionProblem, RefusalCodesNameTheirProblem) {
    struct Case {
        std::optional<std::string> code;
        DeletionProblem expected;
    };
    const std::optional<std::string> team = "Riverside High";
    const std::optional<std::string> detail = "Call us.";
    // Codes are matched exactly: `Wrong_Password` falls through to `server` just as an unknown or
    // absent code does. Two codes, expired and invalid, share one kind because the user has to do
    // the same thing again.
    const Case cases[] = {
        {std::nullopt, DeletionProblem(DeletionKind::server, {}, detail)},
        {"wrong_password", DeletionProblem(DeletionKind::wrongPassword)},
        {"apple_id_mismatch", DeletionProblem(DeletionKind::differentAppleID)},
        {"apple_confirmation_expired", DeletionProblem(DeletionKind::appleConfirmationExpired)},
        {"apple_confirmation_invalid", DeletionProblem(DeletionKind::appleConfirmationExpired)},
        {"apple_confirmation_required", DeletionProblem(DeletionKind::appleConfirmationRequired)},
        {"apple_unavailable", DeletionProblem(DeletionKind::appleUnreachable)},
        {"billing_unavailable", DeletionProblem(DeletionKind::billingUnreachable)},
        {"only_owner_of_team", DeletionProblem(DeletionKind::onlyOwnerOfTeam, team)},
        {"seats_given_to_others", DeletionProblem(DeletionKind::seatsGivenToOthers, team)},
        {"admin_account", DeletionProblem(DeletionKind::adminAccount)},
        {"subscription_started", DeletionProblem(DeletionKind::subscriptionStarted)},
        {"account_changed", DeletionProblem(DeletionKind::accountChanged)},
        {"Wrong_Password", DeletionProblem(DeletionKind::server, {}, detail)},
        {"something_new", DeletionProblem(DeletionKind::server, {}, detail)},
    };
    for (const auto& c : cases) {
        const auto problem = DeletionProblem::fromCode(c.code, team, detail);
        EXPECT_EQ(problem, c.expected) << c.code.value_or("(none)");
        // The wording is compared as well as the value, so a payload that got lost on the way to
        // the message would show here.
        EXPECT_EQ(problem.message("en"), c.expected.message("en")) << c.code.value_or("(none)");
    }
}

TEST(AccountDeletionProblem, FailedRequestsDecideByStatusBeforeTheTitle) {
    // Builds the failure as an exception pointer, the form `fromFailure` takes.
    const auto http = [](long status, std::optional<std::string> title, std::optional<std::string> detail = {}) {
        return std::make_exception_ptr(ServiceAPIError::http(status, std::move(title), std::move(detail)));
    };
    struct Case {
        const char* name;
        std::exception_ptr failure;
        DeletionProblem expected;
    };
    // The same title, `wrong_password`, gives three results: 429 is `tooManyAttempts`, 401 is
    // `signedOut`, and only with 403 is the title looked at. A failed request has no team name to
    // offer, so the 409 gives the unnamed form, and its detail is dropped because that kind
    // carries none. Exceptions that are not service errors count as `unreachable`.
    const Case cases[] = {
        {"transport", std::make_exception_ptr(HttpTransportError(HttpFailure{})), DeletionProblem(DeletionKind::unreachable)},
        {"decoding", std::make_exception_ptr(std::runtime_error("bad json")), DeletionProblem(DeletionKind::unreachable)},
        {"signed out", std::make_exception_ptr(ServiceAPIError::signedOut()), DeletionProblem(DeletionKind::signedOut)},
        {"no HTTP answer", std::make_exception_ptr(ServiceAPIError::badResponse()), DeletionProblem(DeletionKind::unreachable)},
        {"429", http(429, "wrong_password", "Slow down"), DeletionProblem(DeletionKind::tooManyAttempts)},
        {"401", http(401, "wrong_password"), DeletionProblem(DeletionKind::signedOut)},
        {"title", http(403, "wrong_password"), DeletionProblem(DeletionKind::wrongPassword)},
        {"team title", http(409, "only_owner_of_team", "You own it"), DeletionProblem(DeletionKind::onlyOwnerOfTeam)},
        {"no title", http(500, std::nullopt, "Down for maintenance"), DeletionProblem(DeletionKind::server, {}, "Down for maintenance")},
        {"unknown title", http(400, "nope"), DeletionProblem(DeletionKind::server)},
    };
    for (const auto& c : cases) EXPECT_EQ(DeletionProblem::fromFailure(c.failure), c.expected) << c.name;
}

TEST(AccountDeletionProblem, MessagesNameTheTeamOrShowTheServiceWords) {
    const DeletionProblem named(DeletionKind::onlyOwnerOfTeam, "Riverside High");
    const DeletionProblem unnamed(DeletionKind::onlyOwnerOfTeam);
    // With a team the message comes from the `.named` text with the name filled in, without one
    // from the plain text. Both are checked in each language, since a translation could lose its
    // placeholder.
    for (const char* locale : {"en", "fr", "es"}) {
        EXPECT_EQ(named.message(locale),
                  Localized::formatted("account.delete.onlyOwnerOfTeam.named", locale, {"Riverside High"}));
        EXPECT_NE(named.message(locale).find("Riverside High"), std::string::npos) << locale;
        EXPECT_EQ(unnamed.message(locale), Localized::string("account.delete.onlyOwnerOfTeam", locale));
        EXPECT_NE(DeletionProblem(DeletionKind::seatsGivenToOthers, "Club").message(locale).find("Club"), std::string::npos);
    }
    // The service's own words are shown as they are in whatever language is asked for, and the
    // percent sign must come through untouched.
    EXPECT_EQ(DeletionProblem(DeletionKind::server, {}, "Write to 100% support").message("fr"), "Write to 100% support");
    // With no detail to show, `server` falls back to a general localized text.
    EXPECT_EQ(DeletionProblem(DeletionKind::server).message("fr"), Localized::string("logon.serverRefused", "fr"));
    // A payload the kind does not carry is dropped, so it neither shows nor tells problems apart.
    EXPECT_EQ(DeletionProblem(DeletionKind::wrongPassword, "Club", "x"), DeletionProblem(DeletionKind::wrongPassword));
}

TEST(AccountDeletionProblem, EveryProblemIsWordedInEachLanguageAndThePreviewDiffersForBillingOnly) {
    for (const char* locale : {"en_US", "fr_FR", "es_ES"}) {
        // A set keeps one copy of equal texts, so its size at the end falls short of the number of
        // kinds if two of them read the same.
        std::set<std::string> texts;
        // Walks the enum by number, which relies on the kinds running from 0 without gaps and on
        // `unreachable` being the last. A kind added after it would not be visited.
        for (int k = 0; k <= static_cast<int>(DeletionKind::unreachable); ++k) {
            const DeletionProblem problem(static_cast<DeletionKind>(k));
            const auto message = problem.message(locale);
            // `rfind` with position 0 gives 0 only when the text starts with the prefix. Such a
            // text would be a lookup key shown in place of its translation.
            EXPECT_NE(message.rfind("account.", 0), 0u) << locale << ": " << message;
            EXPECT_NE(message.rfind("logon.", 0), 0u) << locale << ": " << message;
            texts.insert(message);
            // A preview only looks and deletes nothing, and this is the one kind whose wording
            // changes for it.
            if (problem.kind() == DeletionKind::billingUnreachable)
                EXPECT_NE(problem.previewMessage(locale), message) << locale;
            else
                EXPECT_EQ(problem.previewMessage(locale), message) << locale;
        }
        // No two kinds share a text.
        EXPECT_EQ(texts.size(), static_cast<size_t>(DeletionKind::unreachable) + 1) << locale;
    }
}

TEST(AccountDeletionPreview, ComesFromThePreviewAnswer) {
    // The refusal's `org_name` has to end up as the problem's team, and the `unknown` key must not
    // make the decoding fail.
    const auto response = decodeJson<AccountDeletionResponse>(R"({"confirm_with":"apple",
        "refusal":{"code":"only_owner_of_team","org_name":"Riverside High"},
        "web_subscriptions_ending":["Team plan"],"teams_handed_over":["Club"],"seats_freed":3,
        "live_app_store_subscriptions":1,"unknown":true})");
    // Stops the test here on a failed decoding, because the next line dereferences the result.
    ASSERT_TRUE(response) << response.error().reason;
    const auto preview = AccountDeletionPreview::fromResponse(*response);
    EXPECT_EQ(preview, (AccountDeletionPreview{true, DeletionProblem(DeletionKind::onlyOwnerOfTeam, "Riverside High"), {"Team plan"},
                                               {"Club"}, 3, 1}));
}

TEST(AccountDeletionPreview, ConfirmationAndRefusalAreReadExactly) {
    struct Case {
        const char* confirmWith;
        const char* refusal; // JSON, or null for none
        bool apple;
        std::optional<DeletionProblem> problem;
    };
    // `Apple` with a capital counts as a password confirmation, since the value is compared
    // exactly. An unknown refusal code still yields a problem, of kind `server`, so a refusal is
    // never mistaken for permission.
    const Case cases[] = {
        {"apple", nullptr, true, std::nullopt},
        {"Apple", nullptr, false, std::nullopt},
        {"password", R"({"code":"only_owner_of_team"})", false, DeletionProblem(DeletionKind::onlyOwnerOfTeam)},
        {"password", R"({"code":"brand_new"})", false, DeletionProblem(DeletionKind::server)},
        {"password", "null", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Holds the required keys with neutral values, so that a case differs from the next only
        // in its confirmation and refusal.
        nlohmann::json wire = {{"confirm_with", c.confirmWith}, {"web_subscriptions_ending", nlohmann::json::array()},
                               {"teams_handed_over", nlohmann::json::array()}, {"seats_freed", 0},
                               {"live_app_store_subscriptions", 0}};
        // The text "null" parses to a JSON null and puts the key in with that value, whereas a
        // null pointer leaves the key out. Both must read as no refusal.
        if (c.refusal) wire["refusal"] = nlohmann::json::parse(c.refusal);
        const auto response = decodeJsonValue<AccountDeletionResponse>(wire);
        ASSERT_TRUE(response) << response.error().reason;
        const auto preview = AccountDeletionPreview::fromResponse(*response);
        EXPECT_EQ(preview.confirmsWithApple, c.apple) << c.confirmWith;
        EXPECT_EQ(preview.problem, c.problem) << (c.refusal ? c.refusal : "none");
    }
}

TEST(AccountDeletionPreview, PreviewAnswerNeedsItsCountsAsWholeNumbers) {
    // In order: a fraction, a boolean, a missing count, a count of 2^64 - 1 that is beyond a
    // signed 64-bit integer, a missing list, and a refusal without its code.
    const char* refused[] = {
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":1.5,"live_app_store_subscriptions":0})",
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":true,"live_app_store_subscriptions":0})",
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":1})",
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":18446744073709551615,"live_app_store_subscriptions":0})",
        R"({"confirm_with":"password","teams_handed_over":[],"seats_freed":1,"live_app_store_subscriptions":0})",
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":1,"live_app_store_subscriptions":0,"refusal":{"org_name":"X"}})",
    };
    for (const char* wire : refused) EXPECT_FALSE(decodeJson<AccountDeletionResponse>(wire)) << wire;
    // A number written as 3.0 is whole in value and is accepted as 3. A negative count decodes
    // too, so the decoder checks for whole numbers and not for a range.
    const auto whole = decodeJson<AccountDeletionResponse>(
        R"({"confirm_with":"password","web_subscriptions_ending":[],"teams_handed_over":[],"seats_freed":3.0,"live_app_store_subscriptions":-1})");
    ASSERT_TRUE(whole) << whole.error().reason;
    EXPECT_EQ(whole->seatsFreed, 3);
}

} // namespace
} // namespace vantorel
