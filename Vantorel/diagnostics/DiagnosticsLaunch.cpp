#include "diagnostics/DiagnosticsLaunch.h"

#include <QGuiApplication>

#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/CrashSentinel.h"
#include "diagnostics/DiagnosticLog.h"
#include "diagnostics/LogFileWriter.h"
#include "diagnostics/WhatsNewController.h"

namespace vantorel {

void installDiagnosticsAtLaunch() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    AppUpdateChecker::shared();
    LogFileWriter::captureStandardStreams();
    CrashSentinel::shared().installAtLaunch();
    DiagnosticLog::installCoreHooks();
}

void diagnosticsDidFinishLaunching(bool relaunching) {
    const auto build = AppUpdateChecker::buildNumber();
    const auto version = AppUpdateChecker::shortVersion();
    if (build && version)
        WhatsNewController::shared().launchCheck(*build, *version, AppUpdateChecker::shared().hadRunBefore(),
                                                 relaunching);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) AppUpdateChecker::shared().appDidBecomeActive();
    });
}

void diagnosticsWillTerminate() { CrashSentinel::shared().markCleanShutdown(); }

} // namespace vantorel
