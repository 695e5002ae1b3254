/*
 * Creates teams and players under the ids the caller supplies and reduces each result to whether
 * it has a value, so the error itself does not reach the caller.
 */
#include "teams/TeamsAnalysisRoster.h"

namespace vantorel {

bool TeamsAnalysisRoster::createTeam(const Team& team) {
    return teams_.createTeam(team.name, team.shortName, team.organization, team.sportTypeId, team.primaryColor, team.id)
        .has_value();
}

bool TeamsAnalysisRoster::createPlayer(const std::string& id, const std::string& teamId, const std::string& name,
                                       int64_t jerseyNumber) {
    PlayerFields fields;
    fields.name = name;
    fields.jerseyNumber = jerseyNumber;
    return teams_.addPlayer(teamId, fields, id).has_value();
}

} // namespace vantorel
