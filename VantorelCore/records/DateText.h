#pragma once

#include <string>
#include <string_view>

#include "support/Date.h"

namespace vantorel {

// Locale-aware date texts through ICU, in the process's time zone. A locale is named as
// "fr_CA", "en-US" or "" (the system's).

// The medium date style without a time ("Mar 5, 2025" in English).
std::string mediumDateText(Date date, std::string_view locale);

// The locale's own pattern for a date skeleton such as "Md" ("3/5" in English, "05/03" in French).
std::string skeletonDateText(Date date, std::string_view skeleton, std::string_view locale);

// How long ago (or ahead) `date` is from `now`, in full words ("2 hours ago", "il y a 2 heures"),
// counted in the largest unit that is at least one.
std::string relativeDateTimeText(Date date, Date now, std::string_view locale);

} // namespace vantorel
