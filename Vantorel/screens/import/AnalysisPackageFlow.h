#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace vantorel {

class ImportStore;
class ProjectContext;

// Exporting an analysis as a package folder and importing one as an analysis of this computer,
// each behind a progress window that can cancel. An incoming analysis that is already here is
// replaced or kept beside the one here under a free name, as the user chooses.
struct AnalysisPackageFlow {
    enum class Conflict { replace, keepBoth, cancel };

    // Asks what to do with an incoming analysis whose id is already here (replaceable in tests).
    static std::function<Conflict(const QString& name, QWidget* parent)> askAboutConflict;

    // File ▸ Export: asks for a folder, writes "<name>.vantorel" there and tells the outcome.
    static void exportAnalysis(ProjectContext& context, QWidget* parent);
    // The package folder written into `folder`, or the failure text.
    static std::expected<std::filesystem::path, QString> exportAnalysisTo(const ImportStore& analysis,
                                                                          const std::string& projectId,
                                                                          const std::string& name,
                                                                          const std::filesystem::path& folder,
                                                                          QWidget* parent);

    // File ▸ Import: asks for a package folder, imports it, tells the outcome and opens the analysis.
    static void importPackage(QWidget* parent, std::function<void(const std::string& projectId)> open);
    // The id of the analysis that now holds the package's content, the failure text, or none when
    // the user cancelled.
    static std::expected<std::optional<std::string>, QString> importPackageFrom(const std::filesystem::path& package,
                                                                                QWidget* parent);
};

} // namespace vantorel
