/*
 * Turns analysis data into an AnalysisImportResult, or an AnalysisImportError when that fails;
 * both travel in a std::expected, so callers test the value before using it. The folder scan
 * matches file names against dataExtensions, and the import hands each chosen path to parse.
 */
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "import/AnalysisImportResult.h"

namespace vantorel {

// Reads one analysis file of another tool (delimited text, JSON, SportsCode XML) or of this
// program's playlist export. Pure apart from reading the file.
namespace AnalysisFileParser {

// Entries are lower-case and have no leading dot; a lookup has to use the same form.
const std::set<std::string>& dataExtensions();
inline constexpr int64_t kDefaultEventLengthMs = 5000;

std::expected<AnalysisImportResult, AnalysisImportError> parse(const std::filesystem::path& file);
std::expected<AnalysisImportResult, AnalysisImportError> parseDelimited(std::string_view text, char separator);
std::expected<AnalysisImportResult, AnalysisImportError> parseJSON(std::string_view bytes);
std::expected<AnalysisImportResult, AnalysisImportError> parseSportscodeXML(const std::filesystem::path& file);
// The json type is only forward-declared here, so code that passes one needs the full nlohmann
// header.
std::expected<AnalysisImportResult, AnalysisImportError> parseObjects(const nlohmann::json& objects, bool isPlaylist,
                                                                      const std::string& sourceFormat);
std::optional<ParsedEvent> event(const std::vector<std::string>& row, const std::vector<std::string>& headers,
                                 const ColumnMapping& mapping);
int64_t endMs(const std::vector<std::string>& row, const ColumnMapping& mapping, int64_t startMs);
AnalysisImportResult makeResult(std::vector<ParsedEvent> events, std::vector<std::string> headers,
                                ColumnMapping mapping, std::string sourceFormat);

} // namespace AnalysisFileParser
} // namespace vantorel
