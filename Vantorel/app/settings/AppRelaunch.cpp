#include "app/settings/AppRelaunch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "diagnostics/DiagnosticLog.h"

namespace vantorel {

namespace {
bool relaunchRequested = false;
bool successorStarted = false;
} // namespace

bool AppRelaunch::requested() { return relaunchRequested; }

void AppRelaunch::quitAndReopen() {
    if (relaunchRequested) return;
    relaunchRequested = true;
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "relaunch: asking to quit");
    auto* app = QCoreApplication::instance();
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { openSuccessorIfAsked(); },
                     Qt::UniqueConnection);
    QCoreApplication::quit();
    // A quit that an open window refused leaves the event loop running: withdraw the request.
    QTimer::singleShot(2000, app, [] {
        if (!relaunchRequested || successorStarted) return;
        relaunchRequested = false;
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                           "relaunch: terminate returned — the quit did not go ahead");
    });
}

void AppRelaunch::openSuccessorIfAsked() {
    if (!relaunchRequested || successorStarted) return;
    successorStarted = true;
    // The successor waits until this process has gone: a second instance would otherwise hand its
    // launch to this one. The program and its arguments travel as arguments, never as shell text.
    const QString script = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; shift; exec \"$@\"");
    QStringList arguments = {"-c", script, "vantorel-relaunch", QString::number(QCoreApplication::applicationPid()),
                             QCoreApplication::applicationFilePath()};
    arguments += QCoreApplication::arguments().mid(1);
    if (!QProcess::startDetached("/bin/sh", arguments))
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "relaunch: could not start the successor");
}

} // namespace vantorel
