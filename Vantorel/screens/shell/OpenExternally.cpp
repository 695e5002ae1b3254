#include "screens/shell/OpenExternally.h"

#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

QString ExternalOpener::program = QStringLiteral("xdg-open");

namespace {

void tellCouldNotOpen(const QString& shown, QWidget* parent) {
    Alerts::tell(AppLanguage::string("Couldn't Open"),
                 AppLanguage::string("Nothing on this computer could open “%@”.", std::nullopt, {shown.toStdString()}),
                 Alert::Style::warning, parent);
}

} // namespace

void openExternally(const QUrl& url, QWidget* parent) {
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // The desktop's opener starts whether or not anything can open the address (QDesktopServices
    // says yes as soon as it has started); its exit status is the answer. It is given no parent:
    // quitting the application must not end a browser the opener is still waiting for.
    auto* opener = new QProcess;
    opener->setProgram(ExternalOpener::program);
    opener->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QPointer<QWidget> window(parent);
    QObject::connect(opener, &QProcess::finished, opener, [opener, shown, window](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status != QProcess::NormalExit || code != 0) tellCouldNotOpen(shown, window);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, shown, window](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        tellCouldNotOpen(shown, window);
    });
    opener->start();
}

} // namespace vantorel
