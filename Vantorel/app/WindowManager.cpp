#include "app/WindowManager.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "screens/capturestudio/LiveCaptureStudioController.h"
#include "app/WelcomeWindow.h"
#include "app/commands/MenuBar.h"
#include "app/commands/MenuFocus.h"
#include "window/ProjectContext.h"
#include "window/ProjectOpenRouter.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/shell/MainNavigationBar.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"

namespace vantorel {

namespace {

void bringForward(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

WindowManager::WindowManager() = default;
// The windows of a run end with it.
WindowManager::~WindowManager() {
    delete welcome_.data();
    for (auto& window : projectWindows_) delete window.data();
    std::vector<QPointer<QWidget>> playbooks;
    for (const auto& entry : PlaybookController::shared().openWindows()) playbooks.push_back(entry->window);
    for (const auto& window : playbooks) delete window.data();
    delete liveCapture_.data();
}

WelcomeWindow& WindowManager::showWelcome() {
    if (!welcome_) {
        welcome_ = new WelcomeWindow();
        welcome_->setAttribute(Qt::WA_DeleteOnClose);
        connect(welcome_, &WelcomeWindow::settingsRequested, welcome_,
                [this] { if (ProjectWindow::showSettings) ProjectWindow::showSettings(welcome_); });
        connect(welcome_, &WelcomeWindow::newAnalysisRequested, welcome_, [this] {
            // The wizard comes with its own subsystem; an empty project window shows its screen.
            ProjectWindow& window = openProjectWindow(std::nullopt);
            window.content().navigationState().navigate(AppScreen::createAnalysisWizard);
            dismissWelcome();
        });
    }
    bringForward(*welcome_);
    return *welcome_;
}

void WindowManager::dismissWelcome() {
    if (welcome_) welcome_->close();
}

// A window is found by the analysis it shows now (or is still opening), not the one it was made
// for: windows switch analyses, and an empty window may have opened one from its home screen.
ProjectWindow* WindowManager::projectWindow(const std::string& projectId) const {
    for (const auto& window : projectWindows_)
        if (window && window->content().windowValue() == projectId) return window.data();
    return nullptr;
}

ProjectWindow& WindowManager::openProjectWindow(const std::optional<std::string>& projectId) {
    if (projectId)
        if (ProjectWindow* existing = projectWindow(*projectId)) {
            // Activates its context and counts as an opening in the recent list.
            ProjectContext::focusWindow(*projectId);
            bringForward(*existing);
            return *existing;
        }
    std::erase_if(projectWindows_, [](const QPointer<ProjectWindow>& window) { return window.isNull(); });
    auto* window = new ProjectWindow(projectId);
    projectWindows_.emplace_back(window);
    bringForward(*window);
    // Open Recent is read again for each window and each analysis a window comes to show, so
    // analyses made and opened during this run are listed at once.
    if (projectWindowMade) {
        projectWindowMade();
        connect(&window->content(), &ContentView::boundToProject, window, [this] {
            if (projectWindowMade) projectWindowMade();
        });
    }
    return *window;
}

void WindowManager::showPlaybookWindow() { PlaybookController::shared().showPrimaryWindow(); }

void WindowManager::openPlaybookWindow(const QUuid& entryId) {
    PlaybookController& controller = PlaybookController::shared();
    PlaybookWindowEntry* entry = controller.entry(entryId);
    if (!entry) return;
    if (entry->window) {
        bringForward(*entry->window);
        return;
    }
    auto* window = new PlaybookWindow(*entry, controller);
    QMenuBar* bar = MenuBar::attach(window);
    QObject::connect(&entry->undoStack, &WindowUndoStack::changed, bar, [bar] { MenuBar::refreshSoon(bar); });
    // Edit ▸ Undo and Redo reach the window's own steps (a deleted clip comes back).
    QPointer<PlaybookWindowEntry> weakEntry(entry);
    // The trim commands act on the clip or video on the playbook's stage.
    QPointer<PlaybookWindow> weakWindow(window);
    MenuFocus::publish(window, [weakEntry, weakWindow] {
        FocusedValues values;
        if (weakEntry) values.windowUndo = MenuFocus::undoActions(weakEntry->undoStack);
        values.annotationUndo = publishedAnnotationUndo(weakWindow);
        if (weakWindow) {
            const TrimTarget target = weakWindow->content().trimTarget();
            if (target.active()) values.trim = TrimFocus{target.canTrim(), [target](TrimShortcut s) { target.run(s); }};
        }
        return values;
    });
    QObject::connect(&window->content(), &PlaybookContent::changed, bar, [bar] { MenuBar::refreshSoon(bar); });
    for (auto* publisher : window->findChildren<AnnotationUndoPublisher*>())
        QObject::connect(publisher, &AnnotationUndoPublisher::actionsChanged, bar, [bar] { MenuBar::refreshSoon(bar); });
    QObject::connect(window, &QObject::destroyed, [window] { MenuFocus::withdraw(window); });
    // Sized to the screen as the analysis windows are; each later window starts a step further
    // right so the earlier ones stay in sight.
    if (const QScreen* screen = window->screen()) {
        window->setGeometry(PlaybookWindow::openingFrame(screen->availableGeometry(),
                                                         PlaybookController::kCascadeOffset * entry->cascadeStep));
    }
    bringForward(*window);
}

QWidget& WindowManager::showLiveCaptureStudio() {
    QWidget& studio = LiveCaptureStudioController::shared().show();
    // The application's menus, with Close Window (Ctrl+W), as in every window of the application.
    if (!studio.findChild<QMenuBar*>()) MenuBar::attach(&studio);
    liveCapture_ = &studio;
    return studio;
}

void WindowManager::installHooks() {
    ProjectOpenRouter::openWindow = [this](const std::string& projectId) { openProjectWindow(projectId); };
    ProjectOpenRouter::dismissWelcome = [this] { dismissWelcome(); };
    ProjectOpenRouter::activateApplication = [] {
        if (QWidget* window = QApplication::activeWindow()) window->raise();
    };
    MainNavigationBar::openPlaybookWindow = [this] { showPlaybookWindow(); };
    PlaybookController& playbooks = PlaybookController::shared();
    playbooks.activateApplication = [] {
        if (QWidget* window = QApplication::activeWindow()) window->raise();
    };
    playbooks.installSceneOpener([this](const QUuid& entryId) { openPlaybookWindow(entryId); });
    ProjectOpenRouter::openPlaybook = [](const std::filesystem::path& url) {
        PlaybookController::shared().openPlaybook(url);
        return !PlaybookController::shared().openWindows().empty();
    };
    ProjectOpenRouter::openPlaylistFile = [](const std::filesystem::path& url) {
        PlaybookController::shared().openPlaylistFileFromOutside(url);
        return !PlaybookController::shared().openWindows().empty();
    };
    MainNavigationBar::openLiveCaptureStudio = [this] { showLiveCaptureStudio(); };
}

} // namespace vantorel
