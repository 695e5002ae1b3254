#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <QString>

#include "database/DatabaseError.h"
#include "project/BundleConnection.h"
#include "window/ProjectImportExport.h"

namespace vantorel {

class DatabaseManager;
class ProjectContext;

// Where the moments of an imported analysis file go: a game of the window's analysis, or a new
// game of a freshly created analysis, held on a connection of its own until the import is done.
class ImportDestination {
public:
    // The window's analysis; it must outlive the destination.
    static ImportDestination windowGame(ProjectContext& context, std::string gameId);
    // A new game named `name` in the analysis whose database file is `databasePath`.
    static std::expected<ImportDestination, DatabaseError>
    newGame(const std::filesystem::path& databasePath, const std::string& projectId, const std::string& name);

    const std::string& gameId() const { return gameId_; }
    std::expected<QString, QString> run(const ProjectImportExport::Importer& importer, const std::filesystem::path& url,
                                        const ProjectImportExport::ImportRequest& request) const;
    // A new analysis's file is written out whole, so that it stands alone on disk.
    void finish() const;

private:
    ImportDestination(DatabaseManager* database, std::optional<BundleConnection> own, std::string gameId);

    DatabaseManager* database_;
    std::optional<BundleConnection> own_;
    std::string gameId_;
};

} // namespace vantorel
