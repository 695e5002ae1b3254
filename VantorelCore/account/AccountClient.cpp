#include "account/AccountClient.h"

#include <nlohmann/json.hpp>

#include "support/JsonReading.h"
#include "support/ServiceResponse.h"

namespace vantorel {

using nlohmann::json;

namespace {

template <typename T>
T decodedAnswer(const json& body) {
    auto value = decodeJsonValue<T>(body);
    if (!value) throw AccountDecodingError(value.error().reason);
    return std::move(*value);
}

struct AccountDeletedWire {
    int64_t liveAppStoreSubscriptions = 0;
};

void from_json(const json& j, AccountDeletedWire& wire) {
    const json& count = j.at("live_app_store_subscriptions");
    if (!count.is_number_integer()) throw AccountDecodingError("live_app_store_subscriptions is not a whole number");
    wire.liveAppStoreSubscriptions = count.get<int64_t>();
}

} // namespace

json AccountDeletionConfirmation::requestBody() const {
    if (const auto* password = std::get_if<Password>(&way)) return json{{"password", password->password}};
    const auto& apple = std::get<Apple>(way);
    return json{{"apple", json{{"identity_token", apple.identityToken}, {"authorization_code", apple.authorizationCode}}}};
}

AccountClient::AccountClient(std::string baseURL, HttpClient session)
    : baseURL_(std::move(baseURL)), session_(std::move(session)) {}

HttpRequest AccountClient::request(const std::string& method, const std::string& path, const json* body,
                                   const std::optional<std::string>& accessToken) const {
    HttpRequest request;
    request.method = method;
    request.url = serviceUrl(baseURL_, path);
    // Sent on GETs too: the service's gateway routes on it.
    request.headers = {{"Content-Type", "application/json"}};
    if (body) request.body = body->dump();
    request.bearerToken = accessToken;
    request.timeout = kTimeout;
    // A redirect would carry the credentials in the body elsewhere.
    request.followRedirects = false;
    return request;
}

json AccountClient::authorizedRequest(const std::string& method, const std::string& path, const json* body,
                                      const std::optional<std::string>& accessToken) const {
    auto answer = session_.send(request(method, path, body, accessToken));
    if (!answer) throw HttpTransportError(answer.error());
    validateServiceResponse(*answer);
    if (answer->body.empty()) return nullptr;
    auto parsed = parseJson(answer->body);
    if (!parsed) throw AccountDecodingError(parsed.error().reason);
    return std::move(*parsed);
}

TokenPair AccountClient::login(const std::string& email, const std::string& password,
                               const DeviceDescriptor& device) const {
    const json body{{"email", email}, {"password", password}, {"device", device}};
    return decodedAnswer<TokenPair>(authorizedRequest("POST", "/v1/auth/login", &body, std::nullopt));
}

TokenPair AccountClient::loginWithApple(const std::string& identityToken, const DeviceDescriptor& device,
                                        const std::optional<std::string>& displayName, bool allowSignup,
                                        bool acceptTerms, bool marketingEmails) const {
    json body{{"identity_token", identityToken}, {"device", device}, {"allow_signup", allowSignup}};
    if (displayName) body["display_name"] = *displayName;
    if (acceptTerms) {
        body["accept_terms"] = true;
        body["marketing_emails"] = marketingEmails;
    }
    return decodedAnswer<TokenPair>(authorizedRequest("POST", "/v1/auth/apple", &body, std::nullopt));
}

void AccountClient::registerAccount(const std::string& email, const std::string& password,
                                    const std::optional<std::string>& displayName, bool marketingEmails,
                                    const std::string& signupPlatform) const {
    json body{{"email", email},
              {"password", password},
              {"accept_terms", true},
              {"marketing_emails", marketingEmails},
              {"signup_platform", signupPlatform}};
    if (displayName) body["display_name"] = *displayName;
    const json answer = authorizedRequest("POST", "/v1/auth/register", &body, std::nullopt);
    // The message itself is not shown; only its shape is checked.
    if (!answer.is_object()) throw AccountDecodingError("the registration answer is not an object");
    if (const auto detail = answer.find("detail"); detail != answer.end() && !detail->is_null() && !detail->is_string())
        throw AccountDecodingError("detail is not text");
}

void AccountClient::resendVerification(const std::string& email) const {
    const json body{{"email", email}};
    (void)session_.send(request("POST", "/v1/auth/resend-verification", &body, std::nullopt));
}

AccountResponse AccountClient::fetchAccount(const std::string& accessToken) const {
    return decodedAnswer<AccountResponse>(authorizedRequest("GET", "/v1/users/me", nullptr, accessToken));
}

AccountResponse AccountClient::updateMarketingEmails(const std::string& accessToken, bool marketingEmails,
                                                     const std::optional<std::string>& source) const {
    json body{{"marketing_emails", marketingEmails}};
    if (source) body["marketing_source"] = *source;
    return decodedAnswer<AccountResponse>(authorizedRequest("PATCH", "/v1/users/me", &body, accessToken));
}

AccountDeletionResponse AccountClient::fetchDeletionPreview(const std::string& accessToken) const {
    return decodedAnswer<AccountDeletionResponse>(authorizedRequest("GET", "/v1/users/me/deletion", nullptr, accessToken));
}

int64_t AccountClient::deleteAccount(const std::string& accessToken,
                                     const AccountDeletionConfirmation& confirmation) const {
    const json body = confirmation.requestBody();
    return decodedAnswer<AccountDeletedWire>(authorizedRequest("POST", "/v1/users/me/delete", &body, accessToken))
        .liveAppStoreSubscriptions;
}

HandoffStart AccountClient::startHandoff(const DeviceDescriptor& device, const std::string& codeChallenge,
                                         const std::string& intent) const {
    const json body{{"device", device}, {"code_challenge", codeChallenge}, {"intent", intent}};
    return decodedAnswer<HandoffStart>(authorizedRequest("POST", "/v1/auth/desktop/start", &body, std::nullopt));
}

HandoffPoll AccountClient::pollHandoff(const std::string& handoffId, const std::string& codeVerifier) const {
    const json body{{"handoff_id", handoffId}, {"code_verifier", codeVerifier}};
    return decodedAnswer<HandoffPoll>(authorizedRequest("POST", "/v1/auth/desktop/poll", &body, std::nullopt));
}

TokenPair AccountClient::refresh(const std::string& refreshToken) const {
    const json body{{"refresh_token", refreshToken}};
    return decodedAnswer<TokenPair>(authorizedRequest("POST", "/v1/auth/refresh", &body, std::nullopt));
}

void AccountClient::logout(const std::string& refreshToken) const {
    const json body{{"refresh_token", refreshToken}};
    (void)session_.send(request("POST", "/v1/auth/logout", &body, std::nullopt));
}

} // namespace vantorel
