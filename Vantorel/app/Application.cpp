#include "app/Application.h"

#include <QApplication>

#include "app/WelcomeWindow.h"
#include "app/commands/MenuBar.h"
#include "app/settings/SettingsPresentation.h"

namespace vantorel {

void Application::configureIdentity() {
    QCoreApplication::setOrganizationName("Vantorel");
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication::setApplicationVersion(VANTOREL_VERSION);
    QGuiApplication::setDesktopFileName("vantorel");
}

Application::Application() = default;
Application::~Application() {
    if (SettingsPresentation::application() == welcomeSettings_.get()) SettingsPresentation::setApplication(nullptr);
}

void Application::showWelcome() {
    if (!welcome_) {
        welcome_ = std::make_unique<WelcomeWindow>();
        // The Welcome window's settings offer no clearing of data; windows without settings of
        // their own open these.
        welcomeSettings_ = std::make_unique<SettingsPresentation>(welcome_.get(), false);
        SettingsPresentation::setApplication(welcomeSettings_.get());
        MenuBar::attach(welcome_.get());
    }
    welcome_->show();
    welcome_->raise();
    welcome_->activateWindow();
}

} // namespace vantorel
