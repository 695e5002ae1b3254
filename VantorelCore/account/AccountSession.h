#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "account/AccountClient.h"
#include "account/AccountDeleted.h"
#include "account/AccountDeletionPreview.h"
#include "account/AccountDeletionProblem.h"
#include "account/AccountProfile.h"
#include "account/AppleSignInOutcome.h"
#include "account/DeviceDescriptor.h"
#include "account/NewAccountChoices.h"
#include "account/SecretStore.h"
#include "account/SignInProblem.h"

namespace vantorel {

// How the session leaves and re-enters the main thread. The application hands in its thread
// pool and event loop; left empty, each runs its work at once on the calling thread.
struct AccountHops {
    std::function<void(std::function<void()>)> offMain;
    std::function<void(std::function<void()>)> onMain;
    std::function<void(std::chrono::milliseconds, std::function<void()>)> afterOnMain;
};

// Whether the user is signed in to the maker's web service, the profile, and every account flow:
// e-mail, Apple and browser sign-in, registration, tokens with one shared refresh, sign-out,
// the marketing choice and deletion. Lives on the main thread; network and secret-store work
// runs through `offMain` and results come back through `onMain`. Flows never throw: they hand a
// result to their callback and publish the reason of a failure as `lastProblem`. A result that
// arrives after the stored sign-in was forgotten is dropped.
class AccountSession {
public:
    enum class State { unknown, signedOut, signingIn, signedIn };
    using TokenResult = std::expected<std::string, std::exception_ptr>;
    using DeviceProvider = std::function<std::optional<DeviceDescriptor>()>; // runs off the main thread
    using Clock = std::chrono::steady_clock;

    struct Configuration {
        AccountClient client{""};
        std::shared_ptr<SecretStore> secrets;
        std::string platformName = "desktop";
        std::chrono::milliseconds handoffPollInterval{2000};
        DeviceProvider device;
        AccountHops hops;
    };

    struct PendingHandoff {
        std::string id;
        std::string verifier;
        bool operator==(const PendingHandoff&) const = default;
    };

    // Unconfigured: an in-memory store, no reachable service, work on the calling thread.
    AccountSession();
    explicit AccountSession(Configuration configuration);
    ~AccountSession();
    AccountSession(const AccountSession&) = delete;
    AccountSession& operator=(const AccountSession&) = delete;

    // The application's one session; `configure` it at start-up, before `restore`.
    static AccountSession& shared();
    void configure(Configuration configuration);

    // Published state; observers are called on the main thread after every change. The
    // application's account rows read the state, the problem and the profile; the error code and
    // the busy flag are there for the screens of the library's other clients.
    State state() const { return state_; }
    const std::optional<SignInProblem>& lastProblem() const { return lastProblem_; }
    const std::optional<std::string>& lastErrorCode() const { return lastErrorCode_; }
    bool isWorking() const { return isWorking_; }
    const std::optional<AccountProfile>& profile() const { return profile_; }
    int observe(std::function<void()> observer);
    void stopObserving(int token);

    // Decides the state from the stored sign-in.
    void restore(std::function<void()> done = {});
    // E-mail, Apple, registration and verification flows: offered to the library's clients; no
    // screen of the application calls them.
    void signIn(const std::string& email, const std::string& password, std::function<void(bool)> done);
    void signInWithApple(const std::string& identityToken, const std::optional<std::string>& displayName,
                         std::function<void(bool)> done);
    void continueWithApple(const std::string& identityToken, const std::string& appleUser,
                           const std::optional<std::string>& fullName, const std::optional<NewAccountChoices>& choices,
                           std::function<void(AppleSignInOutcome)> done);
    // Does not sign in: the address must be confirmed first.
    void registerAccount(const std::string& email, const std::string& password,
                         const std::optional<std::string>& displayName, bool marketingEmails,
                         std::function<void(bool)> done);
    void resendVerification(const std::string& email);
    void signOut(std::function<void()> done = {});

    // Browser hand-off. The address to open in the browser, or nothing when no hand-off started
    // (the reason, if any, is `lastProblem`). Only https pages (http on this machine) are given.
    void startBrowserSignIn(const std::string& intent, std::function<void(std::optional<std::string>)> done);
    // Whether the last hand-off started delivered tokens; false before any start.
    void waitForBrowserSignIn(std::function<void(bool)> done);
    // The browser's return through "vantorel://auth?handoff=…": polls at once.
    void handleSignInCallback(const std::string& url);
    void cancelHandoff();
    const std::optional<PendingHandoff>& pendingHandoff() const { return pendingHandoff_; } // a seam: tests read it

    // A token usable now, from memory or from one refresh shared by every caller;
    // ServiceAPIError::signedOut when no sign-in is stored. `done` may run before this returns.
    void currentAccessToken(std::function<void(TokenResult)> done) const;
    // A seam: tests read the lifetime a token was given.
    std::optional<Clock::time_point> accessTokenExpiry() const { return accessToken_ ? std::optional(expiry_) : std::nullopt; }

    // Profile changes and deletion (no screen of the application calls them).
    void setMarketingEmails(bool marketingEmails, std::function<void(bool)> done);
    using PreviewResult = std::variant<AccountDeletionPreview, AccountDeletionProblem>;
    void deletionPreview(std::function<void(PreviewResult)> done);
    using DeletionResult = std::variant<AccountDeleted, AccountDeletionProblem>;
    void deleteAccount(const AccountDeletionConfirmation& confirmation, std::function<void(DeletionResult)> done);

    // Test seam of the assistant's clients: holds `accessToken` as a fresh token of a signed-in
    // session (empty: signed out), without the store or the service.
    void signIn(std::string accessToken);

    // The 43-character code verifier of a hand-off and its S256 challenge.
    static std::string makeCodeVerifier();
    static std::string codeChallenge(const std::string& verifier);
    // A page the browser may be sent to: https, or http to this machine.
    static bool isOpenableAuthorizeUrl(const std::string& url);
    // max(expires_in − 60, 30) seconds, with expires_in taken as at most a year: the service's
    // answer comes from outside, and the expiry must stay within the clock's range.
    static constexpr int64_t kLongestTokenLifetimeSeconds = 366LL * 24 * 60 * 60;
    static std::chrono::seconds tokenLifetime(int64_t expiresIn);

private:
    // Shared with work running off the main thread, which outlives nothing it needs.
    struct Core {
        AccountClient client{""};
        std::shared_ptr<SecretStore> secrets;
        std::atomic<int64_t> generation{0};
        // Token writes check the generation and forgetting deletes under this lock, so a late
        // write can never land after the delete that forgot the session.
        std::mutex tokenWrites;
        // The newest refresh token written, by the order the session received them: a rotation
        // that reaches the store after a newer one has landed is not written over it.
        int64_t lastTokenWrite = 0;
        // What the store was last seen to hold under each key (read or written by this session,
        // none after a forget): writing the same text again would only cost a keyring round trip.
        std::map<std::string, std::string> seen;
    };
    struct HandoffTask;
    // Both under `Core::tokenWrites`: a write of what the store was last seen to hold is skipped,
    // and a read records what it found.
    static void writeUnlessHeld(Core& core, const std::string& value, const std::string& key);
    static std::optional<std::string> readAndRemember(Core& core, const std::string& key);
    static void remember(Core& core, const std::string& key, const std::optional<std::string>& value);
    // On the main thread, with the lock only if it is free: whether the session is still at
    // `generation` and the store was last seen holding `value` under `key` (`underLock` then runs).
    static bool knownHeld(Core& core, int64_t generation, const std::string& value, const std::string& key,
                          const std::function<void()>& underLock = {});

    template <typename T>
    void offMain(std::function<T(Core&)> work, std::function<void(std::expected<T, std::exception_ptr>)> then) const;
    void onMain(std::function<void()> work) const;
    void publish() const;

    void storeTokens(const TokenPair& pair, int64_t generation, std::function<void(bool)> done);
    void recordProblem(const std::exception_ptr& failure, bool usedApple);
    void storeProfile(const AccountProfile& profile, int64_t generation);
    void forgetSession(std::function<void()> done);
    // `stored`: the refresh token the caller has just read, so the refresh need not read it again.
    void refreshSignedInState(std::function<void()> done, std::optional<std::string> stored = std::nullopt);
    void validAccessToken(std::function<void(TokenResult)> done, std::optional<std::string> stored = std::nullopt) const;
    void finishRefresh(const TokenResult& result) const;
    void withDevice(std::function<void(std::optional<DeviceDescriptor>)> then);
    void authenticateWithApple(const std::string& identityToken, const std::optional<std::string>& displayName,
                               bool allowSignup, const std::optional<NewAccountChoices>& choices,
                               std::function<void(AppleSignInOutcome)> done);
    void pollHandoffUntilDone(std::shared_ptr<HandoffTask> task);
    void pollHandoffOnce(const PendingHandoff& handoff, std::function<void()> done);
    void finishHandoffTask(const std::shared_ptr<HandoffTask>& task);
    AccountDeletionProblem deletionProblem(const std::exception_ptr& failure);

    std::shared_ptr<Core> core_;
    std::string platformName_;
    std::chrono::milliseconds handoffPollInterval_{2000};
    DeviceProvider device_;
    AccountHops hops_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    State state_ = State::unknown;
    std::optional<SignInProblem> lastProblem_;
    std::optional<std::string> lastErrorCode_;
    bool isWorking_ = false;
    std::optional<AccountProfile> profile_;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 1;

    // Tokens: mutable because handing out a token is a read to callers.
    mutable std::optional<std::string> accessToken_;
    mutable Clock::time_point expiry_ = Clock::time_point::min();
    int64_t tokensReceived_ = 0; // main thread: the count of token pairs handed to storeTokens
    int64_t tokensApplied_ = 0;  // the newest of them in force
    mutable bool refreshing_ = false;
    mutable std::vector<std::function<void(TokenResult)>> refreshWaiters_;

    std::optional<PendingHandoff> pendingHandoff_;
    std::shared_ptr<HandoffTask> handoffTask_;
    bool isPollingHandoff_ = false;
    std::optional<std::string> completedHandoffId_;
};

template <typename T>
void AccountSession::offMain(std::function<T(Core&)> work,
                             std::function<void(std::expected<T, std::exception_ptr>)> then) const {
    auto run = [core = core_, work = std::move(work), then = std::move(then), alive = std::weak_ptr<bool>(alive_),
                hops = hops_]() mutable {
        std::expected<T, std::exception_ptr> result = std::unexpected(std::exception_ptr{});
        try {
            result = work(*core);
        } catch (...) {
            result = std::unexpected(std::current_exception());
        }
        auto back = [alive, then = std::move(then), result = std::move(result)]() mutable {
            if (alive.lock()) then(std::move(result));
        };
        if (hops.onMain) hops.onMain(std::move(back));
        else back();
    };
    if (hops_.offMain) hops_.offMain(std::move(run));
    else run();
}

} // namespace vantorel
