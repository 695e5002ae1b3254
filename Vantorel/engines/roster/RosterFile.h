#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "records/Roster.h"
#include "teams/RosterCSV.h"

namespace vantorel {

class GlobalTeamsManager;

// A parsed roster file waiting for the import sheet: a snapshot of the team it is meant for and
// of the team names taken when it was read.
struct RosterImportRequest {
    std::string id;       // new for every file read
    std::string fileName; // the file's name without its last extension
    RosterCSV::Table table;
    std::optional<Team> team;
    std::set<std::string> existingTeamNames;
};

// Why a file gave no request: it could not be read as text, or the reader refused it.
struct RosterFileFailure {
    std::optional<RosterCSV::Failure> csv; // none: unreadable
    // The text the screens show; the same for an unreadable and an empty file.
    const char* messageKey() const;
};

using RosterFileResult = std::variant<RosterImportRequest, RosterFileFailure>;

struct RosterFile {
    // Asks for a file with the shell's open panel titled "Import Roster"; the answer arrives on the
    // main thread, none when the user cancelled.
    static void chooseAndRead(GlobalTeamsManager& teams, const std::optional<Team>& team,
                              std::function<void(std::optional<RosterFileResult>)> done);
    // Reads, decodes and parses one file.
    static RosterFileResult read(const std::filesystem::path& file, GlobalTeamsManager& teams,
                                 const std::optional<Team>& team);
};

} // namespace vantorel
