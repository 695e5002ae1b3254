#pragma once

#include <string>
#include <utility>

namespace vantorel {

class DatabaseManager;
class WindowNavigation;

// The settings' "clear all data": the calling window's records, every analysis on disk, and the
// window back to the state of one without a project. Refused while another window shows an analysis.
struct ClearAllData {
    // The message for the user, and whether the clearing ran.
    static std::pair<std::string, bool> run(DatabaseManager& database, WindowNavigation& navigation);
};

} // namespace vantorel
