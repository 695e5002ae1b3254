#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// One organisation of the account as the web service sends it.
struct MembershipResponse {
    std::string orgName;
    std::string role;
    bool isPersonal = false;

    bool operator==(const MembershipResponse&) const = default;
};

// The account as the web service answers its read and the marketing change. Decoding fails on a
// required key that is missing, null or of another JSON type, and on an optional one of another
// type; keys it does not know are ignored.
struct AccountResponse {
    std::string email;
    std::optional<std::string> displayName;
    bool emailVerified = false;
    std::vector<MembershipResponse> memberships;
    std::optional<bool> marketingEmails; // absent until the user has chosen

    bool operator==(const AccountResponse&) const = default;
};

void from_json(const nlohmann::json& j, MembershipResponse& membership);
void from_json(const nlohmann::json& j, AccountResponse& account);

} // namespace vantorel
