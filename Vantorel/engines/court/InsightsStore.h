#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/assistant/AIActionExecutor.h"

namespace vantorel {

class AIChatManager;
class AnalysisReportModel;
class DatabaseManager;
class PossessionAnalysisModel;
struct OpenedProject;

// The way the assistant's screens hand the analysis to its long-running jobs (the report, the
// possession analysis, the chat and its confirmed actions), so that they never reach the database;
// it keeps nothing but the database it was given, which may be none.
class InsightsStore {
public:
    explicit InsightsStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    // How many of the game's moments have ended, as the game's facts count them.
    int64_t completedMomentCount(const std::string& gameId) const;
    void loadStoredReport(AnalysisReportModel& report, const std::string& projectId,
                          const std::vector<std::string>& gameIds) const;
    void generateReport(AnalysisReportModel& report, const std::string& projectId, const std::string& projectName,
                        const std::vector<std::string>& gameIds, std::function<void(bool)> done) const;
    void analyzePossessions(PossessionAnalysisModel& possession, const std::filesystem::path& videoFile,
                            const std::string& gameId) const;
    void startChat(AIChatManager& chat, const OpenedProject& project) const;
    std::shared_ptr<AIActionExecutor> actionExecutor(AssistantNavigation& navigation, PlaylistManager& playlists,
                                                     AIActionExecutor::ClipPlayerOpener openClipPlayer) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
