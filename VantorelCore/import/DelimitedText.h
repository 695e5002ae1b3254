#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Rows of a comma, semicolon or tab separated text, and the separator of such a file. Shared by
// the analysis import and the roster's CSV import.
namespace DelimitedText {

using Row = std::vector<std::string>;

// Quotes removed, doubled quotes made single, fields otherwise exact; blank rows dropped.
std::vector<Row> rows(std::string_view text, char separator);
// The separator counted most often on the first non-blank line; ties go to comma, then semicolon.
char separator(std::string_view text, std::string_view pathExtension);
char separatorForPathExtension(std::string_view pathExtension);
// Length in bytes of the line break that starts at `at` (LF, VT, FF, CR, CR LF, U+0085, U+2028,
// U+2029), else 0.
size_t lineBreakLength(std::string_view text, size_t at);

} // namespace DelimitedText
} // namespace vantorel
