#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Whether a moment category is an offensive or a defensive possession. Categories are free
// names, so the side comes from the exact names "Offense"/"Defense" or a fixed list of synonyms;
// an exact name present among the categories in play outranks its side's synonyms.
enum class PossessionSide { offense, defense };

inline constexpr PossessionSide kAllPossessionSides[] = {PossessionSide::offense, PossessionSide::defense};

std::string toString(PossessionSide side);
// Exact raw value, case-sensitive.
std::optional<PossessionSide> possessionSideFromString(std::string_view raw);

// The trimmed name equal to "Offense" or "Defense" ignoring case.
std::optional<PossessionSide> exactPossessionSide(std::string_view name);
std::set<PossessionSide> exactPossessionSides(const std::vector<std::string>& names);
// The trimmed, lower-cased name found in the synonym table.
std::optional<PossessionSide> possessionSideOfCategory(std::string_view name);
// The synonym side, unless the exact name of that side is in play and this is not it.
std::optional<PossessionSide> possessionSide(std::string_view category, const std::set<PossessionSide>& exactSides);
// Whether a filter selecting `selected` takes in a moment of `category`.
bool possessionSideMatches(std::string_view category, const std::vector<std::string>& selected,
                           const std::set<PossessionSide>& exactSides);

} // namespace vantorel
