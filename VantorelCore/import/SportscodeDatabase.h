#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "import/Sportscode.h"

namespace vantorel {

class DatabaseManager;

// A game's stored moments as SportsCode XML, and a parsed SportsCode file written into a game.
namespace SportscodeDatabase {

struct ExportError {
    enum class Kind { noMoments };
    Kind kind = Kind::noMoments;
    bool operator==(const ExportError&) const = default;
    std::string message(std::string_view locale) const;
};

struct ImportSummary {
    int64_t clips = 0;
    int64_t categories = 0;
    int64_t layers = 0;
    int64_t notes = 0;
    int64_t skippedLabels = 0;
    bool operator==(const ImportSummary&) const = default;
};

struct ImportError {
    enum class Kind { noGame, writeFailed };
    Kind kind = Kind::writeFailed;
    bool operator==(const ImportError&) const = default;
    std::string message(std::string_view locale) const;
};

// `colors`: category → colour text; none takes each category's first coloured moment.
std::expected<Sportscode::Document, ExportError>
document(DatabaseManager& db, const std::string& gameId, const Sportscode::ExportOptions& options,
         const std::optional<std::map<std::string, std::string>>& colors);

// All or nothing, in one unit on the database queue.
std::expected<ImportSummary, ImportError> importFile(DatabaseManager& db, const Sportscode::ParsedFile& file,
                                                     const std::string& gameId);

} // namespace SportscodeDatabase
} // namespace vantorel
