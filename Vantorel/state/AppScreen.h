#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QMetaType>

namespace vantorel {

// The screens of a project window. The order is fixed: every case after createAnalysisWizard is a
// project screen.
enum class AppScreen {
    home,
    createAnalysisWizard,
    velView,
    tagging,
    playback,
    notes,
    playlist,
    annotation,
    moments,
    sorter,
    codeWindow,
    blueprints,
    templates,
    rosterManagement,
    liveCapture,
};

inline constexpr std::array kAllAppScreens = {
    AppScreen::home,     AppScreen::createAnalysisWizard, AppScreen::velView,   AppScreen::tagging,
    AppScreen::playback, AppScreen::notes,                AppScreen::playlist,  AppScreen::annotation,
    AppScreen::moments,  AppScreen::sorter,               AppScreen::codeWindow, AppScreen::blueprints,
    AppScreen::templates, AppScreen::rosterManagement,    AppScreen::liveCapture,
};

// The case name ("playback"), as the log writes it.
std::string_view toString(AppScreen screen);
std::optional<AppScreen> appScreenFromString(std::string_view name);

// Every screen after the create-analysis wizard.
constexpr bool isProjectScreen(AppScreen screen) {
    return static_cast<int>(screen) > static_cast<int>(AppScreen::createAnalysisWizard);
}

} // namespace vantorel

Q_DECLARE_METATYPE(vantorel::AppScreen)
