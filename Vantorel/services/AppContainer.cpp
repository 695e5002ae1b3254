#include "services/AppContainer.h"

#include <mutex>
#include <system_error>

#include <QStandardPaths>

#include "container/LegacyContainerMigration.h"
#include "database/DatabaseManager.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> resolveOnce() {
    static std::once_flag once;
    // Never destroyed: threads that are never joined (the log writer) ask for it until the process ends.
    static auto* container = new std::optional<fs::path>;
    std::call_once(once, [] {
        const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (location.isEmpty()) return;
        const fs::path folder(location.toStdString());
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        LegacyContainerMigration::migrate(folder.parent_path() / LegacyContainerMigration::legacyFolderName, folder);
        DatabaseManager::setContainerDirectory(folder);
        *container = folder;
    });
    return *container;
}

} // namespace

std::optional<fs::path> AppContainer::directory() {
    auto folder = resolveOnce();
    if (!folder) return std::nullopt;
    std::error_code ignored;
    fs::create_directories(*folder, ignored); // a folder removed while running comes back
    return folder;
}

std::optional<fs::path> AppContainer::applicationSupportDirectory() {
    const auto folder = resolveOnce();
    if (!folder) return std::nullopt;
    return folder->parent_path();
}

} // namespace vantorel
