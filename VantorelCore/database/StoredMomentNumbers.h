#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "playlist/MomentNumbers.h"

namespace vantorel {

class DatabaseManager;

// Moment numbers of the games as stored, each game's moments read once.
std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, DatabaseManager& database);
// The same, reading only the games `cache` lacks and keeping what was read there for later calls.
std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, DatabaseManager& database,
                                             std::map<std::string, std::vector<Moment>>& cache);

} // namespace vantorel
