#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/tagging/SportsCodeImporter.h"
#include "import/AnalysisImport.h"
#include "import/SportscodeDatabase.h"
#include "package/PackageTransfer.h"
#include "project/ProjectManager.h"

namespace vantorel {

class DatabaseManager;

// The way the import screens hand the analysis to the importers and exporters (analysis files,
// SportsCode XML, analysis packages, video files), so that they never reach the database; it keeps
// nothing but the database it was given, which may be none.
class ImportStore {
public:
    explicit ImportStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    // The videos folder of the bundle the database lives in; none for a database outside a bundle.
    std::optional<std::filesystem::path> videosDirectory() const;
    // Blocks: run it off the main thread (`PreparedAnalysisImport::commit`).
    std::expected<AnalysisImportSummary, AnalysisImportError>
    commitAnalysis(PreparedAnalysisImport& import, const std::string& gameId,
                   const PreparedAnalysisImport::CommitOptions& options) const;
    SportsCodeImporter sportsCodeImporter() const;
    std::expected<Sportscode::Document, SportscodeDatabase::ExportError>
    sportsCodeDocument(const std::string& gameId, const Sportscode::ExportOptions& options,
                       const std::optional<std::map<std::string, std::string>>& colors) const;
    // Blocks (`PackageTransfer::exportAnalysis`).
    std::optional<AnalysisPackage::Failure> exportAnalysis(const std::string& projectId,
                                                           const std::filesystem::path& destination,
                                                           const std::filesystem::path& scratch,
                                                           const std::string& appVersion,
                                                           const PackageTransfer::Observer& observer) const;
    // `ProjectManager::importVideos` and `ProjectManager::databaseOpenFlag` of `projects`.
    void importVideos(ProjectManager& projects, std::vector<std::filesystem::path> files, const std::string& gameId,
                      const ProjectBundle& bundle, VideoImportMode mode, std::optional<int64_t> sequenceOrder,
                      std::function<void(ProjectManager::ImportResult)> done) const;
    std::shared_ptr<bool> databaseOpenFlag(ProjectManager& projects) const;

    // The package's analysis in place of the one of the existing bundle `bundle`, over the bundle's
    // own database, leased for the time of the call (`PackageTransfer::importInto`). Blocks.
    static std::expected<AnalysisPackage::ImportedAnalysis, AnalysisPackage::Failure>
    replaceBundleAnalysis(const std::filesystem::path& bundle, const AnalysisPackage::Prepared& prepared,
                          const std::string& name, const PackageTransfer::Observer& observer);

private:
    DatabaseManager* database_;
};

} // namespace vantorel
