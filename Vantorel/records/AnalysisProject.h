#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QString>

#include "support/Date.h"

namespace vantorel {

// One entry of the list of recent analyses on the home screen and in the recent-analyses menu.
struct AnalysisProject {
    std::string id; // the analysis's project id
    std::string title;
    Date lastOpened;
    std::string duration; // ready-made text from the registry; empty when it has none
    std::optional<std::string> thumbnailName; // "thumbnails/<file>" inside the bundle
    std::optional<QImage> thumbnail;
    std::optional<std::string> bundlePath;

    // "Last opened 2 hours ago" in the language chosen in the settings ("appLanguage").
    QString lastOpenedText() const;
    // The same for a given language choice ("system", "en", "fr", "es"; anything else is the
    // system language) and present moment.
    QString lastOpenedText(const QString& appLanguage, Date now) const;

    // The locale of a language choice: the system's, with its language replaced when one is chosen.
    static std::string localeFor(const QString& appLanguage);
};

} // namespace vantorel
