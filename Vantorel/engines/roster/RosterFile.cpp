/*
 * Takes a roster file from the user's choice to a request for the import sheet, or to a failure
 * that can supply its own text. Choosing hands the path to the reading step, which goes through
 * bytes, decoded text and table in turn and stops at the first that fails. Only a parser refusal
 * carries a CSV reason.
 */
#include "engines/roster/RosterFile.h"

#include <fstream>
#include <sstream>

#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "teams/GlobalTeamsManager.h"
#include "support/TextDecoding.h"
#include "ui/Alerts.h"

namespace vantorel {

const char* RosterFileFailure::messageKey() const {
    if (csv && csv->kind == RosterCSV::Failure::Kind::noNameColumn)
        return "No column of names was found. The first row needs a heading such as Name, or First Name and Last Name.";
    return "This file has no roster in it to read.";
}

RosterFileResult RosterFile::read(const std::filesystem::path& file, GlobalTeamsManager& teams,
                                  const std::optional<Team>& team) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return RosterFileFailure{};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return RosterFileFailure{};
    const auto text = textFromFileBytes(bytes.str());
    if (!text) return RosterFileFailure{};
    auto table = RosterCSV::parse(*text);
    if (!table) return RosterFileFailure{table.error()};
    RosterImportRequest request;
    request.id = newUuidString();
    // "Lions.v2.csv" becomes "Lions.v2".
    request.fileName = file.stem().string();
    request.table = std::move(*table);
    request.team = team;
    for (const auto& existing : teams.getTeams()) request.existingTeamNames.insert(existing.name);
    return request;
}

void RosterFile::chooseAndRead(GlobalTeamsManager& teams, const std::optional<Team>& team,
                               std::function<void(std::optional<RosterFileResult>)> done) {
    FilePanel panel;
    panel.message = localized("Import Roster");
    panel.nameFilters = {localized("Roster files (*.csv *.tsv *.txt)"), localized("All files (*)")};
    // The team is copied into the callback but the manager is held by reference, so it must
    // outlive the open panel.
    FilePanels::present(panel, [&teams, team, done = std::move(done)](std::optional<std::filesystem::path> file) {
        if (!file) return done(std::nullopt);
        done(read(*file, teams, team));
    });
}

} // namespace vantorel
