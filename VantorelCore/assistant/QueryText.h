#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel::querytext {

// Full Unicode lower case, independent of the locale, as column names and values are compared.
std::string lowerCased(std::string_view text);

// The form in which texts sort: canonically composed, so that sorting by its bytes orders by
// code point, case-sensitively and independent of the locale.
std::string sortKey(std::string_view text);

// Sorts in place in ascending code-point order of the canonical composition.
void sortByCodePoint(std::vector<std::string>& texts);

// Removes exact repeats, keeping the first of each in place.
void removeRepeats(std::vector<std::string>& texts);

std::string joined(const std::vector<std::string>& texts, std::string_view separator);

} // namespace vantorel::querytext
