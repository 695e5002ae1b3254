#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "database/Connection.h"
#include "database/DatabaseError.h"

namespace vantorel {

// What a project database file is, found out before anything is written to it: opening runs
// pragmas, the base script and migrations, which would rewrite another program's file or damage
// an analysis whose migration ledger went missing.
struct ProjectFileCheck {
    // Migrations to record as applied before the runner walks the list: set when the ledger of an
    // analysis went missing and its tables show how far it had come.
    std::vector<std::string_view> ledgerToRestore;
    bool ledgerMissing = false;
    // Set when the ledger is missing and the tables are in no layout a step leads to, but the
    // migrations, tried on an empty copy of the schema, bring it to the current one: the open
    // then checks that they did so on the file too.
    bool checkLayoutAfterwards = false;

    // Reads `path` through a connection that only reads. A missing file, or an empty one with
    // `create`, is a new database. Refused, with the file left as it was: an empty file, or one
    // without tables, that must exist (emptyFile); tables of which none is an analysis's and no
    // ledger (foreignFile); an analysis's tables without a ledger that the migrations would not bring
    // to the current layout, or a ledger of another shape (unknownLayout). An unreadable file fails with openFailed.
    static std::expected<ProjectFileCheck, DatabaseError> inspect(const std::string& path, Connection::Mode mode);
};

} // namespace vantorel
