#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "support/DiagnosticEvent.h"

struct sqlite3;

namespace vantorel {

// Turns SQLite result codes into the one failure line of the database layer:
// "<operation> failed — <SQLite's message> (<code name> <code>)", with severity and advice by code.
struct SQLiteDiagnostics {
    // The name of the primary code (low 8 bits): "SQLITE_BUSY"; unnamed codes give "SQLITE_<n>".
    static std::string codeName(int32_t code);
    // What the user may try, or nothing for codes without advice.
    static std::optional<std::string> advice(int32_t code);
    // Critical for codes that mean the file or its disk is in trouble; error otherwise.
    static DiagnosticSeverity severity(int32_t code);

    // Emits the failure event. Without a code the connection's extended code is used, else 1.
    static void report(std::string_view operation, std::optional<int32_t> code, sqlite3* db,
                       std::source_location where = std::source_location::current());
    // True for OK, ROW and DONE; any other code is reported with that code and gives false.
    static bool check(int32_t code, std::string_view operation, sqlite3* db,
                      std::source_location where = std::source_location::current());
};

} // namespace vantorel
