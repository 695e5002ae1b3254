/*
 * Turns stored video paths into files on disk and into names for display, working on the path text
 * alone.
 */
#include "engines/playback/StoredVideoPath.h"

#include "support/Uuid.h"

namespace vantorel {

bool isLexicallyInside(const std::filesystem::path& child, const std::filesystem::path& folder) {
    const auto base = folder.lexically_normal();
    const auto target = child.lexically_normal();
    auto b = base.begin();
    auto t = target.begin();
    // Compares whole components rather than characters, so /a/bc does not count as inside /a/b.
    for (; b != base.end(); ++b, ++t) {
        if (b->empty()) continue; // trailing separator of the folder
        if (t == target.end() || *b != *t) return false;
    }
    return true;
}

std::optional<std::filesystem::path> resolveStoredVideoPath(std::string_view stored,
                                                            const std::filesystem::path& bundle) {
    if (stored.empty()) return std::nullopt;
    if (stored.front() == '/') return std::filesystem::path(stored).lexically_normal();
    const std::string prefix = std::string(kVideosFolder) + "/";
    const auto joined = stored.starts_with(prefix) ? bundle / std::filesystem::path(stored)
                                                   : bundle / kVideosFolder / std::filesystem::path(stored);
    // With bundle /b, "../../x" joins to /b/videos/../../x, which normalises to /x and is refused;
    // "../x" becomes /b/x and passes.
    if (!isLexicallyInside(joined, bundle)) return std::nullopt;
    return joined.lexically_normal();
}

std::string videoDisplayName(std::string_view pathOrName) {
    std::string name = std::filesystem::path(pathOrName).filename().string();
    // A UUID takes characters 0 to 35 and the hyphen is at 36, so the name proper starts at 37.
    if (name.size() > 36 && name[36] == '-' && isUuidString(name.substr(0, 36))) return name.substr(37);
    return name;
}

} // namespace vantorel
