#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "app/commands/AppMenuActions.h"
#include "window/ProjectImportExport.h"

class QWidget;

namespace vantorel {

class PlaylistManager;
class ProjectContext;
struct ExportSaveRequest;

// The implementations of the menu actions whose code lives with the application; the menu model
// calls them through its own table of actions.
struct ShellMenuActions {
    // The table the application hands the menu model (file-level actions only).
    static AppMenuActions table();

    // Asks for an analysis bundle and opens it in the window of `context`, else routes it as a
    // document opened from outside.
    static void openAnalysisPicker(QWidget* window);
    // Shows the analysis bundle of the window's context in the file manager.
    static void showProjectInFolder(ProjectContext* context);
    // Runs an import in the context's window; without one, says that an analysis must be open.
    static void runImport(const ProjectImportExport::ImportRequest& request, ProjectContext* context);
    // The SportsCode export of the context; without one only a log line.
    static void exportToSportscode(ProjectContext* context);
    // Exports the current game's moments; refuses without an open analysis and game.
    static void exportGameData(GameDataFormat format, ProjectContext* context);
    // Writes the manager's open playlist as a reference playlist file where the user chooses, then
    // says how it went; says so when no playlist is open.
    static void exportCurrentPlaylist(PlaylistManager* manager);
    // The export jobs' save panels, shown through the shell's file panels.
    static void presentExportSavePanel(const ExportSaveRequest& request,
                                       std::function<void(std::optional<std::filesystem::path>)> done);
    // Opens a playlist file into the open playbook; says so when no playbook is open.
    static void importReferencePlaylist();
    static void importStandalonePlaylist();
    // Asks for a playlist file and imports it as a new playlist of the window's analysis.
    static void importPlaylistFile(ProjectContext* context);
    // Asks for a playbook bundle and shows it in a playbook window.
    static void openPlaybook();
};

} // namespace vantorel
