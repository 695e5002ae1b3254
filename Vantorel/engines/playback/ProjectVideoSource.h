#pragma once

#include "engines/playback/FootageVideo.h"

namespace vantorel {

class DatabaseManager;

// A game's video rows read from the window's project database; empty when the read fails (the
// failure is logged). The database must outlive the source.
GameVideoSource projectVideoSource(DatabaseManager& database);

} // namespace vantorel
