#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "engines/blueprints/BlueprintStore.h"
#include "engines/blueprints/ProjectBlueprintChoices.h"
#include "project/ProjectBundle.h"
#include "ui/ToastManager.h"

namespace vantorel {

class BlueprintEditorViewModel;
class DatabaseManager;
class MomentBehaviorEngine;
class PlaylistManager;
class ProjectBlueprint;
class ProjectImportExport;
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

// The per-window managers a context drives when it adopts, leaves or releases an analysis. Each
// subsystem's manager joins here as it lands; a window without one keeps the empty default.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void flushPendingSaves() {}          // annotations
    virtual void resetPlaylists() {}
    virtual void tearDownScreens() {}            // screen states torn down and renewed, panels closed
    virtual void clearUndo() {}
    // The window's timeline filters and selection are emptied.
    virtual void clearTimeline() {}
    // The window's database and bundle changed (lobby: no bundle).
    virtual void useDatabase(DatabaseManager& /*database*/, const std::optional<ProjectBundle>& /*bundle*/) {}
    // Loads the adopted analysis: drawings, start-up repairs, games.
    virtual void loadProject(const std::string& /*projectId*/) {}
    // A live-capture take belongs to this window.
    virtual bool takeIsUnderWay() const { return false; }
    // ---- Playlists ----
    // The window's playlist manager; none until the window has a database.
    virtual PlaylistManager* playlistManager() { return nullptr; }
};

enum class RecordingGuard { recording, saving, free };
enum class RecorderState { error, idle, preparing, recording, paused, stopping };

// Binds one project window to at most one open analysis. A window starts in the lobby (id
// "lobby", the application database), adopts an analysis, and returns to the lobby or closes.
// Contexts holding an analysis are registered by project id; one of them, or none, is active.
// Main thread only.
class ProjectContext : public QObject {
    Q_OBJECT
public:
    static constexpr const char* lobbyId = "lobby";

    // `lobby` null: the shared lobby. `blueprintStore` absent: the standard store of the
    // application-wide library. `choices`: where each project's blueprint choice is kept.
    ProjectContext(std::string id, std::string dbPath, std::unique_ptr<WindowNavigation> navigation,
                   std::unique_ptr<WindowServices> services = nullptr, DatabaseManager* lobby = nullptr,
                   std::optional<BlueprintStore> blueprintStore = std::nullopt,
                   ProjectBlueprintChoices choices = ProjectBlueprintChoices());
    ~ProjectContext() override;

    const std::string& id() const { return id_; }
    const std::string& dbPath() const { return dbPath_; }
    DatabaseManager& database() const { return *database_; }
    DatabaseManager& lobby() const { return *lobby_; }
    const std::optional<ProjectBundle>& projectBundle() const { return projectBundle_; }
    const std::optional<std::filesystem::path>& securityScopedURL() const { return securityScopedURL_; }
    bool isAccessingSecurityScoped() const { return isAccessingSecurityScoped_; }
    WindowNavigation& navigationState() const { return *navigation_; }
    WindowServices& services() const { return *services_; }
    // The window's player engine, one per window.
    SyncedVideoPlayerManager& playerManager() const { return *playerManager_; }
    // The window's toasts, one at a time; it also shows every application-wide toast.
    ToastManager& toasts() const { return *toasts_; }
    // The window's button behaviour when tagging; its blueprint follows `projectBlueprint()`.
    MomentBehaviorEngine& behaviorEngine() const { return *behaviorEngine_; }
    // The window's blueprint in force and the library, attached to the adopted analysis.
    ProjectBlueprint& projectBlueprint() const { return *projectBlueprint_; }
    const BlueprintStore& blueprintStore() const { return blueprintStore_; }
    // The window's blueprint editor model, made on first use over the window's database; a new one
    // after the window adopts or leaves an analysis.
    BlueprintEditorViewModel& blueprintEditorModel();
    const std::optional<std::string>& pendingOpenChoice() const { return pendingOpenChoice_; }
    void setPendingOpenChoice(std::optional<std::string> projectId);
    ProjectImportExport& importExport();

    QString windowTitle = QStringLiteral("Vantorel");
    QPointer<QWidget> window;
    QSet<QWidget*> panelWindows;

    void adopt(const std::string& projectId, const std::string& dbPath, std::optional<ProjectBundle> bundle);
    void leaveProject();

    RecordingGuard recordingCloseState() const;
    // True when the window may close; otherwise tells the user why on the window and keeps it open.
    bool confirmCloseDuringRecording(QWidget* closingWindow);

    // ---- Process-wide ----
    static const std::map<std::string, ProjectContext*>& registry();
    static const std::optional<std::string>& activeId();
    static ProjectContext* context(const WindowNavigation& navigation);
    static ProjectContext* active();
    static DatabaseManager& activeDatabase();
    static std::optional<ProjectBundle> activeProjectBundle();
    static bool isOpenInAnyWindow(const std::string& projectId);
    static bool anyWindowHasProject();

    static void activate(const std::string& projectId);
    static bool focusWindow(const std::string& projectId);
    // Whether this window may act for the application; only the focused window's context may.
    static bool isActive(const WindowNavigation& navigation);
    static void registerPanelWindow(QWidget* panel, const WindowNavigation& navigation);
    static void deregister(const std::string& projectId, QWidget* closingWindow);
    static RecordingGuard recordingQuitState();

    static DatabaseManager& sharedLobby();

    // The application's key window (replaceable in tests).
    static std::function<QWidget*()> keyWindow;
    // The live recorder's state; none when there is no recorder.
    static std::function<std::optional<RecorderState>()> recorderState;
    // Posts "ContextActivated".
    static std::function<void()> postContextActivated;

signals:
    void changed();
    // The window's analysis database is about to close (another analysis replaces it, or the
    // window leaves it): whatever holds it must let go now.
    void databaseReleasing();

private:
    void releaseProject();
    void closePanels();
    // Pending automatic durations end nowhere, and the engine forgets the old blueprint.
    void stopTagging();
    void setDatabase(std::unique_ptr<DatabaseManager> own);
    static bool shows(const ProjectContext& context, const std::string& projectId);

    std::string id_;
    std::string dbPath_;
    std::unique_ptr<WindowNavigation> navigation_;
    std::unique_ptr<WindowServices> services_;
    std::unique_ptr<SyncedVideoPlayerManager> playerManager_;
    std::unique_ptr<ToastManager> toasts_ = std::make_unique<ToastManager>(/*listensForGlobal=*/true);
    DatabaseManager* lobby_;
    std::unique_ptr<DatabaseManager> ownDatabase_;
    DatabaseManager* database_;
    std::optional<ProjectBundle> projectBundle_;
    std::optional<std::filesystem::path> securityScopedURL_;
    bool isAccessingSecurityScoped_ = false;
    std::optional<std::string> pendingOpenChoice_;
    std::unique_ptr<ProjectImportExport> importExport_;
    std::unique_ptr<MomentBehaviorEngine> behaviorEngine_;
    BlueprintStore blueprintStore_;
    std::unique_ptr<ProjectBlueprint> projectBlueprint_;
    // Among the screen states: dropped whenever the window's analysis changes. Declared after the
    // databases, so it goes before the database it reads.
    std::unique_ptr<BlueprintEditorViewModel> blueprintEditor_;
};

} // namespace vantorel
