#include "database/StoredFilePath.h"

namespace vantorel {

namespace {

constexpr std::string_view kVideosFolder = "videos";

} // namespace

std::optional<std::filesystem::path> StoredFilePath::deletableLocation(std::string_view stored,
                                                                       const std::filesystem::path& databasePath) {
    if (stored.empty() || databasePath.empty()) return std::nullopt;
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

    const std::filesystem::path inside = location.lexically_relative(bundle);
    if (inside.empty() || inside.is_absolute()) return std::nullopt;
    int depth = 0;
    for (const auto& part : inside) {
        if (part == ".." || part == ".") return std::nullopt;
        if (!part.empty()) ++depth;
    }
    if (depth < 2) return std::nullopt; // the bundle itself or one of its top-level files
    if (location.filename().empty()) return std::nullopt; // a folder, not a file
    return location;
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
