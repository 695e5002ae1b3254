/*
 * Wires the application's single account session to Qt and the desktop. qtHops supplies the three
 * ways the session moves work between threads, and install fills a configuration with them,
 * applies it, connects sign-in links and only then restores the stored sign-in.
 */
#include "app/AccountSetup.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/ShellLog.h"
#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/WebEndpoints.h"
#include "platform/keychain/KeychainSecretStore.h"

namespace vantorel::AccountSetup {

AccountHops qtHops() {
    return AccountHops{
        [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); },
        [](std::function<void()> work) {
            // Queued even when called on the main thread, so the work never runs inside its
            // caller.
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        },
        [](std::chrono::milliseconds delay, std::function<void()> work) {
            QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
        }};
}

void install() {
    AccountSession::Configuration configuration;
    configuration.client = AccountClient(WebEndpoints::apiBase());
    configuration.secrets = std::make_shared<KeychainSecretStore>(
        "app.vantorel.desktop", [](const std::string& text) {
            // The text is captured by value because the log line is written later, when the
            // reference may have ended.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [text] { ShellLog::log(DiagnosticSeverity::info, text); }, Qt::QueuedConnection);
        });
    configuration.platformName = "desktop";
    configuration.handoffPollInterval = std::chrono::seconds(2);
    configuration.device = [] { return std::optional(DeviceDescriptor::current(AppUpdateChecker::shortVersion())); };
    configuration.hops = qtHops();
    AccountSession& session = AccountSession::shared();
    session.configure(std::move(configuration));
    AppDelegate::signInCallback = [](const QUrl& url) {
        // Fully encoded, so that percent escapes in the link's parameters reach the session
        // unchanged.
        AccountSession::shared().handleSignInCallback(url.toString(QUrl::FullyEncoded).toStdString());
    };
    session.restore();
}

} // namespace vantorel::AccountSetup
