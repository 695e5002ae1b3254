/*
 * Composes the localized "last opened" line of a recent analysis. The stored language choice
 * becomes a locale, and that one locale serves both the relative time and the sentence around it,
 * so the two cannot end up in different languages. The overload without arguments supplies the
 * setting and the present moment.
 */
#include "records/AnalysisProject.h"

#include <QLocale>
#include <QSettings>

#include <utility>

#include "records/DateText.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

constexpr const char* kAppLanguageKey = "appLanguage";
constexpr const char* kLastOpenedKey = "Last opened %@";

// The language code of a chosen language: the setting stores its name ("french"); a code
// ("fr") is taken as it is. None for "system" or anything else.
QString chosenLanguageCode(const QString& appLanguage) {
    static const std::pair<const char*, const char*> known[] = {{"english", "en"}, {"french", "fr"}, {"spanish", "es"}};
    for (const auto& [name, code] : known)
        if (appLanguage == QLatin1String(name) || appLanguage == QLatin1String(code)) return QString::fromLatin1(code);
    return {};
}

} // namespace

std::string AnalysisProject::localeFor(const QString& appLanguage) {
    const QString system = QLocale::system().name(); // "de_DE"
    const QString code = chosenLanguageCode(appLanguage);
    if (code.isEmpty()) return system.toStdString();
    // The system's region survives a change of language: "de_DE" with "french" gives "fr_DE",
    // which keeps regional habits. A system name without an underscore has no region to keep and
    // gives plain "fr".
    const qsizetype separator = system.indexOf('_');
    const QString region = separator >= 0 ? system.mid(separator) : QString();
    return (code + region).toStdString();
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
