#include "app/Application.h"

#include <QApplication>

#include "app/WelcomeWindow.h"

namespace vantorel {

void Application::configureIdentity() {
    QCoreApplication::setOrganizationName("Vantorel");
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication::setApplicationVersion(VANTOREL_VERSION);
    QGuiApplication::setDesktopFileName("vantorel");
}

Application::Application() = default;
Application::~Application() = default;

void Application::showWelcome() {
    if (!welcome_) welcome_ = std::make_unique<WelcomeWindow>();
    welcome_->show();
    welcome_->raise();
    welcome_->activateWindow();
}

} // namespace vantorel
