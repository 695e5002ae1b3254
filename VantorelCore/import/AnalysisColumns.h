#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/TimestampParsing.h"

namespace vantorel {

// Which column of an analysis table holds what. Column numbers are positions in the header row.
struct ColumnMapping {
    std::optional<size_t> category;
    size_t startTime = 0;
    std::optional<size_t> endTime;
    std::optional<size_t> duration;
    std::optional<size_t> notes;
    std::optional<size_t> player;
    std::optional<size_t> team;
    std::vector<size_t> layerColumns;
    std::vector<size_t> freeTextColumns; // prose among the layer columns
    TimestampFormat timestampFormat = TimestampFormat::seconds;
    std::optional<std::string> emptyCategoryFallback;

    bool operator==(const ColumnMapping&) const = default;

    // The header texts at the free-text positions.
    std::set<std::string> freeTextGroups(const std::vector<std::string>& headers) const;
};

// Recognises the columns of tables other tools write, in English, French and Spanish.
namespace AnalysisColumns {

inline constexpr const char* kSynergyBlankCategory = "No Play Type";
inline constexpr size_t kTaxonomyValueCeiling = 60;
inline constexpr size_t kRepetitionSampleFloor = 40;

// None when no column looks like a start time. freeTextColumns comes back empty.
std::optional<ColumnMapping> detect(const std::vector<std::string>& headers,
                                    const std::optional<std::vector<std::string>>& sampleRow);
std::vector<size_t> freeTextColumns(const std::vector<size_t>& among,
                                    const std::vector<std::vector<std::string>>& dataRows);
// Whether one layer column, given its cells, reads as prose (many distinct values, or too few
// repeats) rather than a set of labels.
bool isFreeText(const std::vector<std::string_view>& cells);
std::optional<size_t> columnIndex(const std::vector<std::string>& normalized, const std::vector<std::string>& exact,
                                  const std::set<size_t>& excluding, const std::vector<std::string>& containing);
TimestampFormat timestampFormat(const std::vector<std::string>& normalized, size_t column,
                                const std::optional<std::vector<std::string>>& sampleRow);

// Lower-cased (Unicode), composed and trimmed of whitespace and line breaks.
std::string normalizedHeader(const std::string& header);
const std::vector<std::string>& startExactAliases();
bool isSynergy(const std::vector<std::string>& normalized);

} // namespace AnalysisColumns
} // namespace vantorel
