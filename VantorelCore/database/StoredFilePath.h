#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vantorel {

// Where a stored file path of a project database may be deleted. Stored paths come from rows
// that packages and other machines also write, so they are resolved and checked first.
struct StoredFilePath {
    // The normalised location of `stored` when it lies in a folder inside the bundle that holds
    // `databasePath`; absent for anything outside it, for the bundle's own top-level files
    // (the database, its metadata) and for empty text. Relative texts are relative to the bundle,
    // a bare file name lives in its "videos" folder; nothing here touches the disk.
    static std::optional<std::filesystem::path> deletableLocation(std::string_view stored,
                                                                  const std::filesystem::path& databasePath);
};

// `child` lexically inside `folder`, after "." and ".." components are resolved.
bool isLexicallyInside(const std::filesystem::path& child, const std::filesystem::path& folder);

} // namespace vantorel
