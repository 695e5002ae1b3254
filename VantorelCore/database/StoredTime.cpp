#include "database/StoredTime.h"

namespace vantorel {

int64_t storedMilliseconds(Date date) { return static_cast<int64_t>(date.unixSeconds() * 1000.0); }

Date dateFromStoredMilliseconds(int64_t milliseconds) { return Date::fromUnixMilliseconds(milliseconds); }

int64_t nowStoredMilliseconds() { return storedMilliseconds(Date::now()); }

} // namespace vantorel
