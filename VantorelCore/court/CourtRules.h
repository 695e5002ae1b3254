#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The rule sets whose court dimensions a drawing uses, in their declared order.
enum class CourtRules { fiba, nba, wnba, ncaa, highSchool, youth };
enum class CourtMode { half, full };
enum class CourtOrientation { baselineTop, baselineRight };

std::string toString(CourtRules rules);
std::optional<CourtRules> courtRulesFromString(std::string_view text);
std::string toString(CourtMode mode);
std::optional<CourtMode> courtModeFromString(std::string_view text);
std::string toString(CourtOrientation orientation);
std::optional<CourtOrientation> courtOrientationFromString(std::string_view text);

} // namespace vantorel
