/*
 * Follows a failed service answer from the raw response to the text a user reads. A status and
 * body first become a typed error, whose status, code, detail and log text are checked. The error
 * is then worded from its own detail or from a catalogue looked up by locale. That catalogue
 * folder is process-wide state, so the fixture swaps it and puts it back.
 */
#include "account/ServiceErrorMessage.h"
#include "records/Localized.h"
#include "support/ServiceAPIError.h"
#include "support/ServiceResponse.h"
#include "testing/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

using ServiceKind = ServiceAPIError::Kind;

// Turns the throwing check into a value the table can compare: empty means the response passed. An
// exception of another type is not caught and fails the calling test.
std::optional<ServiceAPIError> checkFailure(long status, std::string body) {
    try {
        validateServiceResponse(HttpResponse{status, {}, std::move(body)});
    } catch (const ServiceAPIError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(ServiceAPIError, ResponseCheckPassesSuccessOnlyAndReadsTheProblemBodyWhole) {
    struct Case {
        long status;
        const char* body;
        std::optional<ServiceKind> kind; // none: passes
        std::optional<std::string> title;
        std::optional<std::string> detail;
    };
    // 199 and 300 sit just outside the accepted range, while 299 passes even with a body that is
    // not JSON. The problem body is read whole or not at all: a null title counts as absent and
    // keeps the detail, but the numeric title 5 discards the detail too. Status 0 means no HTTP
    // answer, so its title is ignored.
    const Case cases[] = {
        {200, "", {}, {}, {}},
        {299, "not json", {}, {}, {}},
        {199, "", ServiceKind::http, {}, {}},
        {300, "", ServiceKind::http, {}, {}},
        {302, R"({"title":"moved"})", ServiceKind::http, "moved", {}},
        {429, R"({"title":"slow_down"})", ServiceKind::http, "slow_down", {}},
        {400, R"({"title":"bad","detail":"Name is too long."})", ServiceKind::http, "bad", "Name is too long."},
        {500, "<html><body>Oops</body></html>", ServiceKind::http, {}, {}},
        {401, R"({"title":null,"detail":"Gone"})", ServiceKind::http, {}, "Gone"},
        {400, R"({"title":5,"detail":"Only half readable"})", ServiceKind::http, {}, {}},
        {400, R"(["title","detail"])", ServiceKind::http, {}, {}},
        {0, R"({"title":"x"})", ServiceKind::badResponse, {}, {}},
    };
    for (const auto& c : cases) {
        const auto error = checkFailure(c.status, c.body);
        // Stops the test on a mismatch, so past the next line both optionals hold a value and can
        // be dereferenced.
        ASSERT_EQ(error.has_value(), c.kind.has_value()) << c.status << " " << c.body;
        if (!error) continue;
        EXPECT_EQ(error->kind(), *c.kind) << c.body;
        EXPECT_EQ(error->title(), c.title) << c.body;
        EXPECT_EQ(error->detail(), c.detail) << c.body;
    }
}

TEST(ServiceAPIError, SignedOutReadsLikeTheServiceRefusingTheSession) {
    struct Case {
        ServiceAPIError error;
        std::optional<long> status;
        std::optional<std::string> code;
        std::optional<std::string> detail;
    };
    // The signed-out error carries no real response, yet reports 401 and unauthorized, so callers
    // that look at status and code treat it like a refused session. A bad response has neither.
    const Case cases[] = {
        {ServiceAPIError::http(429, "slow_down", std::nullopt), 429, "slow_down", {}},
        {ServiceAPIError::http(502, std::nullopt, "Upstream"), 502, {}, "Upstream"},
        {ServiceAPIError::badResponse(), {}, {}, {}},
        {ServiceAPIError::signedOut(), 401, "unauthorized", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.status(), c.status) << c.error.what();
        EXPECT_EQ(c.error.code(), c.code) << c.error.what();
        EXPECT_EQ(c.error.detail(), c.detail) << c.error.what();
    }
}

TEST(ServiceAPIError, LogTextIsAnEnglishSentenceWithoutTheServiceDetail) {
    // The detail may be in the user's language and stays out of the log; the code goes in
    // parentheses, which vanish when there is none.
    EXPECT_STREQ(ServiceAPIError::http(403, "email_not_verified", "Vérifiez votre adresse").what(),
                 "the service answered with HTTP status 403 (email_not_verified)");
    EXPECT_STREQ(ServiceAPIError::http(500, std::nullopt, std::nullopt).what(), "the service answered with HTTP status 500");
    EXPECT_STREQ(ServiceAPIError::signedOut().what(), "signed out of the service");
}

// Points the lookup at a private catalogue: French lacks one text, no language has another.
class ServiceAPIErrorMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the directory is replaced below, or there would be nothing to
        // restore.
        previous_ = Localized::resourcesDirectory();
        write("en", {{"logon.serverRefused", "Refused"}, {"logon.signedOut", "Signed out"}});
        write("fr", {{"logon.serverRefused", "Refusé"}});
        Localized::setResourcesDirectory(dir_.path());
    }
    // Runs even after a failed assertion and before dir_ is destroyed, so later tests do not look
    // in this fixture's folder.
    void TearDown() override { Localized::setResourcesDirectory(previous_); }

    // The path built here is the layout the lookup expects under its resources directory: one
    // folder per language, named without a region.
    void write(const char* language, const nlohmann::json& texts) {
        std::filesystem::create_directories(dir_ / "l10n/core" / language);
        std::ofstream(dir_ / "l10n/core" / language / "account.json") << texts.dump();
    }

    test::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(ServiceAPIErrorMessages, DetailVerbatimElseTheLocaleThenEnglishThenTheKey) {
    struct Case {
        ServiceAPIError error;
        const char* locale;
        const char* message;
    };
    // A detail wins over the catalogue, and its percent signs are not treated as format marks.
    // Otherwise fr_FR reads the fr folder; the signed-out text is missing there, so fr_CA gets the
    // English one. The bad response is in neither file and comes back as its key.
    const Case cases[] = {
        {ServiceAPIError::http(400, "bad", "Name: 100% too long %@"), "fr_FR", "Name: 100% too long %@"},
        {ServiceAPIError::http(429, "slow_down", std::nullopt), "fr_FR", "Refusé"},
        {ServiceAPIError::http(500, std::nullopt, std::nullopt), "en_GB", "Refused"},
        {ServiceAPIError::signedOut(), "fr_CA", "Signed out"},
        {ServiceAPIError::badResponse(), "fr_FR", "logon.badResponse"},
    };
    for (const auto& c : cases) EXPECT_EQ(serviceErrorMessage(c.error, c.locale), c.message) << c.error.what();
}

TEST(ServiceAPIError, ShippedCataloguesWordEveryKind) {
    for (const char* locale : {"en", "fr", "es"}) {
        // A lookup that finds nothing returns the key, so a message starting with the key prefix
        // reveals a missing text. Searching backwards from position 0 tests the start only.
        for (const auto& error : {ServiceAPIError::http(500, std::nullopt, std::nullopt), ServiceAPIError::badResponse(),
                                  ServiceAPIError::signedOut()})
            EXPECT_EQ(serviceErrorMessage(error, locale).rfind("logon.", 0), std::string::npos) << locale << error.what();
    }
}

} // namespace
} // namespace vantorel
