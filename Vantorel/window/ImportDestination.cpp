/*
 * Pairs a database with the id of the game that receives imported moments, then hands both to an
 * importer. The two factories differ in who holds the database: windowGame borrows the window's,
 * newGame keeps its own connection. Callers run the import first and call finish afterwards.
 */
#include "window/ImportDestination.h"

#include "database/DatabaseManager.h"
#include "support/Date.h"
#include "window/ProjectContext.h"

namespace vantorel {

ImportDestination::ImportDestination(DatabaseManager* database, std::optional<BundleConnection> own, std::string gameId)
    : database_(database), own_(std::move(own)), gameId_(std::move(gameId)) {
    // Reads the member because the parameter `own` has already been moved from; an own connection
    // overrides whatever pointer was passed.
    if (own_) database_ = &own_->database();
}

ImportDestination ImportDestination::windowGame(ProjectContext& context, std::string gameId) {
    return ImportDestination(&context.database(), std::nullopt, std::move(gameId));
}

std::expected<ImportDestination, DatabaseError>
ImportDestination::newGame(const std::filesystem::path& databasePath, const std::string& projectId,
                           const std::string& name) {
    auto opened = BundleConnection::opening(databasePath);
    if (!opened) return std::unexpected(opened.error());
    auto game = opened->database().createGame(projectId, name, 0, Date::now(), GameVideoMode::angles);
    // Returning here destroys `opened`, so a failed game creation leaves no connection behind.
    if (!game) return std::unexpected(game.error());
    return ImportDestination(nullptr, std::move(*opened), std::move(*game));
}

std::expected<QString, QString> ImportDestination::run(const ProjectImportExport::Importer& importer,
                                                       const std::filesystem::path& url,
                                                       const ProjectImportExport::ImportRequest& request) const {
    auto outcome = importer(ImportStore(database_), url, gameId_, request);
    if (!outcome) return std::unexpected(outcome.error());
    return outcome->message;
}

// Does nothing for a window's game, whose connection belongs to the window.
void ImportDestination::finish() const {
    if (own_) own_->checkpoint();
}

} // namespace vantorel
