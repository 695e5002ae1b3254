#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Blueprint.h"

namespace vantorel {

class DatabaseManager;

// The one door to the blueprint library: five operations as closures, so that windows, the
// capture studio, the wizard and the editor can share a store or be handed another. The
// standard store announces every successful change as "BlueprintChanged"; a failure announces
// nothing.
struct BlueprintStore {
    std::function<std::vector<Blueprint>()> read; // the whole library; empty when unreadable
    std::function<std::expected<Blueprint, DatabaseError>(const Blueprint&)> save;
    std::function<std::expected<Blueprint, DatabaseError>(const Blueprint&)> update;
    std::function<std::expected<void, DatabaseError>(const std::string& id)> remove;
    std::function<std::expected<void, DatabaseError>(const std::string& id)> setDefault;

    // Optional quick reads for the editor's save, which otherwise decodes the whole library on
    // every edit: one entry by id (none when it is gone), and every entry's id and name.
    std::function<std::optional<Blueprint>(const std::string& id)> find;
    std::function<std::vector<std::pair<std::string, std::string>>()> names;

    // The store over the application-wide library of a database manager, which must outlive it.
    // Posts "BlueprintChanged" after each successful change.
    static BlueprintStore standard(DatabaseManager& database);

    // `find` when the store has it, else the entry of a full read.
    std::optional<Blueprint> entry(const std::string& id) const {
        if (find) return find(id);
        for (auto& b : read())
            if (b.id == id) return std::move(b);
        return std::nullopt;
    }
    // (id, name) of every entry.
    std::vector<std::pair<std::string, std::string>> allNames() const {
        if (names) return names();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : read()) out.emplace_back(b.id, b.name);
        return out;
    }
};

} // namespace vantorel
