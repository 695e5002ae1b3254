/*
 * Runs single SQL statements for stored play drawings and turns the drawings into JSON text and
 * back. A caller encodes a drawing first and binds the text in the callback given to step, which
 * reports a failure before returning it. On the way back, decode gives a drawing or nothing.
 * Encoding logs nothing itself, so the operation that needed the text reports the failure through
 * DatabaseManager::reportSerializationFailure.
 */
#include "database/PlayStatements.h"

#include <sqlite3.h>

#include "database/SQLiteDiagnostics.h"
#include "database/StorageFailure.h"
#include "support/DiagnosticEvent.h"
#include "support/JsonReading.h"

namespace vantorel {

std::expected<void, DatabaseError> PlayStatements::step(sqlite3* db, std::string_view sql, std::string_view operation,
                                                        const std::function<void(Statement&)>& bind) {
    // Only SQLITE_DONE counts as success, so a statement that yields a row ends up as an execution
    // failure.
    Statement st(db, sql);
    if (!st.ok()) {
        // With no code passed, the report takes the extended code from the connection, which still
        // describes this failed prepare.
        SQLiteDiagnostics::report(operation, std::nullopt, db);
        return prepareFailure(db);
    }
    if (bind) bind(st);
    if (st.step() != SQLITE_DONE) {
        SQLiteDiagnostics::report(operation, std::nullopt, db);
        return executionFailure(db);
    }
    return {};
}

std::vector<std::string> PlayStatements::textColumn(sqlite3* db, std::string_view sql) {
    std::vector<std::string> values;
    Statement st(db, sql);
    if (!st.ok()) return values;
    while (st.step() == SQLITE_ROW)
        if (!st.isNull(0)) values.push_back(st.text(0));
    return values;
}

std::optional<std::string> PlayStatements::encode(const PlayDocument& document) {
    try {
        // dump throws on bytes that are not valid UTF-8, so the catch has to cover the dump as
        // well as the conversion.
        return nlohmann::json(document).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<PlayDocument> PlayStatements::decode(std::string_view text) {
    auto document = decodeJson<PlayDocument>(text);
    if (!document) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::playDiagram,
                                "Play drawing unreadable — " + document.error().reason);
        return std::nullopt;
    }
    // The move takes the drawing out of the decoding result instead of copying it.
    return std::move(*document);
}

DatabaseError DatabaseManager::reportSerializationFailure(std::string_view operation) {
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::playDiagram,
                            std::string(operation) + " failed — the drawing could not be encoded",
                            "Undo the last change. If it persists, duplicate the play and carry on in the copy.");
    return DatabaseError{DatabaseError::Kind::serializationError, {}};
}

} // namespace vantorel
