/*
 * Runs the account client against a scripted service and checks both directions of each call: what
 * the client makes of an answer and what it put on the wire. A test queues answers for a route
 * with `on`, calls the client, then reads `seen` for the recorded request bodies and headers.
 * Failures come in three sorts, an HTTP refusal, a success body that can't be decoded, and a
 * transport error, and the tests keep them apart by exception type. The deletion confirmation's
 * bodies are checked at the end without any service.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountClient.h"
#include "support/ServiceAPIError.h"
#include "support/ServiceResponse.h"
#include "testing/ScriptedAssistantService.h"

namespace vantorel::test {
namespace {

using nlohmann::json;
using Answer = ScriptedAssistantService::Answer;

// The last field is left empty, and the login test expects a device object without a fourth key,
// so an absent value is omitted from the body and not sent as null.
const DeviceDescriptor kDevice{"macos", "Bench", std::string(64, 'a'), std::nullopt};

class AccountClientTest : public ::testing::Test {
protected:
    // Must stay above `client_`: members are initialised in the order they are declared, and the
    // client's initialiser asks this one for its base address.
    ScriptedAssistantService service_;
    AccountClient client_{service_.base()};
};

TEST_F(AccountClientTest, RefusalsCarryTheProblemBodyAndOtherBodiesCarryNothing) {
    // The answers are used in order, the 401 for the first login and the 502 for the second.
    service_.on("POST /v1/auth/login", {{401, {{"title", "unauthorized"}, {"detail", "Wrong password."}}},
                                        {502, nullptr, 0, "<html>Bad gateway</html>"}});
    try {
        client_.login("a@b.c", "pw", kDevice);
        // Without this a login that returned normally would skip the catch block and the test
        // would pass.
        FAIL() << "a 401 must fail";
    } catch (const ServiceAPIError& error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.code(), "unauthorized");
        EXPECT_EQ(error.detail(), "Wrong password.");
    }
    try {
        client_.login("a@b.c", "pw", kDevice);
        FAIL() << "a 502 must fail";
    } catch (const ServiceAPIError& error) {
        EXPECT_EQ(error.status(), 502);
        // The HTML page has no title or detail to read, so the error carries the status alone.
        EXPECT_EQ(error.code(), std::nullopt);
        EXPECT_EQ(error.detail(), std::nullopt);
    }
    const auto sent = service_.seen().front().body;
    EXPECT_EQ(sent["device"], json({{"platform", "macos"}, {"name", "Bench"}, {"fingerprint", std::string(64, 'a')}}));
}

TEST_F(AccountClientTest, AnEmptyOrWrongSuccessBodyIsADecodingFailure) {
    service_.on("POST /v1/auth/login", {{200, nullptr}});
    EXPECT_THROW(client_.login("a@b.c", "pw", kDevice), AccountDecodingError);
    // An empty object is enough for a registration, while an array of the same status is a
    // decoding failure.
    service_.on("POST /v1/auth/register", {{200, json::object()}, {200, json::array()}});
    EXPECT_NO_THROW(client_.registerAccount("a@b.c", "pw", std::nullopt, false, "web"));
    EXPECT_THROW(client_.registerAccount("a@b.c", "pw", std::nullopt, false, "web"), AccountDecodingError);
    service_.on("GET /v1/users/me", {{200, {{"email", "a@b.c"}, {"email_verified", true}, {"memberships", nullptr}}}});
    EXPECT_THROW(client_.fetchAccount("tok"), AccountDecodingError);
}

TEST_F(AccountClientTest, APollIsApprovedOnlyWithAllThreeTokenKeys) {
    struct Case {
        json body;
        bool approved;
    };
    // A poll body without all the keys means "not approved yet" and doesn't throw. The third case
    // lacks only `expires_in` and still isn't approved.
    const Case cases[] = {{json::object(), false},
                          {{{"status", "waiting"}}, false},
                          {{{"access_token", "a"}, {"refresh_token", "r"}}, false},
                          {{{"access_token", "a"}, {"expires_in", 900}, {"refresh_token", "r"}}, true}};
    for (const auto& c : cases) {
        service_.on("POST /v1/auth/desktop/poll", {{200, c.body}});
        const HandoffPoll poll = client_.pollHandoff("h1", "v1");
        EXPECT_EQ(poll.approved.has_value(), c.approved) << c.body.dump();
    }
    EXPECT_EQ(service_.seen().back().body, json({{"handoff_id", "h1"}, {"code_verifier", "v1"}}));
}

TEST_F(AccountClientTest, EveryRequestSaysJsonAndBearerOperationsSendTheToken) {
    service_.on("GET /v1/users/me", {{200, {{"email", "a@b.c"}, {"email_verified", false}, {"memberships", json::array()}}}});
    const AccountResponse account = client_.fetchAccount("tok-9");
    // The answer has no such key, and that stays distinct from a stored false.
    EXPECT_EQ(account.marketingEmails, std::nullopt);
    const auto seen = service_.seen().back();
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.authorization, "Bearer tok-9");
    EXPECT_TRUE(seen.rawBody.empty());
}

TEST_F(AccountClientTest, AppleBodiesCarryTermsAndNamesOnlyWhenGiven) {
    const json pair{{"access_token", "a"}, {"expires_in", 900}, {"refresh_token", "r"}};
    service_.on("POST /v1/auth/apple", {{200, pair}});
    // The false flags and the missing name must leave their keys out altogether. Both calls are
    // served by the one scripted answer.
    client_.loginWithApple("id-tok", kDevice, std::nullopt, false, false, true);
    client_.loginWithApple("id-tok", kDevice, "Ann", true, true, true);
    const auto seen = service_.seen();
    EXPECT_FALSE(seen[0].body.contains("accept_terms"));
    EXPECT_FALSE(seen[0].body.contains("marketing_emails"));
    EXPECT_FALSE(seen[0].body.contains("display_name"));
    EXPECT_EQ(seen[1].body["accept_terms"], true);
    EXPECT_EQ(seen[1].body["marketing_emails"], true);
    EXPECT_EQ(seen[1].body["display_name"], "Ann");
}

TEST_F(AccountClientTest, LogoutAndResendNeverFailEvenWithoutAServer) {
    // Nothing is expected to listen on this port, so the requests fail in transport. The throwing
    // `refresh` below proves that, and shows that `logout` and `resendVerification` swallow the
    // same failure.
    AccountClient closed("http://127.0.0.1:9/");
    EXPECT_NO_THROW(closed.logout("r"));
    EXPECT_NO_THROW(closed.resendVerification("a@b.c"));
    EXPECT_THROW(closed.refresh("r"), HttpTransportError);
    service_.on("POST /v1/auth/logout", {{500, nullptr}});
    EXPECT_NO_THROW(client_.logout("r"));
}

TEST(AccountDeletionConfirmationTest, BodiesNameTheWayOfConfirming) {
    const AccountDeletionConfirmation password{AccountDeletionConfirmation::Password{"pw"}};
    const AccountDeletionConfirmation apple{AccountDeletionConfirmation::Apple{"it", "ac"}};
    EXPECT_EQ(password.requestBody(), json({{"password", "pw"}}));
    EXPECT_EQ(apple.requestBody(), json({{"apple", {{"identity_token", "it"}, {"authorization_code", "ac"}}}}));
}

} // namespace
} // namespace vantorel::test
