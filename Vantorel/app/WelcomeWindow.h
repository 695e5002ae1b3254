#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

namespace vantorel {

class HomeScreenView;
class WindowNavigation;

// The launcher: the home screen over the whole window. It opens analyses into project windows and
// then closes, delivers the documents opened before any window could take them, and reopens the
// most recent analysis by itself when the user has switched the welcome screen off.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kShowWelcomeScreenSetting = "showWelcomeScreen";

    // `navigation`: the application's own navigation state, none until it exists.
    explicit WelcomeWindow(WindowNavigation* navigation = nullptr, QWidget* parent = nullptr);

    HomeScreenView* home() const;

    // Brings forward the window that shows the analysis or opens one for it, then closes this window.
    void openProject(const std::string& projectId);
    // What happens each time the window comes on screen: queued documents first, else the recent reopen.
    void appear();

signals:
    void newAnalysisRequested();
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void deliver(const std::filesystem::path& url);
    void fillScreen();
    void buildHome(WindowNavigation* navigation);

    QPointer<HomeScreenView> home_;
    bool didAutoOpenRecent_ = false;
    bool configured_ = false;
};

} // namespace vantorel
