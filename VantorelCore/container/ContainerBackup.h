#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/Date.h"

namespace vantorel {

// The once-a-day backup of the application databases and the project registry: one "yyyy-MM-dd"
// folder per day under "Backups (Vantorel)" beside the container, the seven newest kept.
struct ContainerBackup {
    static constexpr std::string_view backupsFolderName = "Backups (Vantorel)";
    static constexpr std::string_view registryFileName = "project_registry.json";
    static constexpr int kKeptDays = 7;
    // A backup needs ten times the databases' size free.
    static constexpr uint64_t kRoomFactor = 10;

    // The databases snapshotted, in order.
    static constexpr std::string_view databaseNames[] = {"vantorel.db", "blueprints.db", "teams.db"};

    // Today's backup of `container` (none: nothing). Slow on large databases: run it off the UI thread.
    static void runAtLaunch(const std::optional<std::filesystem::path>& container);
    // "Backups (Vantorel)" beside the container.
    static std::filesystem::path backupsRoot(const std::filesystem::path& container);

    // Takes the backup for `day` unless its folder already exists.
    static void perform(const std::filesystem::path& container, const std::filesystem::path& backups,
                        Date day = Date::now());
    // A compacted copy of one database of the container, taken on a read-only connection.
    static bool snapshot(std::string_view name, const std::filesystem::path& container,
                         const std::filesystem::path& dayFolder);
    static bool copyRegistry(const std::filesystem::path& container, const std::filesystem::path& dayFolder);
    static bool hasRoom(const std::filesystem::path& container, const std::filesystem::path& backups);
    // The rule of hasRoom: room unless ten times the total reaches what is available (unknown: room).
    static bool enoughRoom(uint64_t databaseBytes, std::optional<uint64_t> availableBytes);
    static void pruneOldDays(const std::filesystem::path& backups);
    // Whether a name is a day folder's ("2026-03-01").
    static bool isDayName(std::string_view name);
    // The local calendar day of `date` as "yyyy-MM-dd".
    static std::string dayStamp(Date date);
};

} // namespace vantorel
