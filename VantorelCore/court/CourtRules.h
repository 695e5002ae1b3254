#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The rule sets whose court dimensions a drawing uses, in their declared order.
enum class CourtRules { fiba, nba, wnba, ncaa, highSchool, youth };
enum class CourtMode { half, full };
enum class CourtOrientation { baselineTop, baselineRight };

inline constexpr CourtRules kAllCourtRules[] = {CourtRules::fiba, CourtRules::nba,        CourtRules::wnba,
                                                CourtRules::ncaa, CourtRules::highSchool, CourtRules::youth};

std::string toString(CourtRules rules);
std::optional<CourtRules> courtRulesFromString(std::string_view text);
std::string toString(CourtMode mode);
std::optional<CourtMode> courtModeFromString(std::string_view text);
std::string toString(CourtOrientation orientation);
std::optional<CourtOrientation> courtOrientationFromString(std::string_view text);
// Also reads the older names of stored documents: "baselineBottom" and "baselineLeft".
std::optional<CourtOrientation> courtOrientationFromStoredValue(std::string_view text);

// Titles from the core's catalogues ("court.rules.nba", "court.mode.half",
// "court.orientation.vertical"); `locale` as Localized takes it.
std::string localizedTitle(CourtRules rules, std::string_view locale);
std::string localizedTitle(CourtMode mode, std::string_view locale);
std::string localizedTitle(CourtOrientation orientation, std::string_view locale);
// The rule set's name in menus: youth courts vary, so its title says to check the gym.
std::string courtRulesMenuTitle(CourtRules rules, std::string_view locale);

} // namespace vantorel
