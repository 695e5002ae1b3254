#include "engines/playbook/PlaybookStorage.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "project/ProjectManager.h"
#include "services/AppContainer.h"

namespace vantorel {

namespace {

// Where both places go when the platform names no data folder for the user: the home folder's
// usual one, else the temporary folder, so a playbook can still be made and reopened this session.
std::filesystem::path fallbackFolder() {
    const auto data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) return std::filesystem::path(data.toStdString()) / AppContainer::folderName;
    return std::filesystem::temp_directory_path() / AppContainer::folderName;
}

} // namespace

PlaybookStorage PlaybookStorage::standard() {
    std::filesystem::path base;
    if (const auto container = AppContainer::directory())
        base = *container;
    else if (const auto support = AppContainer::applicationSupportDirectory())
        base = *support;
    else
        base = fallbackFolder();
    auto storage = inFolder(base, std::make_shared<QSettings>());
    storage.projectDatabases = [] { return ProjectManager::shared().registeredDatabasePaths(); };
    return storage;
}

PlaybookStorage PlaybookStorage::inFolder(const std::filesystem::path& folder, std::shared_ptr<QSettings> defaults) {
    PlaybookStorage storage;
    storage.playbooksDirectory = folder / kPlaybooksFolder;
    storage.recentPlaybooksFile = folder / kRecentFileName;
    storage.defaults = std::move(defaults);
    storage.projectDatabases = [] { return std::vector<std::filesystem::path>{}; };
    return storage;
}

} // namespace vantorel
