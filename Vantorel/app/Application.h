#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QStringList>

namespace vantorel {

class SettingsPresentation;
class WelcomeWindow;
class WindowManager;

// The application of one run: the start-up steps in order, the windows, and the live-capture
// hand-off, which the application handles once however many windows are open.
class Application {
public:
    // Names the application so that settings and data folders land under "Vantorel".
    static void configureIdentity();

    // The start-up steps, in the order they run. Each may be replaced (tests keep the process's
    // standard streams and signal handlers to themselves).
    struct LaunchSteps {
        std::function<void()> startUpdateChecker;
        std::function<void()> applyLanguage;
        std::function<void()> captureStandardOutput; // once per process
        std::function<void()> installCrashSentinel;
        std::function<void()> installCoreHooks;
        std::function<void()> installKeyMonitor;
        std::function<void()> createTheme;
        std::function<void()> configureTips;
        std::function<void()> logLaunch;
        std::function<void()> backupAndReportLegacyData; // once per process
        std::function<void()> migrateLegacyProjects;
        std::function<void()> restoreAccount; // once per process
        std::function<void()> sweepLeftovers; // once per process: what killed runs left behind

        static LaunchSteps standard();
    };

    Application();
    ~Application();

    // Runs the start-up steps; once per process for the steps that say so.
    void launch(const LaunchSteps& steps = LaunchSteps::standard());
    // The next launch runs the once-per-process steps again, as a process's first does (tests
    // run many launches in one process).
    static void forgetEarlierLaunches();
    void showWelcome();
    // After a relaunch: the analyses that were open, each on its screen, in place of the Welcome window.
    void reopenAfterRelaunch();
    WelcomeWindow* welcomeWindow() const; // for tests
    WindowManager& windows() const { return *windows_; }

    // Files and links from the command line or a later launch; a later launch without any brings
    // the Welcome window forward.
    void openFromOutside(const QStringList& items);

    // "app launched (v1.0)", "backend: https://…".
    static std::string launchLine(const char* version);

private:
    void installMenuActions();

    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<SettingsPresentation> welcomeSettings_;
    QPointer<WelcomeWindow> welcomeSettingsOwner_;
};

// Splits a launch's arguments into documents: links of our scheme stay as they are, file
// arguments become absolute paths, options are left out.
QStringList itemsFromArguments(const QStringList& arguments);

} // namespace vantorel
