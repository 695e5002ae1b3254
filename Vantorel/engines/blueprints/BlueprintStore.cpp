#include "engines/blueprints/BlueprintStore.h"

#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintChangeNotifier.h"

namespace vantorel {

namespace {

// The result unchanged, announced when it is a success.
template <typename Result>
Result announced(Result result) {
    if (result) BlueprintChangeNotifier::post();
    return result;
}

} // namespace

BlueprintStore BlueprintStore::standard(DatabaseManager& database) {
    DatabaseManager* db = &database;
    BlueprintStore store;
    store.read = [db] { return db->getBlueprints(); };
    store.save = [db](const Blueprint& b) { return announced(db->saveBlueprint(b)); };
    // An id no longer stored fails here (and announces nothing) instead of passing as saved.
    store.update = [db](const Blueprint& b) { return announced(db->updateBlueprint(b)); };
    store.remove = [db](const std::string& id) { return announced(db->deleteBlueprint(id)); };
    store.setDefault = [db](const std::string& id) { return announced(db->setDefaultBlueprint(id)); };
    store.find = [db](const std::string& id) { return db->getBlueprint(id); };
    return store;
}

} // namespace vantorel
