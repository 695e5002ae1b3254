#pragma once

#include <string>
#include <vector>

#include "records/MomentSpan.h"

namespace vantorel {

class DatabaseManager;

// Only the times of a game's moments, in start order, for checks that need nothing else of them
// (the footage check of a game with many moments); an open moment ends where it starts. Empty
// after an error line when the database cannot be read.
std::vector<MomentSpan> readMomentSpans(DatabaseManager& database, const std::string& gameId);

} // namespace vantorel
