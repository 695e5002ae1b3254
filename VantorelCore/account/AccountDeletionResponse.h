#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The web service's deletion preview as sent. Decoding fails on a required key that is missing,
// null or of another JSON type (a count must be a whole number), and on an optional one of
// another type; keys it does not know are ignored.
struct AccountDeletionResponse {
    struct Refusal {
        std::string code;
        std::optional<std::string> orgName;

        bool operator==(const Refusal&) const = default;
    };

    std::string confirmWith; // "apple" asks for an Apple confirmation
    std::optional<Refusal> refusal;
    std::vector<std::string> webSubscriptionsEnding;
    std::vector<std::string> teamsHandedOver;
    int64_t seatsFreed = 0;
    int64_t liveAppStoreSubscriptions = 0;

    bool operator==(const AccountDeletionResponse&) const = default;
};

void from_json(const nlohmann::json& j, AccountDeletionResponse::Refusal& refusal);
void from_json(const nlohmann::json& j, AccountDeletionResponse& response);

} // namespace vantorel
