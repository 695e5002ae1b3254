/*
 * Gives tests a blueprint store that works on a vector instead of a database. The functions set by
 * memoryStore share one library, so a test can keep the pointer, set a fail flag or look at the
 * list while other code uses the store. A refused write returns before it changes or announces
 * anything; a successful one changes the list first and then posts, so a listener that reads at
 * once sees the new state.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "engines/blueprints/BlueprintChangeNotifier.h"
#include "engines/blueprints/BlueprintStore.h"

namespace vantorel::test {

// A blueprint library in memory, in the standard store's order (default first, then by name),
// announcing its changes as the standard store does; each operation can be made to fail.
struct MemoryBlueprintLibrary {
    std::vector<Blueprint> blueprints;
    bool failSave = false;
    bool failUpdate = false;
    bool failDelete = false;
    bool failSetDefault = false;
    std::atomic<int> reads = 0; // read from the thread the store is read on

    // Sorts a copy, so the list itself keeps its insertion order. Blueprints with equal names stay
    // in that order too.
    std::vector<Blueprint> sorted() const {
        auto out = blueprints;
        std::stable_sort(out.begin(), out.end(), [](const Blueprint& a, const Blueprint& b) {
            if (a.isDefault != b.isDefault) return a.isDefault;
            return a.name < b.name;
        });
        return out;
    }
};

inline BlueprintStore memoryStore(const std::shared_ptr<MemoryBlueprintLibrary>& lib) {
    BlueprintStore store;
    // Each function holds its own shared pointer, which keeps the library alive as long as the
    // store is.
    store.read = [lib] {
        ++lib->reads;
        return lib->sorted();
    };
    store.save = [lib](const Blueprint& b) -> std::expected<Blueprint, DatabaseError> {
        if (lib->failSave) return std::unexpected(DatabaseError::executionFailed("save refused"));
        // Saving an id that already exists replaces the entry instead of adding a second one.
        std::erase_if(lib->blueprints, [&](const Blueprint& x) { return x.id == b.id; });
        lib->blueprints.push_back(b);
        BlueprintChangeNotifier::post();
        return b;
    };
    store.update = [lib](const Blueprint& b) -> std::expected<Blueprint, DatabaseError> {
        if (lib->failUpdate) return std::unexpected(DatabaseError::executionFailed("update refused"));
        for (auto& x : lib->blueprints) {
            if (x.id != b.id) continue;
            // Only these fields and the time are taken over, so a changed default flag in the
            // argument is not stored. The fixed time lets a test predict the result.
            x.name = b.name;
            x.moments = b.moments;
            x.layers = b.layers;
            x.modifiedAt = Date::fromReferenceSeconds(1000);
            auto out = b;
            out.modifiedAt = x.modifiedAt;
            BlueprintChangeNotifier::post();
            return out;
        }
        return std::unexpected(DatabaseError::executionFailed("no such blueprint"));
    };
    store.remove = [lib](const std::string& id) -> std::expected<void, DatabaseError> {
        if (lib->failDelete) return std::unexpected(DatabaseError::executionFailed("delete refused"));
        // Removing an unknown id still succeeds and is announced.
        std::erase_if(lib->blueprints, [&](const Blueprint& x) { return x.id == id; });
        BlueprintChangeNotifier::post();
        return {};
    };
    store.setDefault = [lib](const std::string& id) -> std::expected<void, DatabaseError> {
        if (lib->failSetDefault) return std::unexpected(DatabaseError::executionFailed("refused"));
        // Leaves at most the named blueprint as default; an unknown id clears the flag everywhere.
        for (auto& x : lib->blueprints) x.isDefault = x.id == id;
        BlueprintChangeNotifier::post();
        return {};
    };
    return store;
}

} // namespace vantorel::test
