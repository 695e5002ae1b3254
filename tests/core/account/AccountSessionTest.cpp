/*
 * Follows an account session through its life: restoring a stored sign-in, handing out and
 * refreshing access tokens, signing in by email, Apple or browser, signing out and deleting the
 * account. The session talks to a scripted service and keeps its secrets in an in-memory store,
 * and its callbacks arrive through a test loop. A test therefore starts an operation, runs the
 * loop until the callback has set a variable, and then looks at the state, the store and the
 * requests sent. Some store writes finish after the callback, so those are waited for separately.
 * The browser tests add a polling hand-off that can be approved, refused or cancelled.
 */
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testing/AccountTestLoop.h"
#include "account/AccountSession.h"
#include "support/ServiceAPIError.h"
#include "testing/ScriptedAssistantService.h"

namespace vantorel::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using State = AccountSession::State;

// Its refresh token differs from the `ref-1` that tests put in the store, so a store holding
// `ref-2` proves that the answer's token was written.
const json kPair{{"access_token", "acc-2"}, {"expires_in", 3600}, {"refresh_token", "ref-2"}};
const json kMe{{"email", "ann@club.org"},
               {"display_name", "Ann"},
               {"email_verified", true},
               {"memberships", json::array({{{"org_name", "Hawks"}, {"role", "head coach"}, {"is_personal", false}}})}};

class AccountSessionTest : public ::testing::Test {
protected:
    // The order of these members matters. `session_` comes last because `make` uses the others
    // while it is being initialised, and as members are destroyed in reverse, the session goes
    // before the loop, the service and the store it works with.
    AccountTestLoop loop_;
    ScriptedAssistantService service_;
    std::shared_ptr<EphemeralSecretStore> secrets_ = std::make_shared<EphemeralSecretStore>();
    bool withDevice_ = true;
    std::unique_ptr<AccountSession> session_ = make();

    // Each session built here shares the same store and service, so replacing `session_` with a
    // new one acts as a restart of the app with its keyring intact.
    std::unique_ptr<AccountSession> make() {
        AccountSession::Configuration configuration;
        configuration.client = AccountClient(service_.base());
        configuration.secrets = secrets_;
        configuration.handoffPollInterval = 60ms;
        // The flag is read when the session asks for the device, so a test can take the device
        // away after the session was built.
        configuration.device = [this]() -> std::optional<DeviceDescriptor> {
            if (!withDevice_) return std::nullopt;
            return DeviceDescriptor{"macos", "Bench", std::string(64, 'f'), "1.0"};
        };
        configuration.hops = loop_.hops();
        return std::make_unique<AccountSession>(std::move(configuration));
    }
    size_t count(const std::string& route) {
        size_t n = 0;
        // The comparison gives true or false, which adds 1 or 0.
        for (const auto& seen : service_.routes()) n += seen == route;
        return n;
    }
    // A stored sign-in whose access token is no longer in memory.
    void storedSignIn() {
        secrets_->write("ref-1", SecretKey::refreshToken);
        service_.on("POST /v1/auth/refresh", {{200, kPair}});
        service_.on("GET /v1/users/me", {{200, kMe}});
    }
    // Token writes go on behind the session: wait for the keyring to hold `value`.
    bool holds(const char* key, const std::string& value) {
        // Gives false if five seconds pass first, which the caller's expectation then reports.
        return loop_.runUntil([&] { return secrets_->read(key) == value; }, std::chrono::seconds(5));
    }
    void restore() {
        bool done = false;
        session_->restore([&] { done = true; });
        // In a helper the assertion leaves only the helper. The calling test goes on and its own
        // checks fail in turn.
        ASSERT_TRUE(loop_.runUntil([&] { return done; }));
    }
};

TEST(AccountTokenLifetimeTest, SixtySecondsComeOffAndNeverBelowThirty) {
    constexpr int64_t kYear = AccountSession::kLongestTokenLifetimeSeconds;
    // The result is the given lifetime less 60, with a floor of 30: 91 gives 31, while 60 would
    // give 0 and is raised to 30. Lifetimes above the longest allowed are cut to it first, so
    // `INT64_MAX` and `kYear + 1` both give `kYear - 60`. The smallest integer is there because
    // taking 60 from it directly would overflow.
    const std::pair<int64_t, int64_t> cases[] = {{3600, 3540}, {91, 31}, {90, 30}, {60, 30}, {20, 30}, {0, 30},
                                                 {INT64_MIN, 30}, {-61, 30}, {INT64_MAX, kYear - 60},
                                                 {kYear + 1, kYear - 60}};
    for (const auto& [given, handedOut] : cases) EXPECT_EQ(AccountSession::tokenLifetime(given).count(), handedOut) << given;
}

TEST_F(AccountSessionTest, RestoreDecidesFromTheStoredRefreshToken) {
    // The store is still empty, so this first restore has nothing to go on and ends signed out.
    restore();
    EXPECT_EQ(session_->state(), State::signedOut);
    EXPECT_FALSE(session_->profile());

    storedSignIn();
    // A stored profile that can't be parsed must not stop the restore. The name checked below can
    // then only have come from the service.
    secrets_->write("{not json", SecretKey::accountProfile);
    session_ = make();
    restore();
    EXPECT_EQ(session_->state(), State::signedIn);
    ASSERT_TRUE(session_->profile());
    EXPECT_EQ(session_->profile()->shownName(), "Ann");
    EXPECT_TRUE(holds(SecretKey::refreshToken, "ref-2"));
    ASSERT_TRUE(session_->accessTokenExpiry());
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(*session_->accessTokenExpiry() - AccountSession::Clock::now());
    // The answer said 3600 seconds and 60 come off. The tolerance covers the time between the
    // refresh and this line.
    EXPECT_NEAR(double(left.count()), 3540.0, 2.0);
    // The broken profile is replaced by the fetched one, but that write may come after the restore
    // has reported, so it is waited for.
    EXPECT_TRUE(loop_.runUntil([&] {
        const auto stored = secrets_->read(SecretKey::accountProfile);
        return stored && stored->find("ann@club.org") != std::string::npos;
    }));
}

// A 401 means the stored token is no longer accepted, so it is removed and the next start won't
// try it again.
TEST_F(AccountSessionTest, ARefusedRefreshAtRestoreForgetsTheSignIn) {
    secrets_->write("ref-1", SecretKey::refreshToken);
    service_.on("POST /v1/auth/refresh", {{401, {{"title", "unauthorized"}}}});
    restore();
    EXPECT_EQ(session_->state(), State::signedOut);
    EXPECT_EQ(secrets_->read(SecretKey::refreshToken), std::nullopt);
}

TEST_F(AccountSessionTest, ConcurrentCallersShareOneRefresh) {
    storedSignIn();
    std::vector<std::string> tokens;
    // The calls are made one after another without running the loop in between, so the later ones
    // arrive while the first refresh is still under way. A failed result would appear as "failed"
    // in the list.
    for (int i = 0; i < 3; ++i)
        session_->currentAccessToken([&](AccountSession::TokenResult token) { tokens.push_back(token.value_or("failed")); });
    ASSERT_TRUE(loop_.runUntil([&] { return tokens.size() == 3; }));
    EXPECT_EQ(tokens, std::vector<std::string>(3, "acc-2"));
    EXPECT_EQ(count("POST /v1/auth/refresh"), 1u);
    EXPECT_TRUE(holds(SecretKey::refreshToken, "ref-2"));

    // Fresh in memory now: no further request.
    std::string again;
    // The loop isn't run before the check, so a token that is still fresh has to be handed over
    // inside the call itself.
    session_->currentAccessToken([&](AccountSession::TokenResult token) { again = token.value_or("failed"); });
    EXPECT_EQ(again, "acc-2");
    EXPECT_EQ(count("POST /v1/auth/refresh"), 1u);
}

TEST_F(AccountSessionTest, WithoutAStoredSignInTokensFailSignedOutUnasked) {
    // The outer optional tells a callback that hasn't come yet from one that came with a failure.
    std::optional<AccountSession::TokenResult> result;
    session_->currentAccessToken([&](AccountSession::TokenResult token) { result = token; });
    ASSERT_TRUE(loop_.runUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    // The error travels as an exception pointer and has to be thrown again before its type can be
    // checked.
    EXPECT_THROW(std::rethrow_exception(result->error()), ServiceAPIError);
    EXPECT_EQ(count("POST /v1/auth/refresh"), 0u);
}

TEST_F(AccountSessionTest, ARefreshThatLandsAfterSignOutStoresNothing) {
    secrets_->write("ref-1", SecretKey::refreshToken);
    // The 400 holds the answer back long enough for the sign-out below to start while the refresh
    // is still waiting for it.
    service_.on("POST /v1/auth/refresh", {{200, kPair, 400}});
    std::optional<AccountSession::TokenResult> result;
    session_->currentAccessToken([&](AccountSession::TokenResult token) { result = token; });
    loop_.runFor(100ms); // the refresh is out
    bool signedOut = false;
    session_->signOut([&] { signedOut = true; });
    // Both callbacks must come. The caller waiting for a token gets a failure and is not left
    // hanging when the sign-out overtakes its refresh.
    ASSERT_TRUE(loop_.runUntil([&] { return signedOut && result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(session_->state(), State::signedOut);
    // Had the late answer been stored, `ref-2` would be here and the next start would sign the
    // user in again.
    EXPECT_EQ(secrets_->read(SecretKey::refreshToken), std::nullopt);
    EXPECT_EQ(count("POST /v1/auth/logout"), 1u);
}

TEST_F(AccountSessionTest, EmailSignInStoresTokensAndProfileOrPublishesTheProblem) {
    // Two answers for three attempts: the last attempt has no device and must not reach the
    // service.
    service_.on("POST /v1/auth/login", {{401, {{"title", "unauthorized"}, {"detail", "No."}}}, {200, kPair}});
    service_.on("GET /v1/users/me", {{200, kMe}});
    std::optional<bool> ok;
    session_->signIn("ann@club.org", "bad", [&](bool signedIn) { ok = signedIn; });
    ASSERT_TRUE(loop_.runUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    ASSERT_TRUE(session_->lastProblem());
    EXPECT_EQ(session_->lastProblem()->kind(), SignInProblem::Kind::unauthorized);
    // The problem's kind decides what is shown, and the service's own title is kept beside it as
    // the code.
    EXPECT_EQ(session_->lastErrorCode(), "unauthorized");
    EXPECT_FALSE(session_->isWorking());

    ok.reset();
    session_->signIn("ann@club.org", "good", [&](bool signedIn) { ok = signedIn; });
    ASSERT_TRUE(loop_.runUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(session_->state(), State::signedIn);
    // A successful sign-in clears the problem the failed one left.
    EXPECT_FALSE(session_->lastProblem());
    EXPECT_TRUE(holds(SecretKey::refreshToken, "ref-2"));

    withDevice_ = false;
    ok.reset();
    session_->signIn("ann@club.org", "good", [&](bool signedIn) { ok = signedIn; });
    ASSERT_TRUE(loop_.runUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    EXPECT_EQ(session_->lastProblem()->kind(), SignInProblem::Kind::unknownDevice);
    // Still the two logins from before, so the missing device was noticed ahead of any request.
    EXPECT_EQ(count("POST /v1/auth/login"), 2u);
}

// A keyring that takes its time to write, as one on a busy disk does.
class SlowSecretStore final : public SecretStore {
public:
    std::optional<std::string> read(const std::string& key) override { return values_.read(key); }
    // The value is stored only after the pause, so a reader in those 150 ms still finds the old
    // one. That gap lets the test catch a session that reports success too early.
    bool write(const std::string& value, const std::string& key) override {
        std::this_thread::sleep_for(150ms); // the slow write itself
        return values_.write(value, key);
    }
    void remove(const std::string& key) override { values_.remove(key); }

private:
    EphemeralSecretStore values_;
};

TEST_F(AccountSessionTest, ASignInCountsOnlyOnceTheKeyringHoldsItsRefreshToken) {
    const auto slow = std::make_shared<SlowSecretStore>();
    AccountSession::Configuration configuration;
    configuration.client = AccountClient(service_.base());
    configuration.secrets = slow;
    configuration.device = [] { return std::optional(DeviceDescriptor{"macos", "Bench", std::string(64, 'f'), {}}); };
    configuration.hops = loop_.hops();
    AccountSession session(std::move(configuration));
    // Differs from `kPair` in both tokens, so the second sign-in can be told from the first in the
    // store and in memory.
    const json rotated{{"access_token", "acc-3"}, {"expires_in", 3600}, {"refresh_token", "ref-3"}};
    service_.on("POST /v1/auth/login", {{200, kPair}, {200, rotated}});
    service_.on("GET /v1/users/me", {{200, kMe}});
    // Signs in twice on one session. The second round checks that a new token replaces the one
    // already held and isn't lost behind it.
    for (const auto& [refresh, access] : {std::pair{"ref-2", "acc-2"}, std::pair{"ref-3", "acc-3"}}) {
        std::optional<bool> ok;
        session.signIn("ann@club.org", "good", [&](bool signedIn) { ok = signedIn; });
        ASSERT_TRUE(loop_.runUntil([&] { return ok.has_value(); }));
        EXPECT_TRUE(*ok);
        // Read at once: a quit now would keep this sign-in.
        EXPECT_EQ(slow->read(SecretKey::refreshToken), refresh);
        std::string token;
        session.currentAccessToken([&](AccountSession::TokenResult t) { token = t.value_or(""); });
        ASSERT_TRUE(loop_.runUntil([&] { return !token.empty(); }));
        EXPECT_EQ(token, access) << "the newest pair is the one in force";
    }
}

// An in-memory store that counts what reaches it, as a keyring's round trips would.
class CountingSecretStore final : public SecretStore {
public:
    // Reads and writes are counted before they are passed on, removals are not.
    std::optional<std::string> read(const std::string& key) override {
        ++reads[key];
        return values_.read(key);
    }
    bool write(const std::string& value, const std::string& key) override {
        ++writes[key];
        return values_.write(value, key);
    }
    void remove(const std::string& key) override { values_.remove(key); }

    // Looking up a key that was never touched gives 0, so the test can compare with zero without a
    // check for presence.
    std::map<std::string, int> reads, writes;

private:
    EphemeralSecretStore values_;
};

// A restart reads each stored key once, and writes only what the service's answers changed:
// what is unchanged costs no trip off the main thread either (the store read, the refresh and
// the profile's request are the three a restart needs).
TEST_F(AccountSessionTest, RestoreReadsEachKeyOnceAndWritesOnlyWhatChanged) {
    struct Case {
        const char* refreshAnswered;
        const char* emailAnswered;
        int refreshWrites, profileWrites, tripsOffMain;
    };
    // With nothing changed the second start makes the three basic trips. A new refresh token,
    // `ref-9`, adds one write and so a fourth trip, and so does a profile with another email.
    const Case cases[] = {
        {"ref-1", "ann@club.org", 0, 0, 3}, {"ref-9", "ann@club.org", 1, 0, 4}, {"ref-1", "bo@club.org", 0, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refreshAnswered) + " " + c.emailAnswered);
        const auto store = std::make_shared<CountingSecretStore>();
        // This write is counted too, but the counters are cleared before each start.
        store->write("ref-1", SecretKey::refreshToken);
        json me = kMe;
        me["email"] = c.emailAnswered;
        const json pair{{"access_token", "acc"}, {"expires_in", 3600}, {"refresh_token", "ref-1"}};
        json answered = pair;
        answered["refresh_token"] = c.refreshAnswered;
        // The first answer serves the first start and returns `ref-1` unchanged, so the second
        // start always finds the same token whatever the case answers next.
        service_.on("POST /v1/auth/refresh", {{200, pair}, {200, answered}});
        service_.on("GET /v1/users/me", {{200, kMe}, {200, me}});
        int trips = 0;
        for (int start = 0; start < 2; ++start) { // the first start stores the profile the second finds
            // Clearing at the top of each round leaves only the second start's numbers for the
            // checks after the loop.
            store->reads.clear();
            store->writes.clear();
            trips = 0;
            AccountSession::Configuration configuration;
            configuration.client = AccountClient(service_.base());
            configuration.secrets = store;
            configuration.hops = loop_.hops();
            // The original function is copied into the lambda before the assignment replaces it.
            // Calling the configuration's member from inside would make the wrapper call itself.
            configuration.hops.offMain = [&trips, offMain = configuration.hops.offMain](std::function<void()> work) {
                ++trips;
                offMain(std::move(work));
            };
            AccountSession session(std::move(configuration));
            bool done = false;
            session.restore([&] { done = true; });
            ASSERT_TRUE(loop_.runUntil([&] { return done; }));
            loop_.runFor(100ms); // the profile's write goes on behind the session
            EXPECT_EQ(session.state(), State::signedIn);
        }
        // The counters are compared before the store is read directly further down, because those
        // reads would be counted as well.
        EXPECT_EQ(store->reads[SecretKey::refreshToken], 1);
        EXPECT_EQ(store->reads[SecretKey::accountProfile], 1);
        EXPECT_EQ(store->writes[SecretKey::refreshToken], c.refreshWrites);
        EXPECT_EQ(store->writes[SecretKey::accountProfile], c.profileWrites);
        EXPECT_EQ(trips, c.tripsOffMain);
        EXPECT_EQ(store->read(SecretKey::refreshToken), c.refreshAnswered);
        EXPECT_NE(store->read(SecretKey::accountProfile).value_or("").find(c.emailAnswered), std::string::npos);
    }
}

TEST_F(AccountSessionTest, AppleTermsRequiredAsksForTheNewAccountStepAndKeepsTheSharedName) {
    // The service refuses an unknown Apple user until the terms are accepted. The session turns
    // this one refusal into an outcome of its own and records no problem.
    service_.on("POST /v1/auth/apple", {{403, {{"title", "terms_required"}}}, {200, kPair}});
    service_.on("GET /v1/users/me", {{200, kMe}});
    std::optional<AppleSignInOutcome> outcome;
    session_->continueWithApple("it", "apple-user-1", "Ann Apple", std::nullopt, [&](AppleSignInOutcome o) { outcome = o; });
    ASSERT_TRUE(loop_.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, AppleSignInOutcome::needsNewAccountStep);
    EXPECT_FALSE(session_->lastProblem());
    // The name given with the first attempt has to outlive it, so it is kept in the store until an
    // account exists.
    EXPECT_TRUE(secrets_->read(SecretKey::appleSharedName));

    outcome.reset();
    // No name is passed this time, so the one in the request can only come from the store.
    session_->continueWithApple("it", "apple-user-1", std::nullopt, NewAccountChoices{true}, [&](AppleSignInOutcome o) { outcome = o; });
    ASSERT_TRUE(loop_.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, AppleSignInOutcome::signedIn);
    const auto seen = service_.seen();
    EXPECT_EQ(seen[1].body["display_name"], "Ann Apple"); // the stored name, sent again
    EXPECT_EQ(seen[1].body["accept_terms"], true);
    // Once the sign-in has succeeded the kept name has served its purpose and is removed.
    EXPECT_EQ(secrets_->read(SecretKey::appleSharedName), std::nullopt);
}

TEST_F(AccountSessionTest, DeletionRefusalsKeepOrEndTheSignInByTheirMeaning) {
    storedSignIn();
    restore();
    // A wrong password says nothing against the sign-in, so the first answer leaves it in place.
    // The second confirms the deletion and ends it.
    service_.on("POST /v1/users/me/delete", {{400, {{"title", "wrong_password"}}}, {200, {{"live_app_store_subscriptions", 2}}}});
    std::optional<AccountSession::DeletionResult> result;
    const AccountDeletionConfirmation confirmation{AccountDeletionConfirmation::Password{"pw"}};
    session_->deleteAccount(confirmation, [&](AccountSession::DeletionResult r) { result = r; });
    ASSERT_TRUE(loop_.runUntil([&] { return result.has_value(); }));
    // The result holds either a problem or the deletion's outcome, so the alternative is checked
    // before it is taken out.
    ASSERT_TRUE(std::holds_alternative<AccountDeletionProblem>(*result));
    EXPECT_EQ(std::get<AccountDeletionProblem>(*result).kind(), AccountDeletionProblem::Kind::wrongPassword);
    EXPECT_EQ(session_->state(), State::signedIn);
    EXPECT_FALSE(session_->isWorking());

    result.reset();
    session_->deleteAccount(confirmation, [&](AccountSession::DeletionResult r) { result = r; });
    ASSERT_TRUE(loop_.runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<AccountDeleted>(*result));
    // The count comes from the service's answer and is passed on with the success.
    EXPECT_EQ(std::get<AccountDeleted>(*result).liveAppStoreSubscriptions, 2);
    EXPECT_EQ(session_->state(), State::signedOut);
    EXPECT_FALSE(session_->profile());
    EXPECT_EQ(secrets_->read(SecretKey::refreshToken), std::nullopt);
}

TEST_F(AccountSessionTest, MarketingChangeWhileSignedOutSendsNothing) {
    std::optional<bool> ok;
    session_->setMarketingEmails(true, [&](bool changed) { ok = changed; });
    ASSERT_TRUE(loop_.runUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    // Looks at all requests and not at one route, so a token refresh sent on the way would fail
    // the test too.
    EXPECT_TRUE(service_.seen().empty());
}

// Browser hand-off.

TEST(AccountHandoffKeysTest, VerifierAndChallengeAreBase64UrlOfTheirBytes) {
    const std::string verifier = AccountSession::makeCodeVerifier();
    // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters when no padding is
    // added.
    EXPECT_EQ(verifier.size(), 43u);
    // These are the two signs and the padding of ordinary base64 that the URL form does without.
    EXPECT_EQ(verifier.find_first_of("+/="), std::string::npos);
    // A second call must give another value, as each hand-off needs its own verifier.
    EXPECT_NE(verifier, AccountSession::makeCodeVerifier());
    // The worked example of the proof-key standard.
    EXPECT_EQ(AccountSession::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(AccountHandoffKeysTest, OnlySecurePagesOrThisMachineAreOpened) {
    // Over plain http only the loopback hosts pass, and the host is compared whole: a name that
    // merely begins with the loopback address is refused. The scheme's case doesn't matter, and
    // https without a host is not enough.
    const std::pair<const char*, bool> cases[] = {
        {"https://vantorel.app/approve?h=1", true}, {"HTTPS://Vantorel.app", true},
        {"http://127.0.0.1:8080/approve", true},     {"http://localhost/approve", true},
        {"http://[::1]:9/x", true},                  {"http://vantorel.app/approve", false},
        {"file:///etc/passwd", false},               {"vantorel://auth?handoff=1", false},
        {"javascript:alert(1)", false},              {"https://", false},
        {"http://127.0.0.1.evil.example/", false},   {"not a url", false}};
    for (const auto& [url, openable] : cases) EXPECT_EQ(AccountSession::isOpenableAuthorizeUrl(url), openable) << url;
}

// Adds the start of a hand-off to the session fixture. The polling interval of 60 ms set there
// keeps tests with several polls short.
class AccountHandoffTest : public AccountSessionTest {
protected:
    json start(int expiresIn = 600, std::string url = "") {
        if (url.empty()) url = "http://127.0.0.1/approve";
        return {{"handoff_id", "h-1"}, {"authorize_url", url}, {"expires_in_seconds", expiresIn}};
    }
    std::optional<std::string> begin() {
        // The outer optional says whether the callback came, the inner one whether it brought a
        // page to open.
        std::optional<std::optional<std::string>> page;
        session_->startBrowserSignIn("login", [&](std::optional<std::string> p) { page = p; });
        // An expectation and not an assertion, because a fatal assertion can't be used in a
        // function that returns a value.
        EXPECT_TRUE(loop_.runUntil([&] { return page.has_value(); }));
        return page ? *page : std::nullopt;
    }
};

TEST_F(AccountHandoffTest, ApprovalSignsInAndTheWaitGivesTrue) {
    service_.on("POST /v1/auth/desktop/start", {{200, start()}});
    // The empty object means not approved yet, and 503 and 429 are treated as passing trouble, so
    // only the fourth answer ends the polling.
    service_.on("POST /v1/auth/desktop/poll", {{200, json::object()}, {503, nullptr}, {429, nullptr}, {200, kPair}});
    service_.on("GET /v1/users/me", {{200, kMe}});
    ASSERT_EQ(begin(), "http://127.0.0.1/approve");
    EXPECT_EQ(session_->state(), State::signingIn);
    const json sent = service_.seen().front().body;
    EXPECT_EQ(sent["intent"], "login");
    // The verifier stays in the session and the service is sent only its challenge. It has to be
    // read here, while the hand-off is still pending.
    EXPECT_EQ(sent["code_challenge"], AccountSession::codeChallenge(session_->pendingHandoff()->verifier));
    std::optional<bool> delivered;
    session_->waitForBrowserSignIn([&](bool d) { delivered = d; });
    ASSERT_TRUE(loop_.runUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(*delivered);
    EXPECT_EQ(session_->state(), State::signedIn);
    EXPECT_EQ(count("POST /v1/auth/desktop/poll"), 4u); // pending, 503 and 429 poll on
    EXPECT_TRUE(holds(SecretKey::refreshToken, "ref-2"));
}

TEST_F(AccountHandoffTest, TheCallbackPollsAtOnceForItsOwnHandoffOnly) {
    service_.on("POST /v1/auth/desktop/start", {{200, start()}});
    service_.on("POST /v1/auth/desktop/poll", {{200, json::object()}});
    // A long interval: any poll seen soon comes from the callback.
    session_ = [&] {
        AccountSession::Configuration configuration;
        configuration.client = AccountClient(service_.base());
        configuration.secrets = secrets_;
        // With the 60 ms of the fixture a timed poll could fall into the short waits below and be
        // taken for one caused by the callback.
        configuration.handoffPollInterval = 60s;
        configuration.device = [] { return std::optional(DeviceDescriptor{"macos", "Bench", std::string(64, 'f'), {}}); };
        configuration.hops = loop_.hops();
        return std::make_unique<AccountSession>(std::move(configuration));
    }();
    ASSERT_TRUE(begin());
    // A callback that names another hand-off must not trigger a poll for the pending one.
    session_->handleSignInCallback("vantorel://auth?handoff=someone-else");
    loop_.runFor(150ms);
    EXPECT_EQ(count("POST /v1/auth/desktop/poll"), 0u);
    session_->handleSignInCallback("vantorel://auth?handoff=h-1");
    session_->handleSignInCallback("vantorel://auth"); // while that poll is out: skipped
    ASSERT_TRUE(loop_.runUntil([&] { return count("POST /v1/auth/desktop/poll") == 1; }));
    // The count is already 1 here. The extra time gives a wrongly sent second poll the chance to
    // show up.
    loop_.runFor(150ms);
    EXPECT_EQ(count("POST /v1/auth/desktop/poll"), 1u);
    session_->cancelHandoff();
}

TEST_F(AccountHandoffTest, ARefusedPollEndsTheHandoffAsSpent) {
    service_.on("POST /v1/auth/desktop/start", {{200, start()}});
    // Unlike 503 and 429, a 410 is final and the first poll ends the hand-off.
    service_.on("POST /v1/auth/desktop/poll", {{410, {{"title", "gone"}}}});
    ASSERT_TRUE(begin());
    std::optional<bool> delivered;
    session_->waitForBrowserSignIn([&](bool d) { delivered = d; });
    ASSERT_TRUE(loop_.runUntil([&] { return delivered.has_value(); }));
    EXPECT_FALSE(*delivered);
    EXPECT_EQ(session_->state(), State::signedOut);
    EXPECT_EQ(session_->lastProblem()->kind(), SignInProblem::Kind::handoffSpent);
    // The title `gone` isn't kept as an error code: the problem's kind already says what happened.
    EXPECT_EQ(session_->lastErrorCode(), std::nullopt);
}

TEST_F(AccountHandoffTest, AnApprovalAfterCancelIsDropped) {
    service_.on("POST /v1/auth/desktop/start", {{200, start()}});
    service_.on("POST /v1/auth/desktop/poll", {{200, kPair, 300}});
    ASSERT_TRUE(begin());
    // Polling starts by itself once the page is handed out, without anyone waiting for the result.
    // Cancelling only after the request has arrived makes sure that the approval comes too late.
    ASSERT_TRUE(loop_.runUntil([&] { return count("POST /v1/auth/desktop/poll") == 1; }));
    session_->cancelHandoff();
    EXPECT_EQ(session_->state(), State::signedOut);
    // The two answers are those to the start and to the poll. Running the loop a little longer
    // then lets the session take in the late approval before the store is checked.
    ASSERT_TRUE(loop_.runUntil([&] { return service_.answered() >= 2; }));
    loop_.runFor(100ms);
    EXPECT_EQ(secrets_->read(SecretKey::refreshToken), std::nullopt);
    EXPECT_EQ(session_->state(), State::signedOut);
    std::optional<bool> delivered;
    session_->waitForBrowserSignIn([&](bool d) { delivered = d; });
    // With no hand-off pending there is nothing to wait for, so the callback comes inside the call
    // with false.
    EXPECT_EQ(delivered, false);
}

TEST_F(AccountHandoffTest, TheAnswersLifetimeSetsNoDeadlineAndUnsafePagesStartNone) {
    // An answer of 0 seconds still polls on until the service refuses the hand-off.
    service_.on("POST /v1/auth/desktop/start", {{200, start(0)}, {200, start(600, "file:///etc/passwd")}});
    // Two pending answers keep the hand-off going past its stated lifetime of 0 seconds, and the
    // refusal ends it, which makes three polls.
    service_.on("POST /v1/auth/desktop/poll", {{200, json::object()}, {200, json::object()}, {410, {{"title", "gone"}}}});
    ASSERT_TRUE(begin());
    std::optional<bool> delivered;
    session_->waitForBrowserSignIn([&](bool d) { delivered = d; });
    ASSERT_TRUE(loop_.runUntil([&] { return delivered.has_value(); }));
    EXPECT_FALSE(*delivered);
    EXPECT_EQ(count("POST /v1/auth/desktop/poll"), 3u);
    EXPECT_EQ(session_->lastProblem()->kind(), SignInProblem::Kind::handoffSpent);
    EXPECT_EQ(session_->state(), State::signedOut);

    // Uses the second start answer, whose page is a local file. The caller gets no page, and no
    // hand-off may stay behind to poll for.
    EXPECT_EQ(begin(), std::nullopt);
    EXPECT_FALSE(session_->pendingHandoff());
    EXPECT_EQ(session_->state(), State::signedOut);
}

TEST(AccountSessionSeamTest, AnUnconfiguredSessionHoldsAGivenTokenAndForgetsItAtOnce) {
    // Has neither client nor store, so what it knows is held in memory only.
    AccountSession session;
    session.signIn("tok");
    std::string token;
    session.currentAccessToken([&](AccountSession::TokenResult t) { token = t.value_or(""); });
    // There is no loop in this test, so the token, and after the sign-out the failure, must be
    // delivered before `currentAccessToken` returns.
    EXPECT_EQ(token, "tok");
    session.signOut();
    EXPECT_EQ(session.state(), AccountSession::State::signedOut);
    bool failed = false;
    session.currentAccessToken([&](AccountSession::TokenResult t) { failed = !t; });
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace vantorel::test
