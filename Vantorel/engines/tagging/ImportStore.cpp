/*
 * Lends the held database to the importers and exporters, which do the work and whose results are
 * returned unchanged. The instance methods dereference the pointer untested, so a caller must
 * first find the store true in a bool test. Replacing a bundle's analysis is the exception: it is
 * static, ignores any held database and leases the one inside the given bundle.
 */
#include "engines/tagging/ImportStore.h"

#include "database/DatabaseManager.h"
#include "project/BundleConnection.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<fs::path> ImportStore::videosDirectory() const {
    const fs::path database(database_->databasePath());
    // The file name alone decides whether the database belongs to a bundle: "/a/b/project.db"
    // gives "/a/b/videos", any other name gives none. The folder is not looked up on disk, so a
    // returned path may not exist yet.
    if (database.filename() != "project.db") return std::nullopt;
    return database.parent_path() / "videos";
}

std::expected<AnalysisImportSummary, AnalysisImportError>
ImportStore::commitAnalysis(PreparedAnalysisImport& import, const std::string& gameId,
                            const PreparedAnalysisImport::CommitOptions& options) const {
    return import.commit(*database_, gameId, options);
}

SportsCodeImporter ImportStore::sportsCodeImporter() const { return SportsCodeImporter(*database_); }

std::expected<Sportscode::Document, SportscodeDatabase::ExportError>
ImportStore::sportsCodeDocument(const std::string& gameId, const Sportscode::ExportOptions& options,
                                const std::optional<std::map<std::string, std::string>>& colors) const {
    return SportscodeDatabase::document(*database_, gameId, options, colors);
}

std::optional<AnalysisPackage::Failure> ImportStore::exportAnalysis(const std::string& projectId,
                                                                    const fs::path& destination,
                                                                    const fs::path& scratch,
                                                                    const std::string& appVersion,
                                                                    const PackageTransfer::Observer& observer) const {
    return PackageTransfer::exportAnalysis(*database_, projectId, destination, scratch, appVersion, observer);
}

void ImportStore::importVideos(ProjectManager& projects, std::vector<fs::path> files, const std::string& gameId,
                               const ProjectBundle& bundle, VideoImportMode mode, std::optional<int64_t> sequenceOrder,
                               std::function<void(ProjectManager::ImportResult)> done) const {
    // The file list and the callback were taken by value, so they are moved on instead of copied;
    // neither may be used here after this call.
    projects.importVideos(std::move(files), gameId, bundle, *database_, mode, sequenceOrder, std::move(done));
}

std::shared_ptr<bool> ImportStore::databaseOpenFlag(ProjectManager& projects) const {
    return projects.databaseOpenFlag(*database_);
}

std::expected<AnalysisPackage::ImportedAnalysis, AnalysisPackage::Failure>
ImportStore::replaceBundleAnalysis(const fs::path& bundle, const AnalysisPackage::Prepared& prepared,
                                   const std::string& name, const PackageTransfer::Observer& observer) {
    // This local holds the lease until the function returns, so the import below runs entirely
    // under it. If no lease is obtained, the import is not started and the caller gets an
    // "unreadable" failure.
    auto database = BundleConnection::leasing(bundle / AnalysisPackage::kDatabaseName);
    if (!database)
        return std::unexpected(AnalysisPackage::Failure::plain(AnalysisPackage::Failure::Kind::unreadable));
    return PackageTransfer::importInto(database->database(), bundle, prepared, name, true, observer);
}

} // namespace vantorel
