/*
 * Passes the store's database on to the jobs behind the assistant's screens: the count of ended
 * moments, the report, the possession analysis, the chat and its action executor. Each method
 * forwards its arguments and lends the database by reference, and the store keeps no result of its
 * own. The pointer is dereferenced without a check, so the store's bool conversion must be true
 * before any method here is called.
 */
#include "engines/court/InsightsStore.h"

#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "engines/assistant/GameFactsBuilder.h"
#include "engines/court/PossessionAnalysisModel.h"

namespace vantorel {

int64_t InsightsStore::completedMomentCount(const std::string& gameId) const {
    return static_cast<int64_t>(GameFactsBuilder::completedMoments(gameId, *database_).size());
}

void InsightsStore::loadStoredReport(AnalysisReportModel& report, const std::string& projectId,
                                     const std::vector<std::string>& gameIds) const {
    report.loadStored(projectId, gameIds, *database_);
}

void InsightsStore::generateReport(AnalysisReportModel& report, const std::string& projectId,
                                   const std::string& projectName, const std::vector<std::string>& gameIds,
                                   std::function<void(bool)> done) const {
    report.generate(projectId, projectName, gameIds, *database_, std::move(done));
}

void InsightsStore::analyzePossessions(PossessionAnalysisModel& possession, const std::filesystem::path& videoFile,
                                       const std::string& gameId) const {
    // The model holds on to this database's address while its run goes on, so forgetDatabase()
    // must be called on the model before the database closes.
    possession.analyze(videoFile, gameId, *database_);
}

void InsightsStore::startChat(AIChatManager& chat, const OpenedProject& project) const {
    chat.start(project, *database_);
}

std::shared_ptr<AIActionExecutor> InsightsStore::actionExecutor(AssistantNavigation& navigation,
                                                                PlaylistManager& playlists,
                                                                AIActionExecutor::ClipPlayerOpener openClipPlayer) const {
    return std::make_shared<AIActionExecutor>(*database_, navigation, playlists, std::move(openClipPlayer));
}

} // namespace vantorel
