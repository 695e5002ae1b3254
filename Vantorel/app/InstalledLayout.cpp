/*
 * Looks for the resources beside the running binary and hands them to the catalogues, unless the
 * environment already names a folder.
 */
#include "app/InstalledLayout.h"

#include <QCoreApplication>

#include "records/Localized.h"

namespace vantorel {

std::optional<std::filesystem::path> InstalledLayout::resourcesFor(const std::filesystem::path& binaryFolder) {
    std::error_code error;
    const auto resources = std::filesystem::weakly_canonical(binaryFolder / ".." / "share" / "vantorel" / "resources", error);
    // The l10n subfolder is what tells an installation from a build folder; without it the
    // catalogues' directory is left alone.
    if (error || !std::filesystem::is_directory(resources / "l10n", error)) return std::nullopt;
    return resources;
}

void InstalledLayout::useInstalledResources() {
    if (!qEnvironmentVariableIsEmpty("VANTOREL_RESOURCES_DIR")) return;
    if (const auto resources = resourcesFor(QCoreApplication::applicationDirPath().toStdString()))
        Localized::setResourcesDirectory(*resources);
}

} // namespace vantorel
