#include "database/StoredTime.h"

#include <cmath>

namespace vantorel {

// Settled to whole microseconds before truncating: a stored value read back lies a hair below its
// millisecond in floating point, and must not lose that millisecond when it is written again.
int64_t storedMilliseconds(Date date) {
    return static_cast<int64_t>(std::trunc(std::round(date.unixSeconds() * 1'000'000.0) / 1000.0));
}

Date dateFromStoredMilliseconds(int64_t milliseconds) { return Date::fromUnixMilliseconds(milliseconds); }

int64_t nowStoredMilliseconds() { return storedMilliseconds(Date::now()); }

} // namespace vantorel
