#pragma once

#include <filesystem>

#include "engines/blueprints/BlueprintEditorDatabase.h"

namespace vantorel {

class DatabaseManager;

// The editor's database over the window's DatabaseManager: the analysis's categories and
// moments, and the draft file "blueprint_draft.json" beside the database file.
class BlueprintEditorStorage final : public BlueprintEditorDatabase {
public:
    // The manager must outlive the storage (the window's context holds both).
    explicit BlueprintEditorStorage(DatabaseManager& database);

    std::vector<MomentCategory> getCategories() override;
    std::expected<MomentCategory, DatabaseError> createCategory(const std::string& name,
                                                                const std::string& color) override;
    bool deleteCategory(const std::string& categoryId) override;
    std::vector<Moment> getMoments(const std::string& gameId) override;

    void saveDraftBlueprint(const Blueprint& blueprint) override;
    std::optional<Blueprint> loadDraftBlueprint() override;
    void deleteDraftBlueprint() override;

    // A seam: the storage test reads the draft file.
    std::filesystem::path draftPath() const;

private:
    DatabaseManager& database_;
};

} // namespace vantorel
