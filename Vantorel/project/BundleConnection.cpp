/*
 * Gives one piece of work its own DatabaseManager in a value that can be moved but not copied.
 * Both factories return it only once the file has been leased or opened, and otherwise pass on the
 * database's error.
 */
#include "project/BundleConnection.h"

#include "database/DatabaseManager.h"

namespace vantorel {

BundleConnection::BundleConnection(std::unique_ptr<DatabaseManager> database) : database_(std::move(database)) {}
// A moved-from value holds no manager; it may only be destroyed or assigned to, as database() and
// checkpoint() dereference the pointer.
BundleConnection::BundleConnection(BundleConnection&&) noexcept = default;
BundleConnection& BundleConnection::operator=(BundleConnection&&) noexcept = default;
BundleConnection::~BundleConnection() = default;

std::expected<BundleConnection, DatabaseError> BundleConnection::leasing(const std::filesystem::path& path) {
    auto leased = DatabaseManager::leasing(path.string());
    if (!leased) return std::unexpected(leased.error());
    return BundleConnection(std::make_unique<DatabaseManager>(std::move(*leased)));
}

std::expected<BundleConnection, DatabaseError> BundleConnection::opening(const std::filesystem::path& path) {
    auto database = std::make_unique<DatabaseManager>(path.string());
    if (auto opened = database->openProjectConnection(path.string()); !opened) return std::unexpected(opened.error());
    return BundleConnection(std::move(database));
}

void BundleConnection::checkpoint() const { database_->checkpoint(); }

} // namespace vantorel
