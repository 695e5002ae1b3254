#pragma once

#include <source_location>
#include <string>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// An error line of the storage layer: severity error, subsystem database, no hint, the caller's place.
inline void logStorageError(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::database(DiagnosticSeverity::error, std::move(message), std::nullopt, where);
}

} // namespace vantorel
