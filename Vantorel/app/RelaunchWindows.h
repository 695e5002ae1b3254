#pragma once

#include <string>
#include <vector>

#include "state/AppScreen.h"

class QSettings;

namespace vantorel {

class WindowManager;

// What a relaunch brings back: the analyses the project windows showed, each on its screen. Held
// in the settings from the moment the relaunch is asked for until the next start takes it.
struct RelaunchWindows {
    static constexpr const char* kSettingKey = "relaunchWindows";

    struct Entry {
        std::string projectId;
        AppScreen screen = AppScreen::home;
        bool operator==(const Entry&) const = default;
    };

    // The project windows showing an analysis now, in the order they were made.
    static std::vector<Entry> openNow();
    static void store(const std::vector<Entry>& entries, QSettings& settings);
    static void forget(QSettings& settings);
    // Reads what was stored and removes it, so that only the start right after the relaunch reopens it.
    static std::vector<Entry> take(QSettings& settings);
    // Opens a window for each analysis and, once its analysis is open, shows its screen there.
    static void reopen(const std::vector<Entry>& entries, WindowManager& windows);
};

} // namespace vantorel
