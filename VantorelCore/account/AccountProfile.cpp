#include "account/AccountProfile.h"

#include <nlohmann/json.hpp>

#include "account/AccountJson.h"

namespace vantorel {

AccountProfile AccountProfile::fromResponse(const AccountResponse& response) {
    AccountProfile profile{response.email, response.displayName, response.emailVerified, {}, response.marketingEmails};
    profile.memberships.reserve(response.memberships.size());
    for (const auto& membership : response.memberships)
        profile.memberships.push_back({membership.orgName, membership.role, membership.isPersonal});
    return profile;
}

const std::string& AccountProfile::shownName() const {
    // Line breaks count as content: only spaces and tabs make a name blank.
    if (displayName && displayName->find_first_not_of(" \t") != std::string::npos) return *displayName;
    return email;
}

std::optional<AccountProfile::Membership> AccountProfile::teamMembership() const {
    for (const auto& membership : memberships)
        if (!membership.isPersonal) return membership;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const AccountProfile::Membership& membership) {
    j = {{"orgName", membership.orgName}, {"role", membership.role}, {"isPersonal", membership.isPersonal}};
}

void from_json(const nlohmann::json& j, AccountProfile::Membership& membership) {
    accountjson::readRequired(j, "orgName", membership.orgName);
    accountjson::readRequired(j, "role", membership.role);
    accountjson::readRequired(j, "isPersonal", membership.isPersonal);
}

void to_json(nlohmann::json& j, const AccountProfile& profile) {
    j = {{"email", profile.email}, {"emailVerified", profile.emailVerified}, {"memberships", profile.memberships}};
    accountjson::writeOptional(j, "displayName", profile.displayName);
    accountjson::writeOptional(j, "marketingEmails", profile.marketingEmails);
}

void from_json(const nlohmann::json& j, AccountProfile& profile) {
    accountjson::readRequired(j, "email", profile.email);
    accountjson::readOptional(j, "displayName", profile.displayName);
    accountjson::readRequired(j, "emailVerified", profile.emailVerified);
    accountjson::readRequired(j, "memberships", profile.memberships);
    accountjson::readOptional(j, "marketingEmails", profile.marketingEmails);
}

} // namespace vantorel
