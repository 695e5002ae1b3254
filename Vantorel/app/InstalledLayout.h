#pragma once

#include <filesystem>
#include <optional>

namespace vantorel {

// Where an installed copy keeps the files it reads at run time: <prefix>/share/vantorel/resources
// beside <prefix>/bin, found from the running binary's folder, so that an installed copy never
// reads the checkout it was built from.
struct InstalledLayout {
    // The resources folder of the installation `binaryFolder` belongs to, or none for a build
    // folder.
    static std::optional<std::filesystem::path> resourcesFor(const std::filesystem::path& binaryFolder);
    // Points the catalogues at the installation's resources when the binary runs from one; the
    // environment's VANTOREL_RESOURCES_DIR still wins.
    static void useInstalledResources();
};

} // namespace vantorel
