#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUuid>

class QWidget;

namespace vantorel {

class ProjectWindow;
class WelcomeWindow;

// Finds or makes the application's windows: the one Welcome window, the project windows (at most
// one showing each analysis), and the playbook windows. Main thread only.
class WindowManager : public QObject {
    Q_OBJECT
public:
    WindowManager();
    ~WindowManager() override;

    WelcomeWindow* welcome() const { return welcome_; }
    // Shows the Welcome window, making it when it is not open.
    WelcomeWindow& showWelcome();
    void dismissWelcome();
    // The window showing the analysis, brought forward; a new one when there is none.
    ProjectWindow& openProjectWindow(const std::optional<std::string>& projectId);
    ProjectWindow* projectWindow(const std::string& projectId) const;
    // The primary playbook window, opened on the last playbook when it is not open.
    void showPlaybookWindow();
    QWidget& showLiveCaptureStudio();

    // Installs the window hooks the routing and the screens call.
    void installHooks();

    // Called each time a project window is made.
    std::function<void()> projectWindowMade;

private:
    // The window of a registered playbook entry, placed beside the earlier ones.
    void openPlaybookWindow(const QUuid& entryId);

    QPointer<WelcomeWindow> welcome_;
    std::vector<QPointer<ProjectWindow>> projectWindows_;
    QPointer<QWidget> liveCapture_;
};

} // namespace vantorel
