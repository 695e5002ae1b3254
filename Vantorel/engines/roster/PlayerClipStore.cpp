/*
 * Both reads test the pointer themselves, so callers need no check first and the empty list and
 * the zero count agree.
 */
#include "engines/roster/PlayerClipStore.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::vector<Clip> PlayerClipStore::getClipsForPlayer(const std::string& playerId) const {
    return database_ ? database_->getClipsForPlayer(playerId) : std::vector<Clip>{};
}

int64_t PlayerClipStore::countClipsForPlayer(const std::string& playerId) const {
    return database_ ? database_->countClipsForPlayer(playerId) : 0;
}

} // namespace vantorel
