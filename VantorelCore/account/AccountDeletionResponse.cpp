#include "account/AccountDeletionResponse.h"

#include <nlohmann/json.hpp>

#include "account/AccountJson.h"

namespace vantorel {

namespace {

// The JSON library would read 2.5 or true as a count; the service's counts are whole numbers.
int64_t requiredDeletionCount(const nlohmann::json& j, const char* key) {
    const auto& value = j.at(key);
    if (!value.is_number_integer())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not a whole number", &value);
    return value.get<int64_t>();
}

} // namespace

void from_json(const nlohmann::json& j, AccountDeletionResponse::Refusal& refusal) {
    accountjson::readRequired(j, "code", refusal.code);
    accountjson::readOptional(j, "org_name", refusal.orgName);
}

void from_json(const nlohmann::json& j, AccountDeletionResponse& response) {
    accountjson::readRequired(j, "confirm_with", response.confirmWith);
    accountjson::readOptional(j, "refusal", response.refusal);
    accountjson::readRequired(j, "web_subscriptions_ending", response.webSubscriptionsEnding);
    accountjson::readRequired(j, "teams_handed_over", response.teamsHandedOver);
    response.seatsFreed = requiredDeletionCount(j, "seats_freed");
    response.liveAppStoreSubscriptions = requiredDeletionCount(j, "live_app_store_subscriptions");
}

} // namespace vantorel
