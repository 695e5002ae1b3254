#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "project/ProjectError.h"
#include "support/Date.h"

namespace vantorel {

// One known analysis in "project_registry.json".
struct ProjectRegistryEntry {
    std::string projectId;
    std::string bundlePath;
    std::string name;
    Date lastModified;
    std::optional<std::string> bookmarkData; // raw bytes; Base64 in the file
    std::optional<std::string> cachedDuration;

    bool operator==(const ProjectRegistryEntry&) const = default;
};

// Compact, with "bookmarkData" and "cachedDuration" left out when absent; a bundle path that is
// not UTF-8 also goes in byte for byte as "bundlePathBytes" (support/PathText).
void to_json(nlohmann::json& j, const ProjectRegistryEntry& entry);

// The registry file: a JSON array of entries, read leniently (what does not decode is skipped and
// the file as it was is kept aside once), always replaced whole through a ".partial" file.
struct ProjectRegistryFile {
    static constexpr std::string_view fileName = "project_registry.json";

    struct Decoded {
        std::vector<ProjectRegistryEntry> entries;
        int skipped = 0;
    };

    // Never fails: a missing, unreadable or undecodable file gives what could be read.
    static std::vector<ProjectRegistryEntry> read(const std::filesystem::path& registry);
    // None when the bytes are not a JSON array.
    static std::optional<Decoded> decodeLeniently(std::string_view bytes);
    static std::optional<ProjectRegistryEntry> decodeEntry(const nlohmann::json& element);
    // "project_registry.unreadable-<first 6 bytes of SHA-256 in hex>.json".
    static std::string keepAsideName(std::string_view bytes);
    static void keepAside(std::string_view bytes, const std::filesystem::path& registry);
    // No file there, or one that can be read: a registry that cannot be read is never overwritten.
    static bool canReplace(const std::filesystem::path& registry);
    // Writes the list; false (logged) when nothing was written.
    static bool save(const std::vector<ProjectRegistryEntry>& entries, const std::filesystem::path& registry);

    using SaveStep = std::function<bool(const std::vector<ProjectRegistryEntry>&)>;
    using DeleteStep = std::function<std::expected<void, ProjectError>(const ProjectRegistryEntry&)>;
    // Drops every entry with the id, saves, and only then deletes.
    static std::expected<void, ProjectError> removeEntry(const std::string& projectId,
                                                         const std::vector<ProjectRegistryEntry>& entries,
                                                         const SaveStep& save, const DeleteStep& remove);
};

} // namespace vantorel
