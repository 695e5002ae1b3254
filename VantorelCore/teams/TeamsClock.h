#pragma once

#include <cstdint>

#include "support/Date.h"

namespace vantorel {

// The time stored in teams.db: milliseconds since 1970, truncated.
inline int64_t teamsNowMs() { return static_cast<int64_t>(Date::now().unixSeconds() * 1000.0); }

} // namespace vantorel
