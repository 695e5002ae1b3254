#include <QApplication>

#include "services/AppContainer.h"
#include "app/Application.h"
#include "app/SingleInstance.h"
#include "diagnostics/DiagnosticsLaunch.h"
#include "keys/KeyDispatcher.h"
#include "project/ProjectLaunch.h"

int main(int argc, char* argv[]) {
    vantorel::Application::configureIdentity();
    QApplication qtApp(argc, argv);
    // A second launch hands its documents to the running instance and ends.
    const QStringList documents = vantorel::documentsFromArguments(qtApp.arguments());
    vantorel::SingleInstance instance;
    if (const auto role = instance.claim(documents); role != vantorel::SingleInstance::Role::primary)
        return role == vantorel::SingleInstance::Role::forwarded ? 0 : 1;
    // Resolved before anything opens a file, so every database and log lands in the one container.
    vantorel::AppContainer::directory();
    vantorel::installDiagnosticsAtLaunch();
    vantorel::KeyDispatcher::install(qtApp);
    vantorel::runProjectLaunchSteps();
    vantorel::Application app;
    QObject::connect(&instance, &vantorel::SingleInstance::filesReceived, [&app](const QStringList& files) {
        if (files.isEmpty()) app.showWelcome();
        vantorel::routeOpenedDocuments(files);
    });
    app.showWelcome();
    vantorel::routeOpenedDocuments(documents);
    vantorel::diagnosticsDidFinishLaunching();
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, [] { vantorel::diagnosticsWillTerminate(); });
    return qtApp.exec();
}
