#pragma once

#include <string>

namespace vantorel {

// The failure of every database call. The first four kinds carry SQLite's message or a short
// English sentence of the failing operation.
struct DatabaseError {
    enum class Kind {
        openFailed,
        prepareFailed,
        executionFailed,
        videoMetadataExtractionFailed,
        noDatabase,
        connectionError,
        serializationError,
        queryPreparationFailed,
        insertFailed,
        updateFailed,
        deleteFailed,
        // An existing file refused before anything was written to it:
        foreignFile,   // tables, but none of an analysis and no migration ledger
        emptyFile,     // zero bytes, or no tables at all
        unknownLayout, // an analysis's tables without a ledger, in no layout a migration leads to
    };

    Kind kind = Kind::executionFailed;
    std::string detail;

    static DatabaseError openFailed(std::string detail) { return {Kind::openFailed, std::move(detail)}; }
    static DatabaseError prepareFailed(std::string detail) { return {Kind::prepareFailed, std::move(detail)}; }
    static DatabaseError executionFailed(std::string detail) { return {Kind::executionFailed, std::move(detail)}; }
    static DatabaseError videoMetadataExtractionFailed(std::string detail) {
        return {Kind::videoMetadataExtractionFailed, std::move(detail)};
    }
    static DatabaseError noDatabase() { return {Kind::noDatabase, {}}; }
    static DatabaseError refused(Kind kind, std::string detail) { return {kind, std::move(detail)}; }

    // The English text for logs and alerts. For the refused kinds it is a sentence that is also its
    // localisation key; `detail` then says why, for the log.
    std::string message() const;

    bool operator==(const DatabaseError&) const = default;
};

} // namespace vantorel
