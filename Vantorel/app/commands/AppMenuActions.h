#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class PlaylistManager;
class ProjectContext;

// Export formats the menu passes on.
enum class GameDataFormat { csv, json };

// The actions whose code lives with the application and its neighbours; the menu only calls
// them. An action left empty makes its item do nothing.
struct AppMenuActions {
    std::function<void(ProjectContext*)> openAnalysisPicker;
    std::function<void(ProjectContext*)> showProjectInFinder;
    std::function<void(ProjectContext*)> importFromSportscode;
    std::function<void(const std::vector<std::string>& contentTypes, const std::string& formatName, ProjectContext*)>
        importGenericAnalysis;
    std::function<void(ProjectContext*)> importSynergyFolder;
    std::function<void()> importReferencePlaylist;
    std::function<void(ProjectContext*)> importPlaylistFile; // into the window's analysis
    std::function<void(ProjectContext*)> exportToSportscode;
    std::function<void(GameDataFormat, ProjectContext*)> exportGameData;
    std::function<void(PlaylistManager*)> exportCurrentPlaylist; // the key window's manager

    // Application-level commands of other subsystems.
    std::function<void()> createNewAnalysis;   // with no project window: the welcome window's flow
    std::function<void(const std::string& projectId)> openRecent;
    std::function<std::vector<std::pair<std::string, std::string>>()> recentProjects; // (id, title)
    std::function<void()> newLiveCapture;
    std::function<void()> createNewPlaybook;
    std::function<void()> openPlaybook;
    std::function<void()> importStandalonePlaylist;
    std::function<void()> whatsNew;
    std::function<void(const std::optional<std::string>& name, const std::optional<std::string>& path)> saveDiagnosticReport;
};

} // namespace vantorel
