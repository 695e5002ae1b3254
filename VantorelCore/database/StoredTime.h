#pragma once

#include <cstdint>

#include "support/Date.h"

namespace vantorel {

// Stored instants are whole milliseconds since 1970, truncated toward zero (not rounded).
int64_t storedMilliseconds(Date date);
Date dateFromStoredMilliseconds(int64_t milliseconds);
int64_t nowStoredMilliseconds();

} // namespace vantorel
