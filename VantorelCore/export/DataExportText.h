#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/Clip.h"
#include "records/Moment.h"
#include "support/Date.h"

namespace vantorel {

// The texts of the data exports: clips first, then moments, each in list order.
namespace DataExportText {

inline constexpr const char* kCsvHeader = "Type,ID,Title/Category,Start (ms),End (ms),Duration,Tags/Notes";
inline constexpr size_t kCsvFixedColumns = 7;
// The most columns the common spreadsheets open; a CSV with more is refused.
inline constexpr size_t kMostCsvColumns = 16384;

// The CSV would need more columns than any spreadsheet opens (one a label group).
struct TooManyCsvColumns : std::runtime_error {
    explicit TooManyCsvColumns(size_t columns)
        : std::runtime_error("the CSV would have " + std::to_string(columns) + " columns"), columns(columns) {}
    size_t columns;
};

// A moment's labels by group, groups in the order the moment holds them, two values of one group
// joined with "; ". A label without a value is listed under "Ungrouped".
std::vector<std::pair<std::string, std::string>> momentLabels(const Moment& moment);
// The length of a finished moment as "m:ss"; empty while it runs.
std::string momentDurationText(const Moment& moment);

// CSV with a header line; every line ends with a line feed. After the seven columns, one column
// per label group of the moments, so that each moment's labels read back as its own. Throws
// TooManyCsvColumns past kMostCsvColumns.
std::string csvText(const std::vector<Moment>& moments, const std::vector<Clip>& clips);
// The own XML format (root "vantorel_export"); the last line has no line feed.
std::string xmlText(const std::string& projectId, const std::vector<Moment>& moments, const std::vector<Clip>& clips);
// Pretty-printed JSON with project_id, export_date (ISO 8601 UTC of `now`), clips and moments.
std::string jsonData(const std::string& projectId, const std::vector<Moment>& moments, const std::vector<Clip>& clips,
                     Date now);
// The member table of one clip in the JSON text.
nlohmann::json jsonObject(const Clip& clip);

// & < > ' " as entities, the ampersand first.
std::string xmlEscaped(std::string_view text);
// The same, appended to `out` in place.
void appendXmlEscaped(std::string& out, std::string_view text);
// The same, written at `to`, which has room for six bytes a character of `text` and eight more
// (a word's copy may spill past the end); returns the end.
char* writeXmlEscaped(char* to, std::string_view text);
// Between double quotes, each double quote inside doubled.
std::string csvQuoted(std::string_view text);
// The same, written at `to`, which has room for two bytes a character of `text`, the two quotes
// and eight more (a word's copy may spill past the end); returns the end.
char* writeCsvQuoted(char* to, std::string_view text);

} // namespace DataExportText
} // namespace vantorel
