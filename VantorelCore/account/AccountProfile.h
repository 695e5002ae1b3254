#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/AccountResponse.h"

namespace vantorel {

// The signed-in account as the session shows it and keeps it between launches.
struct AccountProfile {
    struct Membership {
        std::string orgName;
        std::string role; // as the service words it
        bool isPersonal = false; // the account's own organisation

        bool operator==(const Membership&) const = default;
    };

    std::string email;
    std::optional<std::string> displayName;
    bool emailVerified = false;
    std::vector<Membership> memberships; // in the service's order
    std::optional<bool> marketingEmails; // absent when the service did not state it

    static AccountProfile fromResponse(const AccountResponse& response);

    // The display name, untrimmed, when it holds more than spaces and tabs; else the e-mail address.
    const std::string& shownName() const;
    // The first organisation that is not the account's own, if any.
    std::optional<Membership> teamMembership() const;

    bool operator==(const AccountProfile&) const = default;
};

// The stored form, keyed by the field names ("email", "displayName", "emailVerified",
// "memberships" of "orgName", "role", "isPersonal", "marketingEmails"); absent values are left
// out. Reading fails without "email", "emailVerified", "memberships" or any key of a membership.
void to_json(nlohmann::json& j, const AccountProfile::Membership& membership);
void from_json(const nlohmann::json& j, AccountProfile::Membership& membership);
void to_json(nlohmann::json& j, const AccountProfile& profile);
void from_json(const nlohmann::json& j, AccountProfile& profile);

} // namespace vantorel
