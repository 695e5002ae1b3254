#pragma once

#include <optional>
#include <string>

namespace vantorel {

class DatabaseManager;
class SyncedVideoPlayerManager;

// What the context needs of the window's navigation state: which analysis it shows, and the few
// moves routing and clearing make. The window's NavigationState provides it.
class WindowNavigation {
public:
    virtual ~WindowNavigation() = default;
    virtual std::optional<std::string> currentProjectId() const = 0;
    virtual std::optional<std::string> currentProjectName() const = 0;
    // On the home screen or in the create-analysis wizard.
    virtual bool isOnHomeScreen() const = 0;
    // Shows the analysis; the window then adopts it.
    virtual void openProject(const std::string& projectId) = 0;
    virtual void returnToLastProjectScreen() = 0;
    // Empties the current project, the current game and the project's games.
    virtual void clearProject() = 0;
    virtual std::optional<std::string> currentGameId() const = 0;
    // The project has more than one game (the import asks which).
    virtual bool hasSeveralGames() const { return false; }
    // Where games are read: the context's database, given when built and whenever it changes.
    virtual void useDatabase(DatabaseManager& /*database*/) {}
    // The window's player, stopped on every change of screen.
    virtual void usePlayerManager(SyncedVideoPlayerManager* /*manager*/) {}
    // Reads the open analysis's games and settles the current one.
    virtual void loadGamesForCurrentProject() {}
};

} // namespace vantorel
