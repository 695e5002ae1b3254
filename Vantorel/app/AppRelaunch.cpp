#include "app/AppRelaunch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>

#include "app/AppDelegate.h"
#include "app/RelaunchWindows.h"
#include "app/ShellLog.h"

namespace vantorel {

bool AppRelaunch::isRequested = false;
std::function<QString()> AppRelaunch::successorProgram = [] { return QCoreApplication::applicationFilePath(); };
std::function<qint64()> AppRelaunch::waitedProcessId = [] { return QCoreApplication::applicationPid(); };

void AppRelaunch::quitAndReopen() {
    isRequested = true;
    ShellLog::log(DiagnosticSeverity::info, "relaunch: asking to quit");
    // Noted before the windows close, so that the next start opens them again where they were.
    QSettings settings;
    RelaunchWindows::store(RelaunchWindows::openNow(), settings);
    if (AppDelegate::requestQuit()) return;
    ShellLog::log(DiagnosticSeverity::info, "relaunch: terminate returned \u2014 the quit did not go ahead");
    RelaunchWindows::forget(settings);
    isRequested = false;
}

bool AppRelaunch::openSuccessorIfAsked() {
    if (!isRequested) return false;
    ShellLog::log(DiagnosticSeverity::info, "relaunch: opening the successor");
    // The program path travels as $0, never inside the script text, so spaces and quotes stay whole.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.1; done; exec \"$0\"")
                               .arg(waitedProcessId());
    if (QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, successorProgram()})) {
        isRequested = false; // one successor, however often termination runs this
        return true;
    }
    ShellLog::log(DiagnosticSeverity::error, "relaunch: the successor could not be started: /bin/sh");
    return false;
}

} // namespace vantorel
