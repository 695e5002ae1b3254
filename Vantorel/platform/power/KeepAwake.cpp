#include "platform/power/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {
const QString kAppName = QStringLiteral("Vantorel");
}

KeepAwake::KeepAwake(const QString& reason) {
    if (QDBusConnection::systemBus().isConnected()) {
        QDBusInterface logind("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                              QDBusConnection::systemBus());
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            logind.call("Inhibit", QStringLiteral("idle:sleep"), kAppName, reason, QStringLiteral("block"));
        if (reply.isValid() && reply.value().isValid()) {
            inhibitFd_ = ::dup(reply.value().fileDescriptor());
            if (inhibitFd_ >= 0) return;
        }
    }
    if (QDBusConnection::sessionBus().isConnected()) {
        QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                             "org.freedesktop.ScreenSaver", QDBusConnection::sessionBus());
        const QDBusReply<uint32_t> reply = saver.call("Inhibit", kAppName, reason);
        if (reply.isValid()) {
            cookie_ = reply.value();
            return;
        }
    }
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                            "keep-awake unavailable: no bus answered the inhibit request");
}

KeepAwake::~KeepAwake() {
    if (inhibitFd_ >= 0) ::close(inhibitFd_);
    if (cookie_ && QDBusConnection::sessionBus().isConnected()) {
        QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                             "org.freedesktop.ScreenSaver", QDBusConnection::sessionBus());
        saver.call("UnInhibit", *cookie_);
    }
}

} // namespace vantorel
