#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/AnalysisImportResult.h"

namespace vantorel {

class DatabaseManager;

// Brings another analyst's SportsCode XML coding into a game: the file read as a document, the
// moments placed on the game's footage, written all or nothing, and a blueprint drafted from the
// file's codes and labels once they are in. Blocks on the database: callers run it off the main
// thread and post "TagCreated" / "BlueprintChanged" themselves on success.
class SportsCodeImporter {
public:
    struct ParsedLabel {
        std::string group;
        std::string text;
        bool operator==(const ParsedLabel&) const = default;
    };
    struct ParsedInstance {
        std::string id;
        std::string code;
        double start = 0; // seconds
        double end = 0;
        std::vector<ParsedLabel> labels;
        std::optional<std::string> freeText;
        bool operator==(const ParsedInstance&) const = default;
    };
    struct ParsedRow {
        std::string code;
        int64_t sortOrder = 0;
        int64_t r = 0, g = 0, b = 0;
    };
    struct ParseResult {
        std::vector<ParsedInstance> instances;
        std::vector<ParsedRow> rows;
        std::vector<std::string> codes;       // sorted, distinct
        std::vector<std::string> labelGroups; // sorted, distinct
        std::vector<std::pair<std::string, std::string>> labelPairs; // sorted by group, then text
    };
    struct ImportSummary {
        int64_t tagsCreated = 0;
        int64_t momentsCreated = 0;
        int64_t layersCreated = 0;
        std::optional<std::string> blueprintId;
        std::optional<int64_t> shiftedByMs;
        bool operator==(const ImportSummary&) const = default;
        std::string message(const std::string& locale) const;
    };
    struct ImportError {
        enum class Kind { invalidXML, parsingFailed, refused, fileNotFound, noInstancesFound, writeFailed };
        Kind kind = Kind::parsingFailed;
        std::string detail;
        std::optional<AnalysisImportError> refusal;
        std::string message(const std::string& locale) const;
    };

    explicit SportsCodeImporter(DatabaseManager& db, std::vector<std::string> defaultColors = importPalette());

    static std::expected<ParseResult, ImportError> parse(const std::filesystem::path& file);
    static ParseResult parseDocument(std::string_view xml);
    std::expected<ImportSummary, ImportError> importToProject(const ParseResult& result, const std::string& gameId,
                                                              bool createBlueprint, const std::string& blueprintName,
                                                              std::optional<int64_t> syncShiftMs);

    static std::string hexColor(int64_t r, int64_t g, int64_t b);
    // Each code's colour: its first row's, else the default at its place among the codes.
    std::map<std::string, std::string> codeColors(const ParseResult& result) const;
    static int64_t milliseconds(double seconds);

private:
    DatabaseManager& db_;
    std::vector<std::string> defaultColors_;
};

} // namespace vantorel
