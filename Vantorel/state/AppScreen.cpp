/*
 * Converts screens to their names and back, with toString as the single table for both directions,
 * so the reverse lookup finds just the screens listed in kAllAppScreens.
 */
#include "state/AppScreen.h"

namespace vantorel {

std::string_view toString(AppScreen screen) {
    switch (screen) {
    case AppScreen::home: return "home";
    case AppScreen::createAnalysisWizard: return "createAnalysisWizard";
    case AppScreen::velView: return "velView";
    case AppScreen::tagging: return "tagging";
    case AppScreen::playback: return "playback";
    case AppScreen::notes: return "notes";
    case AppScreen::playlist: return "playlist";
    case AppScreen::annotation: return "annotation";
    case AppScreen::moments: return "moments";
    case AppScreen::sorter: return "sorter";
    case AppScreen::codeWindow: return "codeWindow";
    case AppScreen::blueprints: return "blueprints";
    case AppScreen::templates: return "templates";
    case AppScreen::rosterManagement: return "rosterManagement";
    case AppScreen::liveCapture: return "liveCapture";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "home";
}

// The match is exact and case-sensitive: "playback" gives the playback screen, "Playback" gives
// nullopt.
std::optional<AppScreen> appScreenFromString(std::string_view name) {
    for (AppScreen screen : kAllAppScreens)
        if (toString(screen) == name) return screen;
    return std::nullopt;
}

} // namespace vantorel
