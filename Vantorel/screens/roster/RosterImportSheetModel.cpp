/*
 * Compares an imported roster table with a team's players and keeps the resulting steps, which the
 * sheet lists, counts and finally hands to the importer. rebuildPlan() fills the players,
 * positions and steps that the other methods read, so it has to run before the counts or the
 * import mean anything. importRoster() applies the steps as they stand, to the request's team or
 * to one it creates first.
 */
#include "screens/roster/RosterImportSheetModel.h"

#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/roster/RosterChecks.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterName.h"

namespace vantorel {

// teamName is declared before request_, so it reads the request before the move; asNewTeam_ is
// declared after request_ and therefore reads the member, not the moved-from parameter.
RosterImportSheetModel::RosterImportSheetModel(GlobalTeamsManager& teams, RosterImportRequest request)
    : teamName(ProjectBlueprint::uniqueName(request.fileName, request.existingTeamNames)),
      teams_(teams),
      request_(std::move(request)),
      asNewTeam_(!request_.team) {}

void RosterImportSheetModel::setAsNewTeam(bool asNewTeam) {
    if (asNewTeam == asNewTeam_) return;
    asNewTeam_ = asNewTeam;
    rebuildPlan();
}

// A new team is planned against no players at all. Positions are loaded once and kept, for the
// request's sport or for basketball when the request has no team.
void RosterImportSheetModel::rebuildPlan() {
    existing_ = asNewTeam_ || !request_.team ? std::vector<PlayerInfo>{} : teams_.getPlayers(request_.team->id);
    if (positions_.empty()) {
        const auto sport = request_.team ? std::optional(request_.team->sportTypeId) : basketballSportTypeId(teams_);
        if (sport) positions_ = RosterImportPlan::positionOptions(teams_, *sport);
    }
    steps_ = RosterImportPlan::steps(request_.table.rows, RosterImportPlan::existing(existing_), positions_);
}

int RosterImportSheetModel::changeCount() const {
    int count = 0;
    for (const auto& step : steps_) count += step.changes();
    return count;
}

bool RosterImportSheetModel::importEnabled() const {
    if (changeCount() == 0) return false;
    if (asNewTeam_) {
        const auto first = teamName.find_first_not_of(" \t");
        return first != std::string::npos;
    }
    return true;
}

std::optional<std::string> RosterImportSheetModel::positionCode(const RosterImportPlan::Step& step) const {
    if (!step.positionId) return std::nullopt;
    for (const auto& option : positions_)
        if (option.id == *step.positionId) return option.code;
    return std::nullopt;
}

std::optional<std::pair<std::string, RosterImporter::Outcome>> RosterImportSheetModel::importRoster() {
    std::string target;
    if (!request_.team || asNewTeam_) {
        const auto name = nonEmptyTrimmed(teamName);
        if (!name) {
            failure_ = QString::fromStdString(teamCreationMessage(TeamCreationFailure::noName));
            return std::nullopt;
        }
        const auto sport = basketballSportTypeId(teams_);
        if (!sport) {
            failure_ = QString::fromStdString(teamCreationMessage(TeamCreationFailure::noBasketball));
            return std::nullopt;
        }
        const auto created = teams_.createTeam(*name, std::nullopt, std::nullopt, *sport, "#2979ff");
        if (!created) {
            failure_ = QString::fromStdString(teamCreationMessage(TeamCreationFailure::database, created.error()));
            return std::nullopt;
        }
        target = *created;
    } else {
        target = request_.team->id;
    }
    // The writer and the importer get the same existing_ players that the steps were planned
    // against.
    GlobalRosterWriter writer(teams_, existing_);
    auto outcome = RosterImporter::run(steps_, target, RosterImportPlan::existing(existing_), writer);
    return std::pair{target, std::move(outcome)};
}

} // namespace vantorel
