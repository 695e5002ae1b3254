#include <QApplication>
#include <QSessionManager>

#include <cstdio>

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/InstalledLayout.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/media/FreedMemory.h"
#include "services/AppContainer.h"

int main(int argc, char* argv[]) {
    // Answered before the toolkit starts, which needs a display.
    if (const auto status = vantorel::CommandLine::answerBeforeLaunch(argc, argv, stdout, stderr)) return *status;
    // Before any thread starts, so that every one of them shares the few arenas.
    vantorel::FreedMemory::limitAllocatorArenas();
    vantorel::Application::configureIdentity();
    QApplication qtApp(argc, argv);
    vantorel::InstalledLayout::useInstalledResources();
    const QStringList items = vantorel::itemsFromArguments(qtApp.arguments());
    // A second launch hands its documents to the running instance and ends.
    vantorel::SingleInstance instance;
    if (const auto role = instance.claim(items); role != vantorel::SingleInstance::Role::primary)
        return role == vantorel::SingleInstance::Role::forwarded ? 0 : 1;
    // Resolved before anything opens a file, so every database and log lands in the one container.
    vantorel::AppContainer::directory();

    vantorel::Application app;
    app.launch();
    vantorel::TerminationSignals::install([] { QCoreApplication::quit(); });
    // Documents given at start wait in the queue until the Welcome window takes them.
    vantorel::AppDelegate::open(items);
    QObject::connect(&instance, &vantorel::SingleInstance::filesReceived,
                     [&app](const QStringList& files) { app.openFromOutside(files); });
    app.showWelcome();
    app.reopenAfterRelaunch();
    vantorel::AppDelegate::didFinishLaunching(!items.isEmpty());
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, [] { vantorel::AppDelegate::willTerminate(); });
    // The desktop's logout asks the same questions as a quit, and is refused when the user waits.
    QObject::connect(&qtApp, &QGuiApplication::commitDataRequest, [](QSessionManager& session) {
        const bool interacts = session.allowsInteraction();
        const bool ends = vantorel::AppDelegate::mayEndSession(interacts);
        if (interacts) session.release();
        if (!ends) session.cancel();
    });
    return qtApp.exec();
}
