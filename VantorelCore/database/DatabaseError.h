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

    // The English text for logs and alerts.
    std::string message() const;

    bool operator==(const DatabaseError&) const = default;
};

} // namespace vantorel
