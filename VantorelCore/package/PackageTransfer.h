#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "package/AnalysisPackage.h"

namespace vantorel {

class DatabaseManager;

// The package operations put together the way a program uses them: one analysis of a bundle out
// into a package folder, and a prepared package into a bundle (its media copied in, its rows
// imported). Blocking; never on the database queue.
namespace PackageTransfer {

struct Observer {
    std::function<void(AnalysisPackage::Progress)> progress;
    std::function<bool()> isCancelled;
};

// Writes the analysis `projectId` of the bundle database `database` into the new package folder
// `destination`; `scratch` holds the staged database for the time of the call.
std::optional<AnalysisPackage::Failure> exportAnalysis(DatabaseManager& database, const std::string& projectId,
                                                       const std::filesystem::path& destination,
                                                       const std::filesystem::path& scratch,
                                                       const std::string& appVersion, const Observer& observer);

// Copies the package's media and carried folders into `bundle` and imports its rows into
// `database` (the bundle's "project.db") under `name`; files the import left unused in the bundle
// are removed after a replacing import.
std::expected<AnalysisPackage::ImportedAnalysis, AnalysisPackage::Failure>
importInto(DatabaseManager& database, const std::filesystem::path& bundle, const AnalysisPackage::Prepared& prepared,
           const std::string& name, bool replacing, const Observer& observer);

// A new bundle folder `bundle` (which must not exist) holding the package's analysis under `name`:
// its database, media, carried folders and "metadata.json". A failure removes the folder again.
std::expected<AnalysisPackage::ImportedAnalysis, AnalysisPackage::Failure>
importAsNewBundle(const std::filesystem::path& bundle, const AnalysisPackage::Prepared& prepared, const std::string& name,
                  const std::string& appVersion, const Observer& observer);

// The bundle path a packaged file is copied to ("videos/…" or "media/…").
std::string bundlePath(const AnalysisPackage::PackagedFile& file);

} // namespace PackageTransfer
} // namespace vantorel
