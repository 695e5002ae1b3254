/*
 * Finds the application's data folder through Qt and creates it when needed.
 */
#include "app/AppContainer.h"

#include <system_error>

#include <QStandardPaths>

namespace vantorel {

std::optional<std::filesystem::path> AppContainer::directory() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.isEmpty()) return std::nullopt;
    std::filesystem::path folder(location.toStdString());
    // Taking the error code prevents an exception; the path is returned even if creation failed.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace vantorel
