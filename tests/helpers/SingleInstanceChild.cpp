// A launch of the application reduced to its single-instance claim, for the test that starts two
// at the same moment. Prints its role; the primary runs until a launch forwards "/quit".
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "app/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vantorel::SingleInstance instance(app.arguments().value(1));
    const auto role = instance.claim({});
    if (role != vantorel::SingleInstance::Role::primary) {
        std::puts(role == vantorel::SingleInstance::Role::forwarded ? "forwarded" : "failed");
        return role == vantorel::SingleInstance::Role::forwarded ? 0 : 2;
    }
    std::puts("primary");
    std::fflush(stdout);
    QObject::connect(&instance, &vantorel::SingleInstance::filesReceived, &app, [&app](const QStringList& files) {
        if (files.contains(QStringLiteral("/quit"))) app.quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit); // never outlives a stuck test
    return app.exec();
}
