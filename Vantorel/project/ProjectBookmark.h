#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A bundle folder remembered across moves: its path, the file identity (device and inode) it had,
// and the project id its metadata names. The bytes are compact JSON; a path that is not UTF-8
// keeps its exact bytes beside a readable stand-in (support/PathText).
struct ProjectBookmark {
    struct Resolved {
        std::filesystem::path url;
        bool stale = false; // found somewhere other than where it was remembered
    };

    // The bookmark of an existing folder; none when it cannot be examined or its path holds a NUL.
    static std::optional<std::string> make(const std::filesystem::path& bundle, const std::string& projectId,
                                           std::error_code& error);
    // Where the bundle is now: at its remembered path with the same identity; else the bundle with the
    // same project id at the remembered path or in the remembered parent folder or `searchFolders`
    // (stale). None when it cannot be found, the bytes are not a bookmark or the path holds a NUL.
    static std::optional<Resolved> resolve(const std::string& bytes,
                                           const std::vector<std::filesystem::path>& searchFolders = {});

    // There is no sandbox: a folder is accessible when it exists.
    static bool startAccessing(const std::filesystem::path& url);
    static void stopAccessing(const std::filesystem::path& url);

    // The "project_id" of a bundle's metadata.json, when it has one.
    static std::optional<std::string> bundleProjectId(const std::filesystem::path& bundle);
};

} // namespace vantorel
