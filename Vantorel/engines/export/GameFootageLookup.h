#pragma once

#include <optional>
#include <string>

#include "engines/playback/GameFootage.h"
#include "project/ProjectBundle.h"

namespace vantorel {

class DatabaseManager;

// The files of a game's footage, looked for in the bundle's videos folder and the support folder;
// none when no file is found. Blocks on the database.
std::optional<GameFootage> footageForGame(const std::string& gameId, DatabaseManager* database,
                                          const std::optional<ProjectBundle>& bundle);

} // namespace vantorel
