#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/Moment.h"

namespace vantorel {

// Each moment's number within its game and category, counting from 1 by start time; moments that
// start together keep the order the source lists them in.
std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds,
                                             const std::function<std::vector<Moment>(const std::string&)>& momentsOf);
// The same list of moments for every game (callers give one game and its moments).
std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, const std::vector<Moment>& moments);
// Moments taken from a map by game; a game missing there has none.
std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds,
                                             const std::map<std::string, std::vector<Moment>>& momentsByGame);

} // namespace vantorel
