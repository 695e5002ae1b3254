/*
 * Turns a help topic into a web address by looking up its section and page names and joining them
 * under "help" on the site's base address.
 */
#include "screens/shell/HelpTopic.h"

#include "diagnostics/WebEndpoints.h"

namespace vantorel {

std::optional<std::pair<std::string, std::string>> pagePath(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::general: return std::nullopt;
    case HelpTopic::createYourFirstProject: return std::pair{"getting-started", "create-your-first-project"};
    case HelpTopic::importYourFirstGame: return std::pair{"getting-started", "import-your-first-game"};
    case HelpTopic::captureMultipleAngles: return std::pair{"desktop", "capture-multiple-angles"};
    case HelpTopic::tagAGameWithHotkeys: return std::pair{"desktop", "tag-a-game-with-hotkeys"};
    case HelpTopic::annotateAndTelestrate: return std::pair{"desktop", "annotate-and-telestrate"};
    case HelpTopic::buildAndExportAPlaylist: return std::pair{"desktop", "build-and-export-a-playlist"};
    case HelpTopic::presentInTheFilmRoom: return std::pair{"desktop", "present-in-the-film-room"};
    case HelpTopic::runAIAnalysisOnAGame: return std::pair{"desktop-ai", "run-ai-analysis-on-a-game"};
    }
    // Reached only by a value outside the enumerators, which then gets the address of the help
    // home, as the general topic does.
    return std::nullopt;
}

QUrl helpAddress(HelpTopic topic, const std::string& siteBase) {
    QString base = QString::fromStdString(siteBase);
    // Relative resolution replaces whatever follows the base's last slash, so without this a base
    // ending in "/app" would give "/help" instead of "/app/help".
    if (!base.endsWith(u'/')) base += u'/';
    QString path = QStringLiteral("help");
    if (const auto page = pagePath(topic))
        path += u'/' + QString::fromStdString(page->first) + u'/' + QString::fromStdString(page->second);
    return QUrl(base).resolved(QUrl(path));
}

QUrl helpAddress(HelpTopic topic) { return helpAddress(topic, WebEndpoints::siteBase()); }

} // namespace vantorel
