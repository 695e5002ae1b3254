#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"
#include "support/JsonReading.h"

namespace vantorel {

// One playlist of a playbook, as "playbook.json" lists it.
struct PlaybookPlaylistEntry {
    std::string id;
    std::string name;
    std::string purpose;
    std::string bundleDirectoryName; // one path component inside the playbook folder
    int64_t displayOrder = 0;
    Date importedAt;
    int64_t clipCount = 0;
    bool operator==(const PlaybookPlaylistEntry&) const = default;
};

// The content of "playbook.json": which playlists a playbook holds and in which folders.
// Dates are whole-second ISO 8601 in UTC; every key is required on reading, unknown keys are dropped.
struct PlaybookManifest {
    static constexpr const char* kFileName = "playbook.json";
    static constexpr const char* kDatabaseName = "playbook.db";
    static constexpr const char* kExtension = "vantorel-playbook";

    std::string id;
    std::string name;
    Date createdAt;
    Date modifiedAt;
    std::vector<PlaybookPlaylistEntry> playlists;
    bool operator==(const PlaybookManifest&) const = default;

    // Pretty-printed, keys sorted.
    std::string encoded() const;
    static std::expected<PlaybookManifest, JsonReadFailure> decode(std::string_view text);
    static std::expected<PlaybookManifest, JsonReadFailure> read(const std::filesystem::path& playbookFolder);
    // Replaces "playbook.json" in the folder in one step; on failure the old file stays as it was.
    std::error_code write(const std::filesystem::path& playbookFolder) const;
};

void to_json(nlohmann::json& j, const PlaybookPlaylistEntry& entry);
void from_json(const nlohmann::json& j, PlaybookPlaylistEntry& entry);
void to_json(nlohmann::json& j, const PlaybookManifest& manifest);
void from_json(const nlohmann::json& j, PlaybookManifest& manifest);

// Entries by `displayOrder`, ascending; equal orders keep their order.
void sortEntries(std::vector<PlaybookPlaylistEntry>& entries);

// A name's folder part may take this many bytes: with the "_<id>" suffix, ".vantorel-playbook"
// and a ".partial" of a save it stays under the 255 bytes a file name may have on Linux.
inline constexpr size_t kMaxSafeNameBytes = 200;

// The name with / \ : ? " < > | each replaced by "-", control characters (NUL among them) dropped
// and cut to kMaxSafeNameBytes at a character boundary; the id suffix callers add keeps it unique.
std::string safeFolderName(std::string_view name);
// "<safe name>_<first eight of id>.vantorel-playbook": a playbook the system places itself.
std::string defaultPlaybookFolderName(std::string_view name, std::string_view id);
// "<safe name>_<first eight of id>": a playlist folder inside a playbook.
std::string playlistFolderName(std::string_view name, std::string_view id);
// The chosen place, with ".vantorel-playbook" appended unless it already ends so (any case).
std::filesystem::path withPlaybookExtension(const std::filesystem::path& chosen);
// A name read from a manifest that may safely name a file in a known folder: not empty, no leading
// dot, no "/", and its own last path component.
bool isPlainFileName(std::string_view name);
// A folder name read from "playbook.json": one component, not "." or "..", no "/".
bool isSingleFolderName(std::string_view name);

} // namespace vantorel
