#pragma once

#include <optional>
#include <string>
#include <utility>

#include <QUrl>

namespace vantorel {

// The help pages of the product web site.
enum class HelpTopic {
    general,
    createYourFirstProject,
    importYourFirstGame,
    captureMultipleAngles,
    tagAGameWithHotkeys,
    annotateAndTelestrate,
    buildAndExportAPlaylist,
    presentInTheFilmRoom,
    runAIAnalysisOnAGame,
};

// (section, page), none for the help home.
std::optional<std::pair<std::string, std::string>> pagePath(HelpTopic topic);
// The site's base address, then "help", then the section and page.
QUrl helpAddress(HelpTopic topic, const std::string& siteBase);
QUrl helpAddress(HelpTopic topic);

} // namespace vantorel
