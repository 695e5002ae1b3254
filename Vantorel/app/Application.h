#pragma once

#include <memory>

class QApplication;

namespace vantorel {

class SettingsPresentation;
class WelcomeWindow;

// Owns the process-wide start-up and the windows of one run of the application.
class Application {
public:
    // Names the application so that settings and data folders land under "Vantorel".
    static void configureIdentity();

    Application();
    ~Application();

    void showWelcome();
    WelcomeWindow* welcomeWindow() const { return welcome_.get(); }

private:
    std::unique_ptr<WelcomeWindow> welcome_;
    std::unique_ptr<SettingsPresentation> welcomeSettings_;
};

} // namespace vantorel
