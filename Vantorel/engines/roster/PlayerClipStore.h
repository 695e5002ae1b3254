#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/Clip.h"

namespace vantorel {

class DatabaseManager;

// The clips of the window's analysis that its moments link to a roster player, so that the
// roster screen never reaches the database itself. It keeps nothing but the database it was
// given, which may be none: then a player has no clips.
class PlayerClipStore {
public:
    explicit PlayerClipStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    // The ended moments linked to the player, as clips.
    std::vector<Clip> getClipsForPlayer(const std::string& playerId) const;
    int64_t countClipsForPlayer(const std::string& playerId) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
