/*
 * Walks the older folder and copies each file whose name is still free at the destination,
 * counting the results in one Outcome passed down the recursion. In each folder the databases and
 * their write-ahead files go before everything else. Files pass through copyFile(), which gives
 * them their final name only after a size check, so a run can be repeated and skips what is
 * already there.
 */
#include "container/LegacyContainerMigration.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The link itself is tested, so a dangling link also counts as a name already taken.
bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void copyTree(const fs::path& source, const fs::path& destination, LegacyContainerMigration::Outcome& outcome) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) return;

    // Databases go first, each with its write-ahead files, so a database never arrives without them.
    std::set<std::string> handled;
    for (const auto& name : names) {
        if (!endsWith(name, ".db")) continue;
        // For "teams.db" this marks "teams.db", "teams.db-wal" and "teams.db-shm", which keeps the
        // second loop from treating them as ordinary files.
        handled.insert({name, name + "-wal", name + "-shm"});
        // A write-ahead file belongs to its own database and could damage another, so when the
        // database exists its companions stay behind too. The whole set counts as one skip.
        if (pathExists(destination / name)) {
            ++outcome.skipped;
            continue;
        }
        for (const auto& companion : {name + "-wal", name + "-shm"})
            if (pathExists(source / companion)) LegacyContainerMigration::copyFile(source / companion, destination / companion, outcome);
        // The database goes last because its presence is what the check above takes to mean that
        // the set has arrived.
        LegacyContainerMigration::copyFile(source / name, destination / name, outcome);
    }

    for (const auto& name : names) {
        if (handled.contains(name) || endsWith(name, "-wal") || endsWith(name, "-shm")) continue;
        const fs::path item = source / name;
        // A link to a folder is not entered, so links that form a circle cannot make the recursion
        // endless.
        if (fs::is_directory(fs::symlink_status(item, error))) {
            fs::create_directories(destination / name, error);
            copyTree(item, destination / name, outcome);
        } else {
            LegacyContainerMigration::copyFile(item, destination / name, outcome);
        }
    }
}

} // namespace

// Adds exactly one to copied, skipped or failed on each call.
void LegacyContainerMigration::copyFile(const fs::path& source, const fs::path& destination, Outcome& outcome) {
    if (pathExists(destination)) {
        ++outcome.skipped;
        return;
    }
    // Staging in the same folder keeps the final rename within one file system, and the fresh id
    // keeps two runs from sharing a staging file.
    const fs::path staging =
        destination.parent_path() / ("." + destination.filename().string() + ".incoming-" + newUuidString());
    std::error_code error;
    auto fail = [&] {
        std::error_code ignored;
        fs::remove(staging, ignored);
        ++outcome.failed;
    };
    fs::create_directories(destination.parent_path(), error);
    if (error) return fail();
    fs::copy_file(source, staging, fs::copy_options::none, error);
    if (error) return fail();
    const auto sourceSize = fs::file_size(source, error);
    if (error) return fail();
    const auto stagedSize = fs::file_size(staging, error);
    // A copy cut short, or a source that changed size in between, shows up here and is discarded.
    if (error || stagedSize != sourceSize) return fail();
    // Another writer may have created the destination meanwhile: never replace it.
    if (pathExists(destination)) {
        std::error_code ignored;
        fs::remove(staging, ignored);
        ++outcome.skipped;
        return;
    }
    fs::rename(staging, destination, error);
    if (error) return fail();
    ++outcome.copied;
}

LegacyContainerMigration::Outcome LegacyContainerMigration::migrate(const fs::path& legacy, const fs::path& container) {
    Outcome outcome;
    std::error_code error;
    if (!fs::is_directory(legacy, error)) return outcome;
    copyTree(legacy, container, outcome);
    return outcome;
}

} // namespace vantorel
