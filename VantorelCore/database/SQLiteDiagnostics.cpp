/*
 * Builds the log event for a failed SQLite call. The name, advice and severity are each looked up
 * from the low 8 bits of the code, so an extended code is treated like its primary one. The report
 * joins them with the connection's current message, so it has to run before another call on that
 * connection replaces the message. Use check to test a result code and report to announce a
 * failure already known.
 */
#include "database/SQLiteDiagnostics.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace vantorel {

std::string SQLiteDiagnostics::codeName(int32_t code) {
    // The extended code 2067 is 8 * 256 + 19, so the mask leaves 19 and the name is
    // SQLITE_CONSTRAINT. Code 9 has no case and becomes SQLITE_9.
    const int primary = code & 0xff;
    switch (primary) {
    case 1: return "SQLITE_ERROR";
    case 2: return "SQLITE_INTERNAL";
    case 3: return "SQLITE_PERM";
    case 4: return "SQLITE_ABORT";
    case 5: return "SQLITE_BUSY";
    case 6: return "SQLITE_LOCKED";
    case 7: return "SQLITE_NOMEM";
    case 8: return "SQLITE_READONLY";
    case 10: return "SQLITE_IOERR";
    case 11: return "SQLITE_CORRUPT";
    case 12: return "SQLITE_NOTFOUND";
    case 13: return "SQLITE_FULL";
    case 14: return "SQLITE_CANTOPEN";
    case 17: return "SQLITE_SCHEMA";
    case 19: return "SQLITE_CONSTRAINT";
    case 20: return "SQLITE_MISMATCH";
    case 21: return "SQLITE_MISUSE";
    case 26: return "SQLITE_NOTADB";
    default: return fmt::format("SQLITE_{}", primary);
    }
}

std::optional<std::string> SQLiteDiagnostics::advice(int32_t code) {
    switch (code & 0xff) {
    case 5:
    case 6: return "another operation is still using the database — retry, and close other windows on this project";
    case 8: return "the project file is read-only — check it isn't on a locked volume or in the Trash";
    case 10: return "the drive reported a read/write error — check the disk holding this project";
    case 11:
    case 26: return "the project database is damaged — restore this project from a backup copy";
    case 13: return "the disk is full — free up space, then retry";
    case 14:
        return "the project file couldn't be opened — it may have been moved, renamed, or be on a disconnected drive";
    case 19: return "the record conflicts with one already stored — likely a duplicate id";
    default: return std::nullopt;
    }
}

// Busy and locked databases stay at error, since they can pass on a retry. A code added here
// usually wants matching advice too.
DiagnosticSeverity SQLiteDiagnostics::severity(int32_t code) {
    switch (code & 0xff) {
    case 8:
    case 10:
    case 11:
    case 13:
    case 14:
    case 26: return DiagnosticSeverity::critical;
    default: return DiagnosticSeverity::error;
    }
}

void SQLiteDiagnostics::report(std::string_view operation, std::optional<int32_t> code, sqlite3* db,
                               std::source_location where) {
    std::string detail = "no detail from SQLite";
    // For a null connection SQLite would answer with its out-of-memory text, so the fallback
    // wording stays in place instead.
    if (db != nullptr) {
        if (const char* message = sqlite3_errmsg(db)) detail = message;
    }
    // A code passed in wins over the connection's own, though the message still comes from the
    // connection. With neither, 1 makes the event read SQLITE_ERROR.
    const int32_t resolved = code ? *code : (db != nullptr ? sqlite3_extended_errcode(db) : 1);
    // The number printed is the full code, as in "(SQLITE_CONSTRAINT 2067)", which keeps the
    // detail the name drops.
    CoreDiagnostics::database(severity(resolved),
                              fmt::format("{} failed — {} ({} {})", operation, detail, codeName(resolved), resolved),
                              advice(resolved), where);
}

bool SQLiteDiagnostics::check(int32_t code, std::string_view operation, sqlite3* db, std::source_location where) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
    // Passing where on makes the event point at the caller of check; the default would name this
    // line.
    report(operation, code, db, where);
    return false;
}

} // namespace vantorel
