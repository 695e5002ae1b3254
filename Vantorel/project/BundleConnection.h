#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "database/DatabaseError.h"

namespace vantorel {

class DatabaseManager;

// A database instance of its own for an analysis's file, for work done apart from any window (a
// new analysis being filled by an import, a package replacing an analysis's content); a leased
// file stays open for as long as the value lives.
class BundleConnection {
public:
    // Leases the existing database file at `path` and opens it when it is not open yet.
    static std::expected<BundleConnection, DatabaseError> leasing(const std::filesystem::path& path);
    // Bound to `path`, with its project connection opened and made current: a new analysis's
    // freshly created file.
    static std::expected<BundleConnection, DatabaseError> opening(const std::filesystem::path& path);

    BundleConnection(BundleConnection&&) noexcept;
    BundleConnection& operator=(BundleConnection&&) noexcept;
    ~BundleConnection();

    DatabaseManager& database() const { return *database_; }
    // Writes what the file's log holds into the file itself, so that it stands alone on disk.
    void checkpoint() const;

private:
    explicit BundleConnection(std::unique_ptr<DatabaseManager> database);
    std::unique_ptr<DatabaseManager> database_;
};

} // namespace vantorel
