/*
 * Saves the databases and the project registry into one folder per local day. That folder's
 * existence is the only record that the day is done, so perform() checks it first and removes it
 * again if nothing could be saved. SQLite itself copies the databases, while the registry is
 * copied as a plain file, and one failing item does not stop the others. Old days are pruned only
 * after a run that saved something, so a series of failures does not use up the older backups.
 */
#include "container/ContainerBackup.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "container/ReadOnlyDatabase.h"
#include "database/Statement.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The default location is evaluated at the call, so a diagnostic points to the caller and not to
// this helper.
void warn(std::string message, std::optional<std::string> hint = std::nullopt,
          std::source_location where = std::source_location::current()) {
    CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app, std::move(message),
                            std::move(hint), where);
}

// Before the first backup the folder does not exist and cannot be measured, so its parent is
// probed instead. An unknown capacity gives nullopt, which enoughRoom() accepts as room.
std::optional<uint64_t> availableCapacity(const fs::path& backups) {
    std::error_code error;
    const fs::path probe = fs::exists(backups, error) ? backups : backups.parent_path();
    const auto info = fs::space(probe, error);
    if (error || info.available == static_cast<uintmax_t>(-1)) return std::nullopt;
    return static_cast<uint64_t>(info.available);
}

} // namespace

fs::path ContainerBackup::backupsRoot(const fs::path& container) {
    return container.parent_path() / backupsFolderName;
}

void ContainerBackup::runAtLaunch(const std::optional<fs::path>& container) {
    if (!container) return;
    perform(*container, backupsRoot(*container));
}

// tm_year counts from 1900 and tm_mon from 0, so 126, 2 and 1 give "2026-03-01". The zero padding
// makes text order equal date order, which pruneOldDays() relies on.
std::string ContainerBackup::dayStamp(Date date) {
    const auto seconds = static_cast<std::time_t>(date.unixSeconds());
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

void ContainerBackup::perform(const fs::path& container, const fs::path& backups, Date day) {
    const std::string stamp = dayStamp(day);
    const fs::path dayFolder = backups / stamp;
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link under the day's name counts as
    // done.
    if (fs::exists(fs::symlink_status(dayFolder, error))) return;

    if (!hasRoom(container, backups)) {
        warn("Container backup skipped: not enough free space",
             "Free up disk space so the roster and blueprints keep being backed up");
        return;
    }
    fs::create_directories(dayFolder, error);
    if (error) {
        warn("Container backup: couldn't create today's folder");
        return;
    }

    int count = 0;
    for (const auto name : databaseNames)
        if (snapshot(name, container, dayFolder)) ++count;
    // One saved item is enough to keep the folder. With two databases written and no registry, the
    // day stays and is not tried again.
    if (copyRegistry(container, dayFolder)) {
        ++count;
    } else if (count == 0) {
        // An empty folder would mark the day as done.
        fs::remove_all(dayFolder, error);
        return;
    }
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                            fmt::format("Container backup {}: {} file(s)", stamp, count));
    pruneOldDays(backups);
}

bool ContainerBackup::snapshot(std::string_view name, const fs::path& container, const fs::path& dayFolder) {
    const fs::path source = container / name;
    std::error_code error;
    if (!fs::exists(source, error)) return false;
    // A plain file copy could miss changes still in the write-ahead log; a snapshot through a
    // connection includes them.
    Connection db = openDatabaseReadOnly(source);
    if (!db) {
        warn(fmt::format("Container backup: {} could not be opened for reading", name));
        return false;
    }
    // The target is bound, never spliced into the statement, whatever characters the path holds.
    Statement vacuum(db.handle(), "VACUUM INTO ?1");
    // VACUUM INTO refuses a target that already holds data, which is why perform() starts from a
    // new day folder. Only SQLITE_DONE means the copy is complete.
    const bool written = vacuum.ok() && vacuum.bindText(1, (dayFolder / name).string()) == SQLITE_OK &&
                         vacuum.step() == SQLITE_DONE;
    if (!written) warn(fmt::format("Container backup: {} could not be snapshotted", name));
    return written;
}

bool ContainerBackup::copyRegistry(const fs::path& container, const fs::path& dayFolder) {
    const fs::path source = container / registryFileName;
    std::error_code error;
    if (!fs::exists(source, error)) return false;
    // The copy gets its real name only once it is complete, so an interrupted one is not mistaken
    // for a registry.
    const fs::path partial = dayFolder / (std::string(registryFileName) + ".partial");
    fs::remove(partial, error);
    error.clear();
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(partial, dayFolder / registryFileName, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        warn("Container backup: the project registry could not be copied");
        return false;
    }
    return true;
}

// The comparison is strict: databases of 50 MB need more than 500 MB free, and exactly 500 MB is
// refused.
bool ContainerBackup::enoughRoom(uint64_t databaseBytes, std::optional<uint64_t> availableBytes) {
    if (databaseBytes < 1 || !availableBytes) return true;
    return kRoomFactor * databaseBytes < *availableBytes;
}

bool ContainerBackup::hasRoom(const fs::path& container, const fs::path& backups) {
    uint64_t total = 0;
    for (const auto name : databaseNames) {
        std::error_code error;
        const auto size = fs::file_size(container / name, error);
        // A database that is missing or cannot be measured adds nothing to the total.
        if (!error) total += size;
    }
    if (total < 1) return true;
    return enoughRoom(total, availableCapacity(backups));
}

// Checks the shape, not the calendar: "2026-99-99" passes, "2026-3-01" does not. The cast is
// needed because isdigit is undefined for negative char values.
bool ContainerBackup::isDayName(std::string_view name) {
    if (name.size() != 10) return false;
    for (const char c : name)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-')) return false;
    return name[4] == '-' && name[7] == '-' && std::count(name.begin(), name.end(), '-') == 2;
}

void ContainerBackup::pruneOldDays(const fs::path& backups) {
    std::vector<std::string> days;
    std::error_code error;
    for (fs::directory_iterator it(backups, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isDayName(name)) days.push_back(name);
    }
    // A listing that broke off could be missing the newest days, so nothing is deleted on the
    // strength of it.
    if (error) return;
    std::sort(days.begin(), days.end());
    if (days.size() <= static_cast<size_t>(kKeptDays)) return;
    // With nine days and seven kept, the indexes 0 and 1 go, the two oldest. Adding on the left
    // avoids an unsigned subtraction that could wrap.
    for (size_t i = 0; i + kKeptDays < days.size(); ++i) {
        const fs::path folder = backups / days[i];
        std::error_code ignored;
        // A link or plain file that happens to be named like a day is left alone.
        if (fs::is_directory(fs::symlink_status(folder, ignored))) fs::remove_all(folder, ignored);
    }
}

} // namespace vantorel
