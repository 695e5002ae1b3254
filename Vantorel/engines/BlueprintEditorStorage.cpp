/*
 * Hands the blueprint editor its storage. Category and moment calls pass straight through to the
 * database, while the one draft is a file in the folder that holds the database file. Saving,
 * loading and deleting the draft each work out its path anew through draftPath(), so they cannot
 * disagree about where it is.
 */
#include "engines/BlueprintEditorStorage.h"

#include "database/DatabaseManager.h"
#include "diagnostics/DiagnosticEvent.h"
#include "engines/BlueprintFile.h"

namespace vantorel {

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

std::filesystem::path BlueprintEditorStorage::draftPath() const {
    // A database at /data/app.db puts the draft at /data/ plus kDraftFileName.
    return std::filesystem::path(database_.databasePath()).parent_path() / kDraftFileName;
}

void BlueprintEditorStorage::saveDraftBlueprint(const Blueprint& blueprint) {
    // Beside the target with ".partial", then renamed: a failed write leaves the old draft whole.
    if (const auto written = BlueprintFile::write(blueprint, draftPath()); !written)
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::database,
                                "Failed to write the blueprint draft (" + written.error() + ")");
}

std::optional<Blueprint> BlueprintEditorStorage::loadDraftBlueprint() {
    std::error_code ec;
    // With an error code passed, a failed check does not throw but counts as no draft.
    if (!std::filesystem::exists(draftPath(), ec)) return std::nullopt;
    auto draft = BlueprintFile::read(draftPath());
    // A draft that cannot be read looks to the caller like none; the file stays where it is.
    if (!draft) return std::nullopt;
    return std::move(*draft);
}

void BlueprintEditorStorage::deleteDraftBlueprint() {
    std::error_code ignored;
    std::filesystem::remove(draftPath(), ignored);
}

} // namespace vantorel
