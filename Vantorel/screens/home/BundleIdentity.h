#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantorel {

// The project id a bundle carries in its metadata and database.
struct BundleIdentity {
    // Whether another registered bundle, still on disk at another path, already carries `projectId`:
    // then the bundle at `bundle` is a copy and must not take over that registry entry.
    static bool isCopyOfRegistered(const std::string& projectId, const std::filesystem::path& bundle);
    // Gives the bundle a new project id in its database and metadata.json; the new id, or none
    // when either could not be written (the bundle is then left as it was).
    static std::optional<std::string> assignNewId(const std::filesystem::path& bundle, const std::string& oldId);
};

} // namespace vantorel
