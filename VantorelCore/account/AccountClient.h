#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "account/AccountDeletionResponse.h"
#include "account/AccountResponse.h"
#include "account/AccountTokens.h"
#include "account/DeviceDescriptor.h"
#include "support/HttpClient.h"

namespace vantorel {

// A 2xx answer that is not the record the endpoint promises.
class AccountDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the user confirms deleting the account: the password, or a fresh Apple authorisation.
struct AccountDeletionConfirmation {
    struct Password {
        std::string password;
    };
    struct Apple {
        std::string identityToken;
        std::string authorizationCode;
    };
    std::variant<Password, Apple> way;

    // {"password": …} or {"apple": {"identity_token": …, "authorization_code": …}}.
    nlohmann::json requestBody() const;
};

// The account endpoints of the maker's web service, one HTTP exchange each, no retries and no
// state. Every operation blocks: call it off the main thread. Failures are thrown:
// HttpTransportError without an answer, ServiceAPIError for a status outside 2xx, and
// AccountDecodingError for a 2xx body that is not the record. `logout` and
// `resendVerification` never fail.
class AccountClient {
public:
    static constexpr std::chrono::seconds kTimeout{60};

    explicit AccountClient(std::string baseURL, HttpClient session = {});

    const std::string& baseURL() const { return baseURL_; }

    TokenPair login(const std::string& email, const std::string& password, const DeviceDescriptor& device) const;
    // "accept_terms" and "marketing_emails" travel only when the terms are accepted.
    TokenPair loginWithApple(const std::string& identityToken, const DeviceDescriptor& device,
                             const std::optional<std::string>& displayName, bool allowSignup, bool acceptTerms,
                             bool marketingEmails) const;
    void registerAccount(const std::string& email, const std::string& password,
                         const std::optional<std::string>& displayName, bool marketingEmails,
                         const std::string& signupPlatform) const;
    void resendVerification(const std::string& email) const;
    AccountResponse fetchAccount(const std::string& accessToken) const;
    AccountResponse updateMarketingEmails(const std::string& accessToken, bool marketingEmails,
                                          const std::optional<std::string>& source) const;
    AccountDeletionResponse fetchDeletionPreview(const std::string& accessToken) const;
    int64_t deleteAccount(const std::string& accessToken, const AccountDeletionConfirmation& confirmation) const;
    HandoffStart startHandoff(const DeviceDescriptor& device, const std::string& codeChallenge,
                              const std::string& intent) const;
    HandoffPoll pollHandoff(const std::string& handoffId, const std::string& codeVerifier) const;
    TokenPair refresh(const std::string& refreshToken) const;
    void logout(const std::string& refreshToken) const;

    // The generic exchange: checks the status and hands back the parsed 2xx body (null when empty).
    nlohmann::json authorizedRequest(const std::string& method, const std::string& path, const nlohmann::json* body,
                                     const std::optional<std::string>& accessToken) const;

private:
    HttpRequest request(const std::string& method, const std::string& path, const nlohmann::json* body,
                        const std::optional<std::string>& accessToken) const;

    std::string baseURL_;
    HttpClient session_;
};

} // namespace vantorel
