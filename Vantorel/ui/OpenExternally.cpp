#include "ui/OpenExternally.h"

#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// The desktop's opener starts whether or not anything can open the address (QDesktopServices
// says yes as soon as it has started); its exit status is the answer. It is given no parent:
// quitting the application must not end a browser the opener is still waiting for.
void openWithTheDesktopsOpener(const QUrl& url, std::function<void(bool)> answer) {
    auto* opener = new QProcess;
    opener->setProgram(ExternalOpener::program);
    opener->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::finished, opener, [opener, answer](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        answer(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        answer(false);
    });
    opener->start();
}

} // namespace

QString ExternalOpener::program = QStringLiteral("xdg-open");
std::function<void(const QUrl&, std::function<void(bool)>)> ExternalOpener::open = openWithTheDesktopsOpener;

void openExternally(const QUrl& url, QWidget* parent) {
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    QPointer<QWidget> window(parent);
    ExternalOpener::open(url, [shown, window](bool opened) {
        if (opened) return;
        Alerts::tell(AppLanguage::string("Couldn't Open"),
                     AppLanguage::string("Nothing on this computer could open “%@”.", std::nullopt, {shown.toStdString()}),
                     Alert::Style::warning, window);
    });
}

} // namespace vantorel
