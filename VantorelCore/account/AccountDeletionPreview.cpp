#include "account/AccountDeletionPreview.h"

namespace vantorel {

AccountDeletionPreview AccountDeletionPreview::fromResponse(const AccountDeletionResponse& response) {
    AccountDeletionPreview preview;
    // Compared exactly: "Apple" or any other word means the password confirms.
    preview.confirmsWithApple = response.confirmWith == "apple";
    if (response.refusal)
        preview.problem = AccountDeletionProblem::fromCode(response.refusal->code, response.refusal->orgName, std::nullopt);
    preview.webSubscriptionsEnding = response.webSubscriptionsEnding;
    preview.teamsHandedOver = response.teamsHandedOver;
    preview.seatsFreed = response.seatsFreed;
    preview.liveAppStoreSubscriptions = response.liveAppStoreSubscriptions;
    return preview;
}

} // namespace vantorel
