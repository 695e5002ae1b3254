#pragma once

#include <cmath>
#include <string>

#include "log/DiagnosticLog.h"
#include "support/Date.h"

namespace vantorel {

// Now in whole seconds: the manifest keeps whole seconds, so the record in memory does too.
inline Date wholeSecondNow() { return Date::fromUnixSeconds(std::floor(Date::now().unixSeconds())); }

inline void logPlaybookError(std::string message) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint, std::move(message));
}

} // namespace vantorel
