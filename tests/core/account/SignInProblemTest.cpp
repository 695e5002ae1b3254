/*
 * Checks how a sign-in failure of arbitrary exception type is sorted into a problem the user can
 * act on, and how that problem is worded. Failures arrive as exception pointers; HTTP refusals are
 * sorted by status and title, and the rest by type. The resulting problem is a comparable value
 * that picks its text only when asked for a locale. Texts come from the shipped catalogues, except
 * where the service sent its own explanation.
 */
#include "account/SignInProblem.h"
#include "records/Localized.h"
#include "support/ServiceAPIError.h"
#include "support/ServiceResponse.h"

#include <set>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using SignInKind = SignInProblem::Kind;

// Wraps the error without throwing it, giving the same form in which a caught exception would be
// handed over.
std::exception_ptr refusal(long status, std::optional<std::string> title, std::optional<std::string> detail = {}) {
    return std::make_exception_ptr(ServiceAPIError::http(status, std::move(title), std::move(detail)));
}

TEST(SignInProblem, FailuresMapByStatusThenTitle) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        // Decides between the two unauthorized problems, which have different texts.
        bool usedApple;
        SignInProblem expected;
    };
    // Status 401 alone does not mean unauthorized: the title must match exactly, so Unauthorized
    // with a capital falls through to the general server problem. That problem keeps the detail if
    // there is one. Status 429 is decided before the title, so email_not_verified is ignored
    // there. The signed-out error takes the same route as a 401 titled unauthorized. Failures
    // without an HTTP answer become unreachable, as does the title apple_unavailable.
    const Case cases[] = {
        {"transport", std::make_exception_ptr(HttpTransportError(HttpFailure{})), false, SignInProblem::of(SignInKind::unreachable)},
        {"other exception", std::make_exception_ptr(std::runtime_error("x")), true, SignInProblem::of(SignInKind::unreachable)},
        {"no HTTP answer", std::make_exception_ptr(ServiceAPIError::badResponse()), false, SignInProblem::of(SignInKind::unreachable)},
        {"signed out, Apple", std::make_exception_ptr(ServiceAPIError::signedOut()), true, SignInProblem::unauthorized(true)},
        {"signed out, password", std::make_exception_ptr(ServiceAPIError::signedOut()), false, SignInProblem::unauthorized(false)},
        {"401 unauthorized, Apple", refusal(401, "unauthorized", "Nope"), true, SignInProblem::unauthorized(true)},
        {"401 unauthorized, password", refusal(401, "unauthorized"), false, SignInProblem::unauthorized(false)},
        {"401 without title", refusal(401, std::nullopt, "Session ended"), false, SignInProblem::server("Session ended")},
        {"401 without anything", refusal(401, std::nullopt), false, SignInProblem::server(std::nullopt)},
        {"429 beats the title", refusal(429, "email_not_verified"), false, SignInProblem::of(SignInKind::tooManyAttempts)},
        {"email not verified", refusal(403, "email_not_verified"), false, SignInProblem::of(SignInKind::emailNotVerified)},
        {"account not found", refusal(404, "account_not_found"), true, SignInProblem::of(SignInKind::accountNotFound)},
        {"apple e-mail required", refusal(400, "apple_email_required"), true, SignInProblem::of(SignInKind::appleEmailRequired)},
        {"apple e-mail unverified", refusal(400, "apple_email_unverified"), true,
         SignInProblem::of(SignInKind::appleEmailUnverified)},
        {"apple unavailable", refusal(503, "apple_unavailable"), true, SignInProblem::of(SignInKind::unreachable)},
        {"unknown title", refusal(400, "weird_code", "Read this."), false, SignInProblem::server("Read this.")},
        {"title compared exactly", refusal(401, "Unauthorized"), false, SignInProblem::server(std::nullopt)},
    };
    for (const auto& c : cases) EXPECT_EQ(SignInProblem::fromFailure(c.failure, c.usedApple), c.expected) << c.name;
}

TEST(SignInProblem, EveryProblemHasItsOwnTextInEachShippedLanguage) {
    // A new problem needs a row here to have its texts checked. The unknown device and spent
    // handoff problems do not come out of the failure table above, so their wording is covered
    // only here.
    const SignInProblem problems[] = {
        SignInProblem::unauthorized(true),          SignInProblem::unauthorized(false),
        SignInProblem::server(std::nullopt),        SignInProblem::of(SignInKind::unreachable),
        SignInProblem::of(SignInKind::unknownDevice),     SignInProblem::of(SignInKind::handoffSpent),
        SignInProblem::of(SignInKind::emailNotVerified),  SignInProblem::of(SignInKind::accountNotFound),
        SignInProblem::of(SignInKind::appleEmailRequired), SignInProblem::of(SignInKind::appleEmailUnverified),
        SignInProblem::of(SignInKind::tooManyAttempts),
    };
    for (const char* locale : {"en_US", "fr_FR", "es_ES"}) {
        // Starts empty for each locale, because texts need to differ only within one language.
        std::set<std::string> texts;
        for (const auto& problem : problems) {
            const auto text = problem.message(locale);
            EXPECT_EQ(text.rfind("logon.", 0), std::string::npos) << locale << ": " << text;
            texts.insert(text);
        }
        // Two problems with the same text would collapse into one entry, leaving 10 texts for 11
        // problems.
        EXPECT_EQ(texts.size(), std::size(problems)) << locale;
    }
    // Guards against French quietly falling back to the English text, which the checks above would
    // accept.
    EXPECT_NE(SignInProblem::unauthorized(true).message("fr"), SignInProblem::unauthorized(true).message("en"));
}

TEST(SignInProblem, ServerExplanationIsShownAsWrittenAndSharesTheRefusalText) {
    // The percent sign must survive, so the explanation cannot pass through a formatter.
    EXPECT_EQ(SignInProblem::server("Try the 50% plan.").message("fr"), "Try the 50% plan.");
    // Without an explanation the text is the one under the general refusal key.
    EXPECT_EQ(SignInProblem::server(std::nullopt).message("es"), Localized::string("logon.serverRefused", "es"));
    EXPECT_EQ(SignInProblem::of(SignInKind::unreachable).message("fr"),
              SignInProblem::fromFailure(refusal(503, "apple_unavailable"), true).message("fr"));
}

} // namespace
} // namespace vantorel
