#include "account/AccountDeletionResponse.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "account/AccountJson.h"

namespace vantorel {

namespace {

// The JSON library would read 2.5 or true as a count; the service's counts are whole numbers,
// though a whole number may arrive written as 3.0.
int64_t requiredDeletionCount(const nlohmann::json& j, const char* key) {
    const auto& value = j.at(key);
    if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT64_MAX)) return value.get<int64_t>();
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0)
            return static_cast<int64_t>(number);
    }
    throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not a whole number", &value);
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
