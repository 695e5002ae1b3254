#include <QApplication>

#include "app/Application.h"
#include "diagnostics/DiagnosticsLaunch.h"

int main(int argc, char* argv[]) {
    vantorel::Application::configureIdentity();
    QApplication qtApp(argc, argv);
    vantorel::installDiagnosticsAtLaunch();
    vantorel::Application app;
    app.showWelcome();
    vantorel::diagnosticsDidFinishLaunching();
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, [] { vantorel::diagnosticsWillTerminate(); });
    return qtApp.exec();
}
