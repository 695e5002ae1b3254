/*
 * Builds the text under which a video is stored and turns such text back into a name to show or a
 * path to open. Both ways of finding a free path share one numbering walk, the set form only
 * wrapping its lookup in a predicate. The id put before the name when building is what the display
 * form strips again.
 */
#include "database/BundleVideoPath.h"

#include <algorithm>
#include <cctype>

#include "database/StoredFilePath.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string BundleVideoPath::relativePath(std::string_view folder, std::string_view id, std::string_view name) {
    return std::string(folder) + "/" + std::string(id) + "-" + std::string(name);
}

std::string BundleVideoPath::uniquePath(std::string_view folder, std::string_view id, std::string_view name,
                                        const std::unordered_set<std::string>& taken) {
    // Only the lookup is lower-cased; the returned path keeps its case.
    return uniquePath(folder, id, name, [&](const std::string& candidate) { return taken.contains(lowered(candidate)); });
}

std::string BundleVideoPath::uniquePath(std::string_view folder, std::string_view id, std::string_view name,
                                        const std::function<bool(const std::string&)>& isTaken) {
    std::string candidate = relativePath(folder, id, name);
    if (!isTaken(candidate)) return candidate;
    const std::filesystem::path file{std::string(name)};
    const std::string extension = file.has_extension() ? file.extension().string().substr(1) : std::string();
    // Only the last extension is split off: "a.tar.gz" is tried next as "a.tar (2).gz". A name
    // ending in a bare dot counts as having none.
    const std::string base = extension.empty() ? std::string(name) : std::string(name.substr(0, name.size() - extension.size() - 1));
    // Nothing but isTaken answering false ends this loop.
    for (int n = 2;; ++n) {
        std::string numbered = base + " (" + std::to_string(n) + ")";
        if (!extension.empty()) numbered += "." + extension;
        candidate = relativePath(folder, id, numbered);
        if (!isTaken(candidate)) return candidate;
    }
}

std::string BundleVideoPath::displayName(std::string_view path) {
    const std::string name = std::filesystem::path(std::string(path)).filename().string();
    // A hyphenated UUID has 36 characters; the size test guards name[36], and an id in another
    // form stays in the name.
    if (name.size() > 36 && name[36] == '-' && isUuidString(std::string_view(name).substr(0, 36))) return name.substr(37);
    return name;
}

std::optional<std::filesystem::path> BundleVideoPath::resolve(std::string_view stored,
                                                              const std::filesystem::path& bundle,
                                                              std::string_view folder) {
    if (stored.empty()) return std::nullopt;
    if (stored.starts_with('/')) return std::filesystem::path(std::string(stored)).lexically_normal();
    const std::string prefix = std::string(folder) + "/";
    const auto joined = stored.starts_with(prefix) ? bundle / std::string(stored)
                                                   : bundle / std::string(folder) / std::string(stored);
    // Tested on the joined path, and against the bundle rather than the folder.
    if (!isLexicallyInside(joined, bundle)) return std::nullopt;
    return joined.lexically_normal();
}

} // namespace vantorel
