#pragma once

#include <functional>
#include <string>

namespace vantorel {

class DatabaseManager;

// What the analyses on disk, the windows' navigation and the engines ask of the open project
// windows, without reaching up to them. The window composition answers once a window's context
// exists; before that no window is open: the application database, and no analysis shown.
struct OpenWindows {
    // The database of the active window's analysis, else the application database.
    static std::function<DatabaseManager&()> activeDatabase;
    // Whether any window shows the analysis.
    static std::function<bool(const std::string& projectId)> isOpen;
    // Brings forward the window showing the analysis; false when none does.
    static std::function<bool(const std::string& projectId)> focus;
};

} // namespace vantorel
