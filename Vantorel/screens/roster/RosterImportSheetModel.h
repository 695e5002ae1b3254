#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "engines/roster/RosterFile.h"
#include "teams/RosterImportPlan.h"

namespace vantorel {

class GlobalTeamsManager;

// What the roster import sheet shows and does: the plan of a file against the chosen team (the
// request's, or a new one named in the sheet) and the import itself.
class RosterImportSheetModel {
public:
    RosterImportSheetModel(GlobalTeamsManager& teams, RosterImportRequest request);

    const RosterImportRequest& request() const { return request_; }
    std::string teamName;
    bool asNewTeam() const { return asNewTeam_; }
    void setAsNewTeam(bool asNewTeam); // rebuilds the plan when it changes
    const std::vector<RosterImportPlan::Step>& steps() const { return steps_; }
    const std::optional<QString>& failure() const { return failure_; }

    void rebuildPlan();
    int changeCount() const;
    bool importEnabled() const;
    std::optional<std::string> positionCode(const RosterImportPlan::Step& step) const;

    // The target team and the outcome, or none after a failed team creation (`failure` says why).
    std::optional<std::pair<std::string, RosterImporter::Outcome>> importRoster();

private:
    GlobalTeamsManager& teams_;
    RosterImportRequest request_;
    bool asNewTeam_;
    std::vector<PlayerInfo> existing_;
    std::vector<RosterImportPlan::PositionOption> positions_;
    std::vector<RosterImportPlan::Step> steps_;
    std::optional<QString> failure_;
};

} // namespace vantorel
