#pragma once

#include <cstdint>

namespace vantorel {

// A completed deletion: the App Store subscriptions still running, which the user ends there.
struct AccountDeleted {
    int64_t liveAppStoreSubscriptions = 0;

    bool operator==(const AccountDeleted&) const = default;
};

} // namespace vantorel
