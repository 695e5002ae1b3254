#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vantorel {

// What the older container folder still holds that the container lacks.
struct LegacyScanResult {
    bool folderExists = false;
    int databaseCount = 0;
    int holdingData = 0;
    int unreadable = 0;
    bool operator==(const LegacyScanResult&) const = default;
};

enum class LegacyDatabaseVerdict { covered, holdsData, unreadable };

// The launch report on data left behind in the older container folder. Only reads and logs.
struct LegacyDataSentinel {
    static void reportAtLaunch(const std::optional<std::filesystem::path>& container);
    // Logs the verdict of one scan (nothing when the legacy folder does not exist).
    static void report(const LegacyScanResult& scan);

    // The legacy folder is the container's sibling.
    static LegacyScanResult scan(const std::filesystem::path& legacyFolder, const std::filesystem::path& container);
    static LegacyDatabaseVerdict compare(const std::filesystem::path& legacy, const std::filesystem::path& container);
    // Rows per table; none when the file cannot be read.
    static std::optional<std::map<std::string, int64_t>> tableRowCounts(const std::filesystem::path& database);
};

} // namespace vantorel
