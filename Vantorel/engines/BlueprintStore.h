#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Blueprint.h"

namespace vantorel {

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
};

} // namespace vantorel
