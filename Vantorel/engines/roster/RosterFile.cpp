#include "engines/roster/RosterFile.h"

#include "services/AppLanguage.h"
#include "support/JsonReading.h"
#include "support/Uuid.h"
#include "teams/GlobalTeamsManager.h"
#include "support/TextDecoding.h"
#include "ui/Alerts.h"

namespace vantorel {

const char* RosterFileFailure::messageKey() const {
    if (csv && csv->kind == RosterCSV::Failure::Kind::tooLarge) return RosterCSV::kRosterTooLarge;
    if (csv && csv->kind == RosterCSV::Failure::Kind::noNameColumn)
        return "No column of names was found. The first row needs a heading such as Name, or First Name and Last Name.";
    return "This file has no roster in it to read.";
}

RosterFileResult RosterFile::read(const std::filesystem::path& file, GlobalTeamsManager& teams,
                                  const std::optional<Team>& team) {
    // A regular file only (a pipe named like a roster would block), and of a roster's size.
    const auto bytes = readFileBytes(file, RosterCSV::kLargestRosterFileBytes);
    if (!bytes) {
        if (bytes.error() == std::errc::file_too_large)
            return RosterFileFailure{RosterCSV::Failure{RosterCSV::Failure::Kind::tooLarge, {}}};
        return RosterFileFailure{};
    }
    const auto text = textFromFileBytes(*bytes);
    if (!text) return RosterFileFailure{};
    auto table = RosterCSV::parse(*text);
    if (!table) return RosterFileFailure{table.error()};
    RosterImportRequest request;
    request.id = newUuidString();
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
    FilePanels::present(panel, [&teams, team, done = std::move(done)](std::optional<std::filesystem::path> file) {
        if (!file) return done(std::nullopt);
        done(read(*file, teams, team));
    });
}

} // namespace vantorel
