#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The answer of a sign-in or a refresh: a short-lived bearer token and the long-lived token that
// renews it.
struct TokenPair {
    std::string accessToken;
    int64_t expiresIn = 0; // seconds
    std::string refreshToken;

    bool operator==(const TokenPair&) const = default;
};

// The service's answer to a browser sign-in's start: the page the user approves it on.
struct HandoffStart {
    std::string handoffId;
    std::string authorizeUrl;
    int64_t expiresInSeconds = 0;

    bool operator==(const HandoffStart&) const = default;
};

// One poll of a browser sign-in: approved with tokens, or still waiting for the browser.
struct HandoffPoll {
    std::optional<TokenPair> approved; // absent: pending

    bool operator==(const HandoffPoll&) const = default;
};

// Decoding fails on a required key that is missing, null or of another type. A poll body is
// approved only with all three token keys, pending otherwise.
void from_json(const nlohmann::json& j, TokenPair& pair);
void from_json(const nlohmann::json& j, HandoffStart& start);
void from_json(const nlohmann::json& j, HandoffPoll& poll);

} // namespace vantorel
