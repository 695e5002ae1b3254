#include "app/AppRelaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include "app/AppDelegate.h"
#include "app/RelaunchWindows.h"
#include "app/ShellLog.h"
#include "log/LogFileWriter.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"

namespace vantorel {

namespace {
const QString kSuccessorShell = QStringLiteral("/bin/sh");
} // namespace

bool AppRelaunch::isRequested = false;
std::function<QString()> AppRelaunch::successorProgram = [] { return QCoreApplication::applicationFilePath(); };
std::function<qint64()> AppRelaunch::waitedProcessId = [] { return QCoreApplication::applicationPid(); };

bool AppRelaunch::successorCanStart() {
    const QFileInfo shell(kSuccessorShell);
    const QFileInfo program(successorProgram());
    return shell.isExecutable() && program.isFile() && program.isExecutable();
}

void AppRelaunch::quitAndReopen() {
    // Asked before anything closes: once terminating, nothing can be shown any more.
    if (!successorCanStart()) {
        ShellLog::log(DiagnosticSeverity::error,
                      "relaunch: the successor could not be started: " + successorProgram().toStdString());
        Alerts::tell(AppLanguage::string("Vantorel can't restart by itself"),
                     AppLanguage::string("Quit Vantorel and open it again to see the language you chose."));
        return;
    }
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
    // The successor would inherit the pipes that carry this process's output into its log; their
    // reader ends with this process, and the successor's first line of output would kill it.
    LogFileWriter::releaseStandardStreams();
    // The program path travels as $0, never inside the script text, so spaces and quotes stay whole.
    // Qt starts it in a session of its own, so nothing that ends this process's group ends it. An
    // exited process whose parent never collects it stays a zombie, which kill -0 still finds.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do "
                                          "s=$(cat /proc/%1/stat 2>/dev/null); s=${s##*) }; "
                                          "case $s in Z*) break;; esac; sleep 0.1; done; exec \"$0\"")
                               .arg(waitedProcessId());
    if (QProcess::startDetached(kSuccessorShell, {QStringLiteral("-c"), script, successorProgram()})) {
        isRequested = false; // one successor, however often termination runs this
        return true;
    }
    ShellLog::log(DiagnosticSeverity::error, "relaunch: the successor could not be started: /bin/sh");
    return false;
}

} // namespace vantorel
