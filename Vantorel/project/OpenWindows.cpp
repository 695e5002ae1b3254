/*
 * Sets the answers that hold until others are assigned: the shared database, nothing open, nothing
 * focused. Callers thus never meet an empty function.
 */
#include "project/OpenWindows.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::function<DatabaseManager&()> OpenWindows::activeDatabase = []() -> DatabaseManager& {
    return DatabaseManager::shared();
};
std::function<bool(const std::string&)> OpenWindows::isOpen = [](const std::string&) { return false; };
std::function<bool(const std::string&)> OpenWindows::focus = [](const std::string&) { return false; };

} // namespace vantorel
