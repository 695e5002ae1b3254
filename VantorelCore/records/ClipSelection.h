#pragma once

#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"

namespace vantorel {

// Ticking and starring clips of a list, all by clip id.

// The listed clips whose id is in `ids`, in list order; the fallback alone when none is.
std::vector<Clip> selectedClips(const std::set<std::string>& ids, const std::vector<Clip>& clips, const Clip& fallback);
// How many listed clips have their id in `ids`; ids of no listed clip don't count.
int selectedClipCount(const std::set<std::string>& ids, const std::vector<Clip>& clips);
// Every id of the list, or the empty set when the (non-empty) list is all in `ids` already.
std::set<std::string> toggledSelectAll(const std::set<std::string>& ids, const std::vector<Clip>& clips);
// The ids of `ids` that belong to a listed clip.
std::set<std::string> prunedSelection(const std::set<std::string>& ids, const std::vector<Clip>& clips);

} // namespace vantorel
