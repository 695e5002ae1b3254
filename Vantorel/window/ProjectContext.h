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
#include "engines/court/InsightsStore.h"
#include "engines/live/RecordingStore.h"
#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/ImportStore.h"
#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "engines/videoimport/GameStore.h"
#include "project/ProjectBundle.h"
#include "project/ProjectSource.h"
#include "state/WindowNavigation.h"
#include "state/WindowServices.h"
#include "ui/ToastManager.h"

namespace vantorel {

class FloatingPanelBridge;

class BlueprintEditorViewModel;
class DatabaseManager;
class MomentBehaviorEngine;
class PlaylistManager;
class ProjectBlueprint;
class ProjectImportExport;
class SyncedVideoPlayerManager;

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
    bool isAccessingSecurityScoped() const { return isAccessingSecurityScoped_; } // for tests
    WindowNavigation& navigationState() const { return *navigation_; }
    WindowServices& services() const { return *services_; }
    // The window's player engine, one per window.
    SyncedVideoPlayerManager& playerManager() const { return *playerManager_; }
    // The window's toasts, one at a time; it also shows every application-wide toast.
    ToastManager& toasts() const { return *toasts_; }
    // Through which the window's popped-out panels act on the screens that own them.
    FloatingPanelBridge& panelBridge() const { return *panelBridge_; }
    // The window's button behaviour when tagging; its blueprint follows `projectBlueprint()`.
    MomentBehaviorEngine& behaviorEngine() const { return *behaviorEngine_; }
    // The window's blueprint in force and the library, attached to the adopted analysis.
    ProjectBlueprint& projectBlueprint() const { return *projectBlueprint_; }
    // The window's stores over its current database; each follows the window when it adopts or
    // leaves an analysis, so a reference to one stays valid for the window's life.
    const MomentStore& momentStore() const { return momentStore_; }
    const NoteStore& noteStore() const { return noteStore_; }
    const PlaylistStore& playlistStore() const { return playlistStore_; }
    const GameStore& gameStore() const { return gameStore_; }
    const BlueprintStore& blueprintStore() const { return blueprintStore_; }
    const InsightsStore& insightsStore() const { return insightsStore_; }
    const RecordingStore& recordingStore() const { return recordingStore_; }
    const ImportStore& importStore() const { return importStore_; }
    // The window's analysis for work that reads it (exports), without a blueprint.
    ProjectSource projectSource() const { return {database_, projectBundle_, std::nullopt}; }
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
    // The moments of the active window's database, else of the application database.
    static MomentStore activeMomentStore();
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
    // The window's screen states are about to be torn down and renewed (another analysis replaces
    // the shown one, or the window leaves it): views that read them must go first.
    void screenStatesEnding();

private:
    void releaseProject();
    void closePanels();
    // Pending automatic durations end nowhere, and the engine forgets the old blueprint.
    void stopTagging();
    void setDatabase(std::unique_ptr<DatabaseManager> own);
    // Points the stores at `database_`.
    void bindStores();
    static bool shows(const ProjectContext& context, const std::string& projectId);

    std::string id_;
    std::string dbPath_;
    std::unique_ptr<WindowNavigation> navigation_;
    std::unique_ptr<WindowServices> services_;
    std::unique_ptr<SyncedVideoPlayerManager> playerManager_;
    std::unique_ptr<ToastManager> toasts_ = std::make_unique<ToastManager>(/*listensForGlobal=*/true);
    std::unique_ptr<FloatingPanelBridge> panelBridge_;
    DatabaseManager* lobby_;
    std::unique_ptr<DatabaseManager> ownDatabase_;
    DatabaseManager* database_;
    MomentStore momentStore_{nullptr};
    NoteStore noteStore_{nullptr};
    PlaylistStore playlistStore_{nullptr};
    GameStore gameStore_{nullptr};
    InsightsStore insightsStore_{nullptr};
    RecordingStore recordingStore_{nullptr};
    ImportStore importStore_{nullptr};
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
