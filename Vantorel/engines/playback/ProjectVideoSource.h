#pragma once

#include "engines/playback/FootageVideo.h"

namespace vantorel {

class DatabaseManager;
class GameStore;

// A game's video rows read from the window's project database; empty when the read fails (the
// failure is logged). The database must outlive the source.
GameVideoSource projectVideoSource(DatabaseManager& database);
// The same through a store, which must outlive the source; a window's store follows its database.
GameVideoSource projectVideoSource(const GameStore& games);

} // namespace vantorel
