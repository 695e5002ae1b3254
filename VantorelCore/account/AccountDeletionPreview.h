#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountDeletionProblem.h"
#include "account/AccountDeletionResponse.h"

namespace vantorel {

// What deleting the account would do now, as the service foresees it.
struct AccountDeletionPreview {
    bool confirmsWithApple = false; // else the password confirms
    std::optional<AccountDeletionProblem> problem; // why deletion would be refused now
    std::vector<std::string> webSubscriptionsEnding;
    std::vector<std::string> teamsHandedOver;
    int64_t seatsFreed = 0;
    int64_t liveAppStoreSubscriptions = 0;

    static AccountDeletionPreview fromResponse(const AccountDeletionResponse& response);

    bool operator==(const AccountDeletionPreview&) const = default;
};

} // namespace vantorel
