#pragma once

#include <string>
#include <string_view>

namespace vantorel::RosterText {

// Case and accents folded away (canonical decomposition, marks dropped, case folded).
std::string folded(std::string_view text);
// A heading as a key: folded, then only its letters and digits ("Jersey #" → "jersey").
std::string headingKey(std::string_view text);
// A name or position to compare: folded, runs of white space made one blank, ends trimmed.
std::string matchKey(std::string_view text);
// White space trimmed at both ends; `lineBreaks` decides whether line breaks count as white space.
std::string trimmed(std::string_view text, bool lineBreaks = true);
// A cell as a name or position may hold it: control characters (NUL, ESC, BEL …) dropped, bytes
// that are no UTF-8 read as U+FFFD, and cut after `kLongestCellCharacters` characters.
inline constexpr size_t kLongestCellCharacters = 200;
std::string cleaned(std::string_view text);

} // namespace vantorel::RosterText
