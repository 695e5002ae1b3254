#include "database/StoredFilePath.h"

#include <system_error>

namespace vantorel {

namespace {

constexpr std::string_view kVideosFolder = "videos";

} // namespace

namespace {

// `location` relative to `bundle` names a file inside one of the bundle's folders: no climbing
// out, not the bundle itself, not one of its top-level files.
bool isInsideAFolderOf(const std::filesystem::path& location, const std::filesystem::path& bundle) {
    const std::filesystem::path inside = location.lexically_relative(bundle);
    if (inside.empty() || inside.is_absolute()) return false;
    int depth = 0;
    for (const auto& part : inside) {
        if (part == ".." || part == ".") return false;
        if (!part.empty()) ++depth;
    }
    return depth >= 2;
}

} // namespace

std::optional<std::filesystem::path> StoredFilePath::deletableLocation(std::string_view stored,
                                                                       const std::filesystem::path& databasePath) {
    if (stored.empty() || databasePath.empty()) return std::nullopt;
    // The system would read a path only up to a NUL: "videos/sub/\0/x" would name "videos/sub/".
    if (stored.find('\0') != std::string_view::npos || databasePath.native().find('\0') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path bundle = databasePath.parent_path().lexically_normal();
    if (bundle.empty() || !bundle.is_absolute()) return std::nullopt;

    std::filesystem::path location;
    const std::filesystem::path text{std::string(stored)};
    if (text.is_absolute()) {
        location = text;
    } else if (stored.find('/') == std::string_view::npos) {
        location = bundle / kVideosFolder / text;
    } else {
        location = bundle / text;
    }
    location = location.lexically_normal();
    if (location.filename().empty()) return std::nullopt; // a folder, not a file
    if (!isInsideAFolderOf(location, bundle)) return std::nullopt;

    // Links among the folders on the way are followed, so a folder linked to somewhere outside
    // the bundle cannot carry a deletion there. The last component is not followed: a link there
    // is itself what gets removed.
    std::error_code error;
    const auto realBundle = std::filesystem::weakly_canonical(bundle, error);
    if (error) return std::nullopt;
    const auto realFolder = std::filesystem::weakly_canonical(location.parent_path(), error);
    if (error) return std::nullopt;
    const auto real = realFolder / location.filename();
    if (!isInsideAFolderOf(real, realBundle)) return std::nullopt;
    return real;
}

bool isLexicallyInside(const std::filesystem::path& child, const std::filesystem::path& folder) {
    const auto base = folder.lexically_normal();
    const auto target = child.lexically_normal();
    auto t = target.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++t) {
        if (b->empty()) continue; // trailing separator of the folder
        if (t == target.end() || *b != *t) return false;
    }
    return true;
}

} // namespace vantorel
