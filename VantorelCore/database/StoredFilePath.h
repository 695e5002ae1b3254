#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vantorel {

// Where a stored file path of a project database may be deleted. Stored paths come from rows
// that packages and other machines also write, so they are resolved and checked first.
struct StoredFilePath {
    // The location of `stored`, its folders resolved through any symbolic links, when it lies in
    // a folder inside the bundle that holds `databasePath`; absent for anything outside it, for
    // the bundle's own top-level files (the database, its metadata), for empty text and for text
    // holding a NUL. Relative texts are relative to the bundle, a bare file name lives in its
    // "videos" folder. The last component is not resolved: a link there is removed as a link.
    static std::optional<std::filesystem::path> deletableLocation(std::string_view stored,
                                                                  const std::filesystem::path& databasePath);
};

// `child` lexically inside `folder`, after "." and ".." components are resolved.
bool isLexicallyInside(const std::filesystem::path& child, const std::filesystem::path& folder);

} // namespace vantorel
