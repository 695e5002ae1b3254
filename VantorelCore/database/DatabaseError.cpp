/*
 * Turns a failure kind into its English sentence. The first four kinds append `detail`; the others
 * ignore it, so whoever logs a refused file has to write `detail` out separately to keep the
 * reason.
 */
#include "database/DatabaseError.h"

namespace vantorel {

std::string DatabaseError::message() const {
    switch (kind) {
    case Kind::openFailed: return "Failed to open database: " + detail;
    case Kind::prepareFailed: return "Failed to prepare SQL statement: " + detail;
    case Kind::executionFailed: return "Failed to execute query: " + detail;
    case Kind::videoMetadataExtractionFailed: return "Failed to extract video metadata: " + detail;
    case Kind::noDatabase: return "Database connection not available";
    case Kind::connectionError: return "Database connection error";
    case Kind::serializationError: return "Failed to serialize data";
    case Kind::queryPreparationFailed: return "Failed to prepare database query";
    case Kind::insertFailed: return "Failed to insert record";
    case Kind::updateFailed: return "Failed to update record";
    case Kind::deleteFailed: return "Failed to delete record";
    case Kind::foreignFile: return "This analysis's database was made by another program, so it was left unchanged.";
    case Kind::emptyFile: return "This analysis is damaged: its database is empty. Nothing was changed.";
    case Kind::unknownLayout:
        return "This analysis is damaged: its database matches no layout Vantorel knows. Nothing was changed.";
    }
    // Reached only if `kind` holds a value outside the enumerators. The switch has no default,
    // which lets a compiler warn when a new kind has no case.
    return "Database connection error";
}

} // namespace vantorel
