#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Blueprint.h"
#include "records/Moment.h"
#include "records/MomentCategory.h"

namespace vantorel {

// What the blueprint editor needs of the window's database: the analysis's categories, the
// layers used on a game's moments, and the draft file beside the database.
class BlueprintEditorDatabase {
public:
    virtual ~BlueprintEditorDatabase() = default;

    // In sort order; empty when unreadable.
    virtual std::vector<MomentCategory> getCategories() = 0;
    virtual std::expected<MomentCategory, DatabaseError> createCategory(const std::string& name,
                                                                        const std::string& color) = 0;
    virtual bool deleteCategory(const std::string& categoryId) = 0;
    // With their layers; empty when unreadable.
    virtual std::vector<Moment> getMoments(const std::string& gameId) = 0;

    virtual void saveDraftBlueprint(const Blueprint& blueprint) = 0;
    // None when missing or not a blueprint.
    virtual std::optional<Blueprint> loadDraftBlueprint() = 0;
    virtual void deleteDraftBlueprint() = 0;
};

} // namespace vantorel
