/*
 * Installs a path rule before fetching the shared teams manager; a rule set earlier stays, and
 * without a container directory the path is relative.
 */
#include "engines/roster/AppTeams.h"

#include "services/AppContainer.h"
#include "teams/GlobalTeamsManager.h"

namespace vantorel {

GlobalTeamsManager& appTeams() {
    if (!GlobalTeamsManager::sharedPath)
        GlobalTeamsManager::sharedPath = [] {
            const auto container = AppContainer::directory();
            return container ? *container / "teams.db" : std::filesystem::path("teams.db");
        };
    return GlobalTeamsManager::shared();
}

} // namespace vantorel
