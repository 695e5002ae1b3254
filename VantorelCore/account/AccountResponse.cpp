#include "account/AccountResponse.h"

#include <nlohmann/json.hpp>

#include "account/AccountJson.h"

namespace vantorel {

void from_json(const nlohmann::json& j, MembershipResponse& membership) {
    accountjson::readRequired(j, "org_name", membership.orgName);
    accountjson::readRequired(j, "role", membership.role);
    accountjson::readRequired(j, "is_personal", membership.isPersonal);
}

void from_json(const nlohmann::json& j, AccountResponse& account) {
    accountjson::readRequired(j, "email", account.email);
    accountjson::readOptional(j, "display_name", account.displayName);
    accountjson::readRequired(j, "email_verified", account.emailVerified);
    // An empty list is an answer; a missing or null one is not.
    accountjson::readRequired(j, "memberships", account.memberships);
    accountjson::readOptional(j, "marketing_emails", account.marketingEmails);
}

} // namespace vantorel
