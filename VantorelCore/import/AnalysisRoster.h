#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/PlayerInfo.h"
#include "records/Roster.h"

namespace vantorel {

// The application-wide roster as an analysis import sees it. The teams subsystem provides the
// real one; without it an import links no players and adds none.
class AnalysisRoster {
public:
    virtual ~AnalysisRoster() = default;
    virtual std::vector<Team> teams() = 0; // ordered by name
    virtual std::vector<SportType> sportTypes() = 0;
    virtual std::vector<PlayerInfo> players(const std::string& teamId) = 0;
    // The import supplies the ids; false when the row was not added.
    virtual bool createTeam(const Team& team) = 0;
    virtual bool createPlayer(const std::string& id, const std::string& teamId, const std::string& name,
                              int64_t jerseyNumber) = 0;
    // Take back what this import added when its write fails.
    virtual void removeTeam(const std::string& teamId) = 0;
    virtual void removePlayer(const std::string& playerId) = 0;
    // Forget a cached team list, so the next read sees the new team.
    virtual void teamsChanged() {}
};

} // namespace vantorel
