/*
 * Adapts GlobalTeamsManager to the AnalysisRoster interface, keeping no data of its own. Reads are
 * forwarded on each call, creations report success as a bool, and removals report nothing.
 */
#pragma once

#include "import/AnalysisRoster.h"
#include "teams/GlobalTeamsManager.h"

namespace vantorel {

// The teams database as an analysis import links and adds players.
class TeamsAnalysisRoster : public AnalysisRoster {
public:
    explicit TeamsAnalysisRoster(GlobalTeamsManager& teams) : teams_(teams) {}
    std::vector<Team> teams() override { return teams_.getTeams(); }
    std::vector<SportType> sportTypes() override { return teams_.getSportTypes(); }
    std::vector<PlayerInfo> players(const std::string& teamId) override { return teams_.getPlayers(teamId); }
    bool createTeam(const Team& team) override;
    bool createPlayer(const std::string& id, const std::string& teamId, const std::string& name,
                      int64_t jerseyNumber) override;
    // The interface returns void, so the result is dropped explicitly.
    void removeTeam(const std::string& teamId) override { (void)teams_.deleteTeam(teamId); }
    void removePlayer(const std::string& playerId) override { (void)teams_.deletePlayer(playerId); }

private:
    // Not owned: the manager must outlive this object.
    GlobalTeamsManager& teams_;
};

} // namespace vantorel
