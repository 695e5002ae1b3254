/*
 * Holds off sleep or the screen saver over D-Bus. The KeepAwake constructor asks logind on the
 * system bus first and keeps the file descriptor it answers with; only without one does it turn to
 * the session's screen saver, which answers with a cookie. An object therefore holds at most one
 * of the two, and its destructor gives back the one it has.
 */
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

QDBusInterface screenSaver() {
    return QDBusInterface("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                          QDBusConnection::sessionBus());
}

} // namespace

std::optional<uint32_t> inhibitScreenSaver(const QString& reason) {
    if (!QDBusConnection::sessionBus().isConnected()) return std::nullopt;
    QDBusInterface saver = screenSaver();
    const QDBusReply<uint32_t> reply = saver.call("Inhibit", kAppName, reason);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

void uninhibitScreenSaver(uint32_t cookie) {
    if (!QDBusConnection::sessionBus().isConnected()) return;
    QDBusInterface saver = screenSaver();
    saver.call("UnInhibit", cookie);
}

KeepAwake::KeepAwake(const QString& reason) {
    if (QDBusConnection::systemBus().isConnected()) {
        QDBusInterface logind("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                              QDBusConnection::systemBus());
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            logind.call("Inhibit", QStringLiteral("idle:sleep"), kAppName, reason, QStringLiteral("block"));
        if (reply.isValid() && reply.value().isValid()) {
            // The reply closes its own descriptor when it is destroyed. The duplicate outlives
            // this block and keeps the inhibitor in force, which logind lifts once the last copy
            // is closed.
            inhibitFd_ = ::dup(reply.value().fileDescriptor());
            // A failed duplicate leaves -1, which counts as no hold, and the screen saver is tried
            // instead.
            if (inhibitFd_ >= 0) return;
        }
    }
    cookie_ = inhibitScreenSaver(reason);
    if (cookie_) return;
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                            "keep-awake unavailable: no bus answered the inhibit request");
}

KeepAwake::~KeepAwake() {
    if (inhibitFd_ >= 0) ::close(inhibitFd_);
    // This tests whether a cookie is present, not its value, so a cookie of 0 is handed back too.
    if (cookie_) uninhibitScreenSaver(*cookie_);
}

} // namespace vantorel
