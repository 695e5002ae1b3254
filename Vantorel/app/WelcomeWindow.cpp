#include "app/WelcomeWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppDelegate.h"
#include "app/commands/MenuBar.h"
#include "app/ShellLog.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/home/HomeScreenView.h"
#include "services/AppLanguage.h"
#include "ui/ScreenPresence.h"
#include "ui/ThemeManager.h"

namespace vantorel {

HomeScreenView* WelcomeWindow::home() const { return home_; }

WelcomeWindow::WelcomeWindow(WindowNavigation* navigation, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(AppLanguage::string("Welcome to Vantorel"));
    // The theme repaints the window's background; the home screen draws with the colours it was
    // built with, so a new theme builds it again.
    ThemeWindowRegistry::add(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildHome(navigation);
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, [this, navigation] {
        buildHome(navigation);
        // The menu bar kept the old colours on the desktop: it is made again, as at a start.
        if (QMenuBar* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            delete bar;
            MenuBar::attach(this);
        }
    });
    applyAppFocusPolicy(this);
    resize(1200, 760);
}

void WelcomeWindow::buildHome(WindowNavigation* navigation) {
    delete home_;
    HomeScreenView::Actions actions;
    actions.onNewAnalysis = [this] { emit newAnalysisRequested(); };
    actions.onOpenProject = [this](const std::string& id) { openProject(id); };
    actions.showSettings = [this] { emit settingsRequested(); };
    home_ = new HomeScreenView(std::move(actions), navigation, this);
    layout()->addWidget(home_);
}

void WelcomeWindow::openProject(const std::string& projectId) {
    if (ProjectOpenRouter::activateApplication) ProjectOpenRouter::activateApplication();
    if (!ProjectContext::focusWindow(projectId) && ProjectOpenRouter::openWindow) ProjectOpenRouter::openWindow(projectId);
    close();
    ShellLog::log(DiagnosticSeverity::info, "welcome: opened project window for " + projectId);
}

void WelcomeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fillScreen();
    // After the window is on screen, as the platform's appearance action runs.
    QTimer::singleShot(0, this, &WelcomeWindow::appear);
}

void WelcomeWindow::closeEvent(QCloseEvent* event) {
    // Closing the last window quits, so the quit questions come first.
    const auto windows = QApplication::topLevelWidgets();
    const bool last = std::none_of(windows.begin(), windows.end(), [this](QWidget* w) {
        return w != this && w->isVisible() && w->windowType() == Qt::Window;
    });
    if (last && QApplication::quitOnLastWindowClosed() && !AppDelegate::shouldTerminate()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The launcher fills the free area of its screen and cannot be resized, once per window.
void WelcomeWindow::fillScreen() {
    if (configured_) return;
    configured_ = true;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        setFixedSize(area.size());
        move(area.topLeft());
        // The window manager's frame is known once the window is framed: the frame, title bar
        // included, then fills the area, so that the launcher's foot stays on screen.
        QPointer<WelcomeWindow> self(this);
        QTimer::singleShot(100, this, [self, area] {
            if (!self) return;
            const QSize frame = self->frameGeometry().size() - self->size();
            if (frame.width() < 0 || frame.height() < 0 || frame == QSize(0, 0)) return;
            self->setFixedSize(area.size() - frame);
            self->move(area.topLeft());
        });
    }
    raise();
    activateWindow();
}

void WelcomeWindow::appear() {
    AppDelegate::isViewReady = true;
    auto urls = std::exchange(AppDelegate::pendingURLs(), {});
    ShellLog::log(DiagnosticSeverity::info,
                  "welcome.onAppear: draining " + std::to_string(urls.size()) + " pending url(s)");
    if (!urls.empty()) {
        for (const auto& url : urls) deliver(url);
        return;
    }
    const bool showWelcome = QSettings().value(kShowWelcomeScreenSetting, true).toBool();
    if (didAutoOpenRecent_ || showWelcome) return;
    const auto recent = ProjectManager::shared().listProjects(1);
    if (recent.empty()) return;
    didAutoOpenRecent_ = true;
    openProject(recent.front().id);
}

void WelcomeWindow::deliver(const std::filesystem::path& url) {
    if (ProjectOpenRouter::activateApplication) ProjectOpenRouter::activateApplication();
    if (bool opened = false; ProjectOpenRouter::openPlaylistOrPlaybookFile(url, &opened)) {
        // A playlist file that could not be opened opens no window: the Welcome window stays,
        // so the application does not vanish behind the alert that says why.
        if (opened) close();
        return;
    }
    if (ProjectOpenRouter::openDocument(url, nullptr, false)) close();
}

} // namespace vantorel
