#include "records/AnalysisProject.h"

#include <QLocale>
#include <QSettings>

#include "records/DateText.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

constexpr const char* kAppLanguageKey = "appLanguage";
constexpr const char* kLastOpenedKey = "Last opened %@";

bool isChosenLanguage(const QString& code) { return code == "en" || code == "fr" || code == "es"; }

} // namespace

std::string AnalysisProject::localeFor(const QString& appLanguage) {
    const QString system = QLocale::system().name(); // "de_DE"
    if (!isChosenLanguage(appLanguage)) return system.toStdString();
    const qsizetype separator = system.indexOf('_');
    const QString region = separator >= 0 ? system.mid(separator) : QString();
    return (appLanguage + region).toStdString();
}

QString AnalysisProject::lastOpenedText(const QString& appLanguage, Date now) const {
    const std::string relative = relativeDateTimeText(lastOpened, now, localeFor(appLanguage));
    QString format = QString::fromStdString(Localized::string(kLastOpenedKey, localeFor(appLanguage)));
    return format.replace(QStringLiteral("%@"), QString::fromStdString(relative));
}

QString AnalysisProject::lastOpenedText() const {
    const QString language = QSettings().value(kAppLanguageKey, QStringLiteral("system")).toString();
    return lastOpenedText(language, Date::now());
}

} // namespace vantorel
