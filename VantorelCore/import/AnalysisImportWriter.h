#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/AnalysisImportResult.h"
#include "records/MomentButton.h"
#include "records/Roster.h"

namespace vantorel {

class AnalysisRoster;
class DatabaseManager;

// The last step of an analysis-file import: the moments, layers, player tags, notes and copied
// videos of one game in one transaction on the database queue; the drafted blueprint after it
// commits; roster additions taken back when it does not.
namespace AnalysisImportWriter {

struct RosterLinks {
    std::map<std::string, std::string> teams;   // name as written → roster team id
    std::map<std::string, std::string> players; // name → roster player id
    std::vector<std::string> addedTeams;        // ids this call created
    std::vector<std::string> addedPlayers;
};

std::expected<AnalysisImportSummary, AnalysisImportError>
apply(DatabaseManager& db, const AnalysisImportResult& result, const std::string& gameId, bool createBlueprint,
      const std::string& blueprintName, AnalysisRosterPolicy roster, const std::vector<PendingVideo>& pendingVideos,
      std::optional<int64_t> shiftedByMs, AnalysisRoster* rosterStore);

// Writes the draft; its id only when the draft was written.
std::optional<std::string> draftBlueprint(DatabaseManager& db, const std::string& name,
                                          const AnalysisImportResult& result,
                                          const std::map<std::string, std::string>& colors);
MomentButton importedMomentButton(const std::string& category, const std::map<std::string, std::string>& colors);
RosterLinks rosterLinks(const AnalysisImportResult& result, bool create, AnalysisRoster& roster);
std::string importSportTypeId(const std::vector<SportType>& sportTypes);

} // namespace AnalysisImportWriter
} // namespace vantorel
