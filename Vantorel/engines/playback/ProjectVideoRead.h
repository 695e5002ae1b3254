#pragma once

#include <string>
#include <vector>

#include "engines/playback/FootageVideo.h"

namespace vantorel {

// A game's video rows as projectVideoSource reads them, through a database instance of its own
// bound to the file, so that a worker can read them; empty when the read fails (logged).
std::vector<FootageVideo> readProjectVideos(const std::string& databasePath, const std::string& gameId);

} // namespace vantorel
