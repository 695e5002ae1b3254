/*
 * Ties a window to the analysis it shows and keeps the process-wide registry of such windows, with
 * the id of the active one. A context starts on the lobby database or a given path; adopt moves it
 * to a project and registers it, while leaveProject and deregister take it out and pass on the
 * active role if it held it. A switch winds down what uses the old database before setDatabase
 * replaces it and rebinds the stores. The static functions answer through the registry, and
 * activate points the shared database and project managers at the chosen analysis.
 */
#include "window/ProjectContext.h"

#include "state/FloatingPanelBridge.h"

#include "ui/GlobalToast.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include "services/NotificationCenter.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintEditorStorage.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "project/ProjectBookmark.h"
#include "window/MomentNoteRepair.h"
#include "window/ProjectImportExport.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "project/OpenWindows.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

// Maps a project id to its window's context without owning it. Only adopt adds entries, so a
// window in the lobby is not listed.
std::map<std::string, ProjectContext*>& contexts() {
    static std::map<std::string, ProjectContext*> registered;
    return registered;
}

// May name an id that has no registry entry for a while, as during adopt; active() then returns
// null.
std::optional<std::string>& activeIdStorage() {
    static std::optional<std::string> id;
    return id;
}

void logInfo(std::string message, std::source_location where = std::source_location::current()) {
    ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project, std::move(message), std::nullopt, where);
}

} // namespace

std::function<QWidget*()> ProjectContext::keyWindow = [] { return QApplication::activeWindow(); };
// The default answer means that no recorder is known: recordingQuitState takes it as free,
// recordingCloseState as saving if a take is under way.
std::function<std::optional<RecorderState>()> ProjectContext::recorderState = [] {
    return std::optional<RecorderState>();
};
std::function<void()> ProjectContext::postContextActivated = [] {
    NotificationCenter::shared().post(QStringLiteral("ContextActivated"));
};

// The shared manager is given each activated project's path, so the lobby gets a manager of its
// own on the application database. It is made once and never deleted, which lets contexts keep a
// plain pointer to it. Without a container directory the shared manager has to serve.
DatabaseManager& ProjectContext::sharedLobby() {
    static DatabaseManager* lobby = [] {
        DatabaseManager& shared = DatabaseManager::shared(); // opens the application database
        const auto container = DatabaseManager::containerDirectory();
        if (!container) return &shared;
        return new DatabaseManager((*container / DatabaseManager::kApplicationDatabaseName).string());
    }();
    return *lobby;
}

ProjectContext::ProjectContext(std::string id, std::string dbPath, std::unique_ptr<WindowNavigation> navigation,
                               std::unique_ptr<WindowServices> services, DatabaseManager* lobby,
                               std::optional<BlueprintStore> blueprintStore, ProjectBlueprintChoices choices)
    : id_(std::move(id)), dbPath_(std::move(dbPath)), navigation_(std::move(navigation)),
      services_(services ? std::move(services) : std::make_unique<WindowServices>()),
      playerManager_(std::make_unique<SyncedVideoPlayerManager>()),
      panelBridge_(std::make_unique<FloatingPanelBridge>()), lobby_(lobby != nullptr ? lobby : &sharedLobby()),
      database_(lobby_) {
    // What lower floors ask of the open windows is answered by the registry from now on.
    static const bool answering = [] {
        // Set by the first context made and by no later one. The functions call static members and
        // capture no context, so they outlive the window that set them.
        OpenWindows::activeDatabase = []() -> DatabaseManager& { return activeDatabase(); };
        OpenWindows::isOpen = [](const std::string& projectId) { return isOpenInAnyWindow(projectId); };
        OpenWindows::focus = [](const std::string& projectId) { return focusWindow(projectId); };
        return true;
    }();
    (void)answering;
    // Binds the stores to the lobby first; with an empty path no setDatabase call follows to do
    // it.
    bindStores();
    if (!dbPath_.empty()) setDatabase(std::make_unique<DatabaseManager>(dbPath_));
    navigation_->useDatabase(*database_);
    navigation_->usePlayerManager(playerManager_.get());
    // Until windows keep toast lists of their own, the player's notices go to the frontmost window.
    playerManager_->toasts = [](const ToastText& text, DiagnosticSeverity severity, const std::string&) {
        postGlobalToast(text, severity);
    };
    // Must exist before the project blueprint below, which is given its raw pointer.
    behaviorEngine_ = std::make_unique<MomentBehaviorEngine>();
    // The library is application-wide whatever database a manager is bound to; the lobby outlives
    // every project database the context leases and drops.
    blueprintStore_ = blueprintStore ? std::move(*blueprintStore) : BlueprintStore::standard(*lobby_);
    projectBlueprint_ = std::make_unique<ProjectBlueprint>(std::move(choices), behaviorEngine_.get(), blueprintStore_);
}

ProjectContext::~ProjectContext() {
    // The services that may still use the database let go of it here, while it is still alive; the
    // member is destroyed only after this body.
    if (ownDatabase_) {
        ClipExtractionService::releaseDatabaseEverywhere(*ownDatabase_);
        ProjectManager::releaseDatabaseEverywhere(*ownDatabase_);
    }
    // A window that goes without closing properly must not leave a dangling registry entry.
    auto& registered = contexts();
    if (const auto it = registered.find(id_); it != registered.end() && it->second == this) {
        registered.erase(it);
        // The active id is dropped only along with this context's own entry. If another context
        // has taken over the id, both stay as they are.
        if (activeIdStorage() == id_) activeIdStorage().reset();
    }
}

// Takes ownership of the new database; null puts the context back on the lobby. Whoever holds
// database_ must be told afterwards, as adopt and leaveProject do for the navigation and services.
void ProjectContext::setDatabase(std::unique_ptr<DatabaseManager> own) {
    // Background work on the old database ends before it goes.
    if (ownDatabase_) {
        // Sent while the old database still exists, so that listeners can finish with it.
        emit databaseReleasing();
        ClipExtractionService::releaseDatabaseEverywhere(*ownDatabase_);
        ProjectManager::releaseDatabaseEverywhere(*ownDatabase_);
    }
    // The old manager is destroyed by this assignment. Until the next two lines have run,
    // database_ and the stores still point at it.
    ownDatabase_ = std::move(own);
    database_ = ownDatabase_ ? ownDatabase_.get() : lobby_;
    bindStores();
}

// Every store is built from the current pointer, so each change of database_ has to be followed by
// this call.
void ProjectContext::bindStores() {
    momentStore_ = MomentStore(database_);
    noteStore_ = NoteStore(database_);
    playlistStore_ = PlaylistStore(database_);
    gameStore_ = GameStore(database_);
    insightsStore_ = InsightsStore(database_);
    recordingStore_ = RecordingStore(database_);
    importStore_ = ImportStore(database_);
}

void ProjectContext::setPendingOpenChoice(std::optional<std::string> projectId) {
    // Sent before the value is stored: a directly connected slot that reads it at once still gets
    // the old choice.
    emit changed();
    pendingOpenChoice_ = std::move(projectId);
}

ProjectImportExport& ProjectContext::importExport() {
    if (!importExport_) importExport_ = std::make_unique<ProjectImportExport>(this);
    return *importExport_;
}

BlueprintEditorViewModel& ProjectContext::blueprintEditorModel() {
    // Built on the database in use at the first call and then kept. For this reason adopt and
    // leaveProject reset it, and the next call builds one on the new database.
    if (!blueprintEditor_)
        blueprintEditor_ = std::make_unique<BlueprintEditorViewModel>(
            std::make_shared<BlueprintEditorStorage>(*database_), database_ != lobby_, std::nullopt, blueprintStore_);
    return *blueprintEditor_;
}

void ProjectContext::stopTagging() {
    behaviorEngine_->cancelAllAutoDurationTimers();
    behaviorEngine_->setCurrentBlueprint(std::nullopt);
}

void ProjectContext::closePanels() {
    // Works on a copy because closing a panel can destroy it, and the handler set in
    // registerPanelWindow then removes it from panelWindows in the middle of the loop.
    const auto panels = panelWindows;
    panelWindows.clear();
    for (QWidget* panel : panels)
        if (panel != nullptr) panel->close();
}

// Moves the window to another project in a fixed order: save and end everything of the old one,
// swap the database, load, then register and activate. Adopting the id already held does nothing.
void ProjectContext::adopt(const std::string& projectId, const std::string& dbPath,
                           std::optional<ProjectBundle> bundle) {
    if (projectId == id_) return;
    emit changed();
    pendingOpenChoice_.reset();

    // Goes first, while the services are still bound to the database their unsaved changes belong
    // to.
    services_->flushPendingSaves();
    emit screenStatesEnding();
    // The old analysis's players stop and go with it: the next game is built afresh.
    playerManager_->releasePlayers();
    playerManager_->builtFootage().forgetKept();
    playerManager_->builtFootage().forgetToldUnplayable();
    stopTagging();
    services_->resetPlaylists();
    services_->clearTimeline();
    MomentClipboard::shared().clear();
    services_->tearDownScreens();
    closePanels();
    blueprintEditor_.reset();

    auto& registered = contexts();
    // Has to happen before id_ changes, because the entry is looked up by the old id. An entry
    // that now belongs to another context is left alone.
    if (const auto it = registered.find(id_); it != registered.end() && it->second == this) registered.erase(it);

    emit changed();
    id_ = projectId;
    dbPath_ = dbPath;
    auto leased = DatabaseManager::leasing(dbPath);
    if (leased) {
        setDatabase(std::make_unique<DatabaseManager>(std::move(*leased)));
    } else {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "adopt: the project database could not be opened \u2014 " + leased.error().message());
        // After a failed lease the path is opened directly, so the window does not stay on the old
        // project's database.
        setDatabase(std::make_unique<DatabaseManager>(dbPath));
    }
    navigation_->useDatabase(*database_);
    services_->useDatabase(*database_, bundle);
    // Needs the database handed over just above; the services read the project from it.
    services_->loadProject(projectId);
    // Moments whose note only reached the notes table get it back in their own column.
    (void)MomentNoteRepair::fillMomentNotesFromTheirNoteRows(*database_, projectId);
    navigation_->loadGamesForCurrentProject();

    // The old scope closes only after the new database is leased and loaded.
    if (isAccessingSecurityScoped_ && securityScopedURL_) ProjectBookmark::stopAccessing(*securityScopedURL_);
    isAccessingSecurityScoped_ = false;
    services_->clearUndo();

    // Moved only now, since useDatabase above still had to read the bundle.
    projectBundle_ = std::move(bundle);
    securityScopedURL_.reset();
    if (projectBundle_) {
        securityScopedURL_ = projectBundle_->bundlePath;
        // The result is kept so that stopAccessing is later called only for a scope that was
        // really opened.
        isAccessingSecurityScoped_ = ProjectBookmark::startAccessing(*securityScopedURL_);
    }
    // Must come before activate, which does nothing for an id it cannot find. It also replaces an
    // entry another context held under this id, which is why removals elsewhere compare the
    // pointer.
    registered[projectId] = this;
    activate(projectId);
    logInfo(std::string("adopt: ") + projectId + " bundle=" + (projectBundle_ ? "true" : "false"));
    projectBlueprint_->attach(projectId);
}

// Returns the window to the lobby. It does nothing unless this context holds the entry for its id,
// so calling it twice, or from the lobby, is harmless.
void ProjectContext::leaveProject() {
    auto& registered = contexts();
    const auto it = registered.find(id_);
    if (it == registered.end() || it->second != this) return;
    // Taken out first, so that releaseProject picks the next active window among the others.
    registered.erase(it);
    emit changed();
    pendingOpenChoice_.reset();
    logInfo("leave project: " + id_);
    emit screenStatesEnding();

    // The player engine's own release: playback stops and the built footage is forgotten.
    playerManager_->releasePlayers();
    playerManager_->builtFootage().forgetKept();
    playerManager_->builtFootage().forgetToldUnplayable();
    // Runs while id_ still names the old project: the active id is compared with it.
    releaseProject();
    stopTagging();
    services_->resetPlaylists();
    projectBlueprint_->detach();
    services_->clearUndo();
    services_->tearDownScreens();
    blueprintEditor_.reset();

    emit changed();
    id_ = lobbyId;
    dbPath_.clear();
    // Drops the project's database for the lobby; the navigation and services are then moved over,
    // as they were still using the old one.
    setDatabase(nullptr);
    navigation_->useDatabase(*database_);
    services_->useDatabase(*database_, std::nullopt);
    projectBundle_.reset();
    securityScopedURL_.reset();
}

// Ends what the window holds open and passes the active role on. Both callers remove the registry
// entry beforehand; otherwise this context could be chosen as its own successor.
void ProjectContext::releaseProject() {
    services_->flushPendingSaves();
    behaviorEngine_->cancelAllAutoDurationTimers();
    services_->tearDownScreens();
    services_->clearTimeline();
    closePanels();
    if (isAccessingSecurityScoped_ && securityScopedURL_) ProjectBookmark::stopAccessing(*securityScopedURL_);
    isAccessingSecurityScoped_ = false;

    auto& registered = contexts();
    if (activeIdStorage() == id_) {
        activeIdStorage().reset();
        // Takes the lowest id in the map: if "b" and "c" remain after "a" has left, "b" becomes
        // active.
        if (!registered.empty()) activeIdStorage() = registered.begin()->first;
        if (ProjectContext* next = active()) {
            // The shared managers follow the new active window, as they would through activate,
            // but no ContextActivated is posted.
            if (!next->dbPath_.empty()) (void)DatabaseManager::shared().activateConnection(next->dbPath_);
            if (next->projectBundle_)
                ProjectManager::shared().setCurrentProject(next->projectBundle_, next->securityScopedURL_,
                                                           next->isAccessingSecurityScoped_);
        } else {
            ProjectManager::shared().setCurrentProject(std::nullopt, std::nullopt, false);
        }
    }
    // With no registered window left, neither the copied moments nor the shared connection has a
    // project to belong to.
    if (registered.empty()) {
        MomentClipboard::shared().clear();
        DatabaseManager::shared().clearCurrentConnection();
    }
}

// ---- Process-wide ----

const std::map<std::string, ProjectContext*>& ProjectContext::registry() { return contexts(); }

const std::optional<std::string>& ProjectContext::activeId() { return activeIdStorage(); }

// Goes by what the navigation shows and not by the registry key, as a registered window may have
// no current project.
bool ProjectContext::shows(const ProjectContext& context, const std::string& projectId) {
    const auto shown = context.navigation_->currentProjectId();
    return shown && *shown == projectId;
}

// Compares addresses, so it finds exactly the window that owns this navigation; one in the lobby
// is not registered and gives null.
ProjectContext* ProjectContext::context(const WindowNavigation& navigation) {
    for (const auto& [id, context] : contexts())
        if (context->navigation_.get() == &navigation) return context;
    return nullptr;
}

ProjectContext* ProjectContext::active() {
    const auto& id = activeIdStorage();
    if (!id) return nullptr;
    const auto it = contexts().find(*id);
    return it == contexts().end() ? nullptr : it->second;
}

// Defined here because it needs the active context. Without one, callers still get a usable
// bridge.
FloatingPanelBridge& FloatingPanelBridge::current() {
    if (ProjectContext* context = ProjectContext::active()) return context->panelBridge();
    // Made once, on the main thread; no screen ever fills it.
    static FloatingPanelBridge* fallback = new FloatingPanelBridge;
    return *fallback;
}

DatabaseManager& ProjectContext::activeDatabase() {
    if (ProjectContext* context = active()) return context->database();
    return DatabaseManager::shared();
}

// Returns a store bound to the database active at this moment; it does not follow a later switch,
// so fetch it anew for each use.
MomentStore ProjectContext::activeMomentStore() {
    if (ProjectContext* context = active()) return context->momentStore();
    return MomentStore(&DatabaseManager::shared());
}

std::optional<ProjectBundle> ProjectContext::activeProjectBundle() {
    if (ProjectContext* context = active()) return context->projectBundle_;
    return std::nullopt;
}

bool ProjectContext::isOpenInAnyWindow(const std::string& projectId) {
    for (const auto& [id, context] : contexts())
        if (shows(*context, projectId)) return true;
    return false;
}

bool ProjectContext::anyWindowHasProject() {
    for (const auto& [id, context] : contexts())
        if (context->navigation_->currentProjectId()) return true;
    return false;
}

// Makes a registered window's analysis the active one. Repeating it for the active id sets the
// shared connection and project again, but neither flushes nor notifies.
void ProjectContext::activate(const std::string& projectId) {
    const auto it = contexts().find(projectId);
    if (it == contexts().end()) return;
    ProjectContext* context = it->second;
    const bool wasActive = activeIdStorage() == projectId;
    // The previous window saves before the active id and the shared connection move away from it.
    if (!wasActive)
        if (ProjectContext* previous = active()) previous->services_->flushPendingSaves();
    activeIdStorage() = projectId;
    if (!context->dbPath_.empty()) (void)DatabaseManager::shared().activateConnection(context->dbPath_);
    if (context->projectBundle_)
        ProjectManager::shared().setCurrentProject(context->projectBundle_, context->securityScopedURL_,
                                                   context->isAccessingSecurityScoped_);
    if (!wasActive) postContextActivated();
}

// Brings the window showing a project to the front and reports whether there was one; on false
// nothing has changed.
bool ProjectContext::focusWindow(const std::string& projectId) {
    ProjectContext* found = nullptr;
    for (const auto& [id, context] : contexts())
        if (shows(*context, projectId)) {
            found = context;
            break;
        }
    if (found == nullptr) return false;
    // Uses the context's own id because activate searches by registry key, while the window was
    // found by what it shows.
    activate(found->id_);
    // Opening an analysis that is open already counts as opening it: the recent list says so.
    ProjectManager::shared().refreshRegistryEntry(projectId);
    if (QWidget* window = found->window) {
        window->show();
        window->raise();
        window->activateWindow();
    } else if (const auto name = found->navigation_->currentProjectName()) {
        // Without a known window, the first top-level widget titled exactly like the project is
        // raised instead.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == QString::fromStdString(*name)) {
                widget->raise();
                widget->activateWindow();
                break;
            }
    }
    if (found->navigation_->isOnHomeScreen()) {
        QPointer<ProjectContext> target(found);
        // Waits until control is back in the event loop; the guarded pointer covers a context
        // deleted before then.
        QTimer::singleShot(0, found, [target] {
            if (target) target->navigation_->returnToLastProjectScreen();
        });
    }
    return true;
}

// Tells whether this window may act for the active analysis. It is not a pure query: when the key
// window belongs to the asking one, that one becomes active.
bool ProjectContext::isActive(const WindowNavigation& navigation) {
    ProjectContext* current = active();
    // Nothing to arbitrate: no analysis is active.
    if (current == nullptr) return true;
    if (current->navigation_.get() == &navigation) return true;
    ProjectContext* owner = context(navigation);
    // A window without an analysis never acts for another window's analysis.
    if (owner == nullptr) return false;
    // Climbs through the parents, so a dialog opened from the owner's window or from one of its
    // panels counts as the owner's.
    for (QWidget* window = keyWindow(); window != nullptr; window = window->parentWidget()) {
        if (window == owner->window.data() || owner->panelWindows.contains(window)) {
            // Changes the id alone: unlike activate, it flushes nothing, leaves the shared
            // connection as it is and posts no notice.
            activeIdStorage() = owner->id_;
            return true;
        }
    }
    return false;
}

namespace {

// A popped-out panel that becomes the key window makes its owner's analysis the active one.
class PanelActivation : public QObject {
public:
    // The panel is the parent, so the filter is deleted together with it.
    PanelActivation(QWidget* panel, ProjectContext* owner) : QObject(panel), owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && owner_) {
            QPointer<ProjectContext> owner = owner_;
            // Deferred until the activation event has been delivered. With the owner as context
            // object, the call is dropped if the owner goes first.
            QTimer::singleShot(0, owner, [owner] {
                if (!owner) return;
                ProjectContext* current = ProjectContext::active();
                if (current == nullptr || current->id() != owner->id()) ProjectContext::activate(owner->id());
            });
        }
        // Never swallows the event; the panel still receives its own activation.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<ProjectContext> owner_;
};

} // namespace

// Records a popped-out panel with the context that owns the navigation, so that closePanels closes
// it and isActive recognises it. Without a registered owner the call does nothing.
void ProjectContext::registerPanelWindow(QWidget* panel, const WindowNavigation& navigation) {
    ProjectContext* owner = context(navigation);
    if (owner == nullptr || panel == nullptr) return;
    owner->panelWindows.insert(panel);
    panel->installEventFilter(new PanelActivation(panel, owner));
    QPointer<ProjectContext> weakOwner(owner);
    // The captured panel pointer serves only as the key to remove; the widget is already being
    // destroyed and must not be used.
    QObject::connect(panel, &QObject::destroyed, owner, [weakOwner, panel] {
        if (weakOwner) weakOwner->panelWindows.remove(panel);
    });
}

// Takes a closing window's project out of the registry and releases it. The context keeps its id
// and database, which go when it is deleted.
void ProjectContext::deregister(const std::string& projectId, QWidget* closingWindow) {
    auto& registered = contexts();
    const auto it = registered.find(projectId);
    if (it == registered.end()) return;
    ProjectContext* context = it->second;
    // After another window has adopted the same id, the late close of the first must not release
    // the second. A null closingWindow skips this check.
    if (closingWindow != nullptr && context->window && context->window.data() != closingWindow) {
        logInfo("deregister skipped: " + projectId + " is now another window's");
        return;
    }
    registered.erase(it);
    logInfo("deregister: " + projectId);
    // The screens read the window's screen states, which the release below replaces: they go first,
    // or the closed window's screens would stop players of states already gone when it is deleted.
    emit context->screenStatesEnding();
    // The players stop before releaseProject tears down the screens.
    context->playerManager_->shutDown();
    context->releaseProject();
}

// Asks this window's services first: a recorder busy elsewhere does not hold up a window without a
// take. A take under way while the recorder is neither recording nor paused counts as saving.
RecordingGuard ProjectContext::recordingCloseState() const {
    if (!services_->takeIsUnderWay()) return RecordingGuard::free;
    const auto state = recorderState();
    if (!state) return RecordingGuard::saving;
    return (*state == RecorderState::recording || *state == RecorderState::paused) ? RecordingGuard::recording
                                                                                     : RecordingGuard::saving;
}

// Covers the whole process, so it looks at the recorder alone and asks no window.
RecordingGuard ProjectContext::recordingQuitState() {
    const auto state = recorderState();
    if (!state) return RecordingGuard::free;
    switch (*state) {
    case RecorderState::recording:
    case RecorderState::paused: return RecordingGuard::recording;
    case RecorderState::stopping: return RecordingGuard::saving;
    default: return RecordingGuard::free;
    }
}

// True lets the window close. Otherwise a notice is opened and false returned at once, without
// waiting for the user, so the caller must give up this attempt and the user has to close again
// later.
bool ProjectContext::confirmCloseDuringRecording(QWidget* closingWindow) {
    const RecordingGuard guard = recordingCloseState();
    if (guard == RecordingGuard::free) return true;
    const bool recording = guard == RecordingGuard::recording;
    const auto text = [](const char* key) { return QString::fromStdString(Localized::string(key)); };
    // The message goes in the box itself: a window-modal sheet's title bar may not be shown.
    auto* alert = new QMessageBox(QMessageBox::Warning, {},
                                  text(recording ? "A recording is in progress" : "The recording is still being saved"),
                                  QMessageBox::NoButton, closingWindow);
    alert->setInformativeText(text(recording ? "Stop the recording first \u2014 it is saved into this analysis."
                                             : "Wait a moment \u2014 it is going into this analysis."));
    alert->addButton(text("OK"), QMessageBox::AcceptRole);
    // No one keeps a pointer to the box: it deletes itself when it is closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
    return false;
}

} // namespace vantorel
