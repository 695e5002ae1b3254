#include "database/BundleMediaPath.h"

#include <filesystem>

namespace vantorel {

namespace {

constexpr std::string_view kPrefix = "media/";

// The folder that holds the database file, as text ("" for a bare name).
std::string bundleFolder(std::string_view databasePath) {
    return std::filesystem::path(std::string(databasePath)).parent_path().string();
}

// True when the path below "media/" names something inside that folder after "." and ".."
// are applied, and is not the folder itself.
bool staysInsideMediaFolder(std::string_view relative) {
    int depth = 0;
    for (const auto& part : std::filesystem::path(std::string(relative))) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return depth > 0;
}

} // namespace

std::string BundleMediaPath::storedPath(std::string_view id, std::string_view fileName) {
    return std::string(kPrefix) + std::string(id) + "-" + std::string(fileName);
}

bool BundleMediaPath::isBundleRelative(std::string_view stored) { return stored.starts_with(kPrefix); }

std::string BundleMediaPath::stored(std::string_view absolutePath, std::string_view databasePath) {
    if (databasePath.empty()) return std::string(absolutePath);
    const std::string prefix = bundleFolder(databasePath) + "/" + std::string(folder) + "/";
    // Normalised first, so ".." cannot turn a path that leaves the folder into a relative one.
    const std::string normal = std::filesystem::path(std::string(absolutePath)).lexically_normal().string();
    if (!normal.starts_with(prefix)) return std::string(absolutePath);
    return std::string(kPrefix) + normal.substr(prefix.size());
}

std::optional<std::string> BundleMediaPath::resolve(std::string_view stored, std::string_view databasePath) {
    if (!isBundleRelative(stored) || databasePath.empty()) return std::string(stored);
    if (!staysInsideMediaFolder(stored.substr(kPrefix.size()))) return std::nullopt;
    return bundleFolder(databasePath) + "/" + std::string(stored);
}

bool BundleMediaPath::isStorable(std::string_view stored) {
    if (stored.empty()) return false;
    if (stored.front() == '/') return true;
    return isBundleRelative(stored) && staysInsideMediaFolder(stored.substr(kPrefix.size()));
}

} // namespace vantorel
