#include "screens/shell/OpenExternally.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

bool openExternally(const QUrl& url, QWidget* parent) {
    if (QDesktopServices::openUrl(url)) return true;
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    Alerts::tell(AppLanguage::string("Couldn't Open"),
                 AppLanguage::string("Nothing on this computer could open “%@”.", std::nullopt, {shown.toStdString()}),
                 Alert::Style::warning, parent);
    return false;
}

} // namespace vantorel
