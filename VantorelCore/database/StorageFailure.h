#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "database/Connection.h"
#include "database/DatabaseError.h"

namespace vantorel {

// The failures of a statement on `db` that carry SQLite's own message for it, after `prefix`:
// one place for the whole layer, as each file of it would otherwise keep its own copy.
inline DatabaseError prepareFailedOn(sqlite3* db, std::string_view prefix = {}) {
    return DatabaseError::prepareFailed(std::string(prefix) + Connection::errorMessage(db));
}
inline DatabaseError executionFailedOn(sqlite3* db, std::string_view prefix = {}) {
    return DatabaseError::executionFailed(std::string(prefix) + Connection::errorMessage(db));
}

// The same, as the value a call returns for it.
inline std::unexpected<DatabaseError> prepareFailure(sqlite3* db, std::string_view prefix = {}) {
    return std::unexpected(prepareFailedOn(db, prefix));
}
inline std::unexpected<DatabaseError> executionFailure(sqlite3* db, std::string_view prefix = {}) {
    return std::unexpected(executionFailedOn(db, prefix));
}

} // namespace vantorel
