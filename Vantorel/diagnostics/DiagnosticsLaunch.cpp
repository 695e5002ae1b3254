/*
 * Connects logging, update checks and the crash sentinel to the application's life cycle. Each
 * function covers one stage: hooking up the core library, the end of launching, and normal
 * termination.
 */
#include "diagnostics/DiagnosticsLaunch.h"

#include <QGuiApplication>

#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/CrashSentinel.h"
#include "log/DiagnosticLog.h"
#include "diagnostics/WhatsNewController.h"
#include "ui/GlobalToast.h"

namespace vantorel {

void installCoreLogHooks() {
    DiagnosticLog::installCoreHooks([](const std::string& text) {
        // The core hands up its English text, looked up in the catalogues like any other.
        postGlobalToast(ToastText::key(text), DiagnosticSeverity::error);
    });
}

void diagnosticsDidFinishLaunching(bool relaunching) {
    const auto build = AppUpdateChecker::buildNumber();
    const auto version = AppUpdateChecker::shortVersion();
    // Both figures are needed for the launch check, so a build lacking either skips it.
    if (build && version)
        WhatsNewController::shared().launchCheck(*build, *version, AppUpdateChecker::shared().hadRunBefore(),
                                                 relaunching);
    // The connection has qApp as its context and lasts as long as the application. Changes to
    // other states are ignored.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) AppUpdateChecker::shared().appDidBecomeActive();
    });
}

void diagnosticsWillTerminate() { CrashSentinel::shared().markCleanShutdown(); }

} // namespace vantorel
