/*
 * Passes the blueprint editor's category, moment and draft calls straight on to the database
 * manager, changing neither arguments nor results; only removing the draft adds handling of its
 * own.
 */
#include "engines/blueprints/BlueprintEditorStorage.h"

#include "database/DatabaseManager.h"

namespace vantorel {

// Keeps a reference and owns nothing, so the database manager must outlive this object.
BlueprintEditorStorage::BlueprintEditorStorage(DatabaseManager& database) : database_(database) {}

std::vector<MomentCategory> BlueprintEditorStorage::getCategories() { return database_.getCategories(); }

std::expected<MomentCategory, DatabaseError> BlueprintEditorStorage::createCategory(const std::string& name,
                                                                                   const std::string& color) {
    return database_.createCategory(name, color);
}

bool BlueprintEditorStorage::deleteCategory(const std::string& categoryId) {
    return database_.deleteCategory(categoryId);
}

std::vector<Moment> BlueprintEditorStorage::getMoments(const std::string& gameId) {
    return database_.getMoments(gameId);
}

std::filesystem::path BlueprintEditorStorage::draftPath() const { return database_.draftBlueprintPath(); }

void BlueprintEditorStorage::saveDraftBlueprint(const Blueprint& blueprint) { database_.saveDraftBlueprint(blueprint); }

std::optional<Blueprint> BlueprintEditorStorage::loadDraftBlueprint() { return database_.loadDraftBlueprint(); }

void BlueprintEditorStorage::deleteDraftBlueprint() {
    // Nothing to remove is fine: the draft is gone either way.
    try {
        // Only file system errors are swallowed, which includes a removal that fails for another
        // reason than a missing file; other exceptions still reach the caller.
        database_.deleteDraftBlueprint();
    } catch (const std::filesystem::filesystem_error&) {
    }
}

} // namespace vantorel
