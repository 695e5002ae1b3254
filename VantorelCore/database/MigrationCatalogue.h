#pragma once

#include <span>
#include <string_view>

namespace vantorel {

// One named step of the project database format. The name is stored in the ledger
// `schema_migrations` and must never change, or the step would run again on every database.
struct NamedMigration {
    std::string_view name;
    std::string_view sql;
};

// Every migration in the order it is applied (the list order, not the dates in the names).
std::span<const NamedMigration> migrationsInOrder();

// A migration that drops tables which may hold moments and recreates them empty.
struct DestructiveMigration {
    std::string_view name;
    std::span<const std::string_view> droppedTables;
};
std::span<const DestructiveMigration> migrationsThatDropMoments();

// A migration recorded as applied, without running, when `table` already has `column`.
struct PreMarkedMigration {
    std::string_view name;
    std::string_view table;
    std::string_view column;
};
PreMarkedMigration preMarkedMigration();

} // namespace vantorel
