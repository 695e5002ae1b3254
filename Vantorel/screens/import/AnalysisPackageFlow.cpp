/*
 * Writes an analysis out as a package folder and reads such a folder back in. exportAnalysis and
 * importPackage handle the panels and alerts, while exportAnalysisTo and importPackageFrom do the
 * work and hand back a result or a text ready to show. The work runs through WorkerProgress, whose
 * run returns the worker's result, so the closures may refer to locals. An import first prepares
 * the package in a scratch folder, then settles a clash with an existing analysis, and enters the
 * result in the registry only after the transfer has succeeded.
 */
#include "screens/import/AnalysisPackageFlow.h"

#include <set>

#include <QCoreApplication>

#include "support/DiagnosticEvent.h"
#include "engines/tagging/ImportStore.h"
#include "package/PackageTransfer.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "screens/import/WorkerProgress.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;
using AnalysisPackage::Failure;

namespace {

// Bounds both searches for a free name. Past it freeFolder returns its last candidate and
// freeAnalysisName the plain name.
constexpr int kMaxPackageNameSuffix = 999;

QString failureText(const Failure& failure) { return QString::fromStdString(failure.message(AppLanguage::currentLocale())); }

std::string appVersion() { return QCoreApplication::applicationVersion().toStdString(); }

// The first free "<name>.vantorel", "<name> 2.vantorel" … in `folder`.
fs::path freeFolder(const fs::path& folder, const std::string& name) {
    // The stem is cut off by length, so this relies on bundleFileName returning a name that ends
    // in ".vantorel".
    const std::string base = ProjectManager::bundleFileName(name);
    const std::string stem = base.substr(0, base.size() - std::string(".vantorel").size());
    std::error_code ec;
    fs::path candidate = folder / base;
    // symlink_status does not follow links, so a dangling link also counts as taken. With
    // "Cup.vantorel" present, the next candidate is "Cup 2.vantorel".
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)) && n <= kMaxPackageNameSuffix; ++n)
        candidate = folder / (stem + " " + std::to_string(n) + ".vantorel");
    return candidate;
}

// The first of "<name>", "<name> (2)" … that no analysis of this computer is called.
std::string freeAnalysisName(const std::string& name) {
    // Names are compared exactly, case included. With "Cup" and "Cup (2)" registered, the result
    // is "Cup (3)".
    std::set<std::string> taken;
    for (const auto& entry : ProjectManager::shared().readRegistry()) taken.insert(entry.name);
    for (int n = 1; n <= kMaxPackageNameSuffix; ++n) {
        const std::string candidate = n == 1 ? name : name + " (" + std::to_string(n) + ")";
        if (!taken.contains(candidate)) return candidate;
    }
    return name;
}

// A folder of this task's own under the temporary directory, removed with the value.
struct Scratch {
    // Only picks a path and creates nothing. The fresh UUID keeps simultaneous transfers apart,
    // and the destructor clears up on early returns as well.
    fs::path path = fs::temp_directory_path() / ("vantorel-package-" + newUuidString());
    ~Scratch() { AnalysisPackage::removeQuietly(path); }
};

// Both callbacks keep a reference to `progress`, so it must outlive the transfer that uses them:
// one passes the fraction on, the other is asked whether the user cancelled.
PackageTransfer::Observer observing(WorkerProgress& progress) {
    return {[&progress](AnalysisPackage::Progress p) { progress.report(p.fraction()); },
            [&progress] { return progress.isCancelled(); }};
}

AnalysisPackageFlow::Conflict defaultAskAboutConflict(const QString& name, QWidget* parent) {
    const int choice = Alerts::present(Alert{
        AppLanguage::string("This analysis is already on this computer"),
        AppLanguage::string("“%@” is already here. Replace it with the package’s version, or keep both?", std::nullopt,
                            {name.toStdString()}),
        Alert::Style::warning,
        {AppLanguage::string("Keep Both"), AppLanguage::string("Replace"), AppLanguage::string("Cancel")},
        0,
        parent});
    // The numbers are positions in the button list above, so reordering the buttons means changing
    // them too. Anything but 0 or 1 counts as cancelling.
    if (choice == 0) return AnalysisPackageFlow::Conflict::keepBoth;
    if (choice == 1) return AnalysisPackageFlow::Conflict::replace;
    return AnalysisPackageFlow::Conflict::cancel;
}

} // namespace

// importPackageFrom asks through this variable, so assigning another function replaces the alert.
std::function<AnalysisPackageFlow::Conflict(const QString&, QWidget*)> AnalysisPackageFlow::askAboutConflict =
    defaultAskAboutConflict;

// ---- Export ----

std::expected<fs::path, QString> AnalysisPackageFlow::exportAnalysisTo(const ImportStore& analysis,
                                                                       const std::string& projectId,
                                                                       const std::string& name, const fs::path& folder,
                                                                       QWidget* parent) {
    // The name is settled before the work starts and is new in `folder`, which is what allows the
    // whole destination to be removed after a failure.
    const fs::path destination = freeFolder(folder, name);
    Scratch scratch;
    WorkerProgress progress(AppLanguage::string("Exporting the analysis package…"), parent, true);
    const auto failure = progress.run([&] {
        return analysis.exportAnalysis(projectId, destination, scratch.path, appVersion(), observing(progress));
    });
    // The worker returns a failure or nothing, so an empty value means success.
    if (!failure) return destination;
    // The folder is new and unfinished: nothing in it is worth keeping.
    AnalysisPackage::removeQuietly(destination);
    // The log is in English whatever the user's language; the returned text follows the current
    // locale.
    ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                    "analysis package not written: " + failure->message("en"));
    return std::unexpected(failureText(*failure));
}

void AnalysisPackageFlow::exportAnalysis(ProjectContext& context, QWidget* parent) {
    const auto projectId = context.navigationState().currentProjectId();
    if (!projectId) return Alerts::tell(AppLanguage::string("Export Failed"), AppLanguage::string("No project is currently open"),
                                        Alert::Style::warning, parent);
    const std::string name = context.navigationState().currentProjectName().value_or("Analysis");
    FilePanel panel;
    panel.message = AppLanguage::string("Choose where to save the analysis package");
    panel.prompt = AppLanguage::string("Export");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.parent = parent;
    // The panel is answered later, when either object may be gone. A vanished context ends the
    // export silently; a vanished window only leaves the progress and alerts with a null parent.
    QPointer<ProjectContext> guarded(&context);
    QPointer<QWidget> window(parent);
    FilePanels::present(panel, [guarded, window, id = *projectId, name](std::optional<fs::path> folder) {
        if (!folder || !guarded) return;
        const auto written = exportAnalysisTo(guarded->importStore(), id, name, *folder, window);
        if (!written) return Alerts::tell(AppLanguage::string("Export Failed"), written.error(), Alert::Style::warning, window);
        const int choice = Alerts::present(Alert{
            AppLanguage::string("Export Successful"),
            AppLanguage::string("“%@” was saved as an analysis package.", std::nullopt, {name}),
            Alert::Style::informational,
            {AppLanguage::string("OK"), AppLanguage::string("Show in Folder")},
            0,
            window});
        // Index 1 is "Show in Folder"; `written` is the folder really used, possibly with a number
        // added.
        if (choice == 1) ProjectImportExport::showInFolder(*written);
    });
}

// ---- Import ----

std::expected<std::optional<std::string>, QString> AnalysisPackageFlow::importPackageFrom(const fs::path& package,
                                                                                          QWidget* parent) {
    // Declared first and so destroyed last: the folder given to prepare stays until the transfer
    // below has ended.
    Scratch scratch;
    // Called on the spot, so the progress display is gone before the conflict question comes up.
    auto prepared = [&] {
        WorkerProgress progress(AppLanguage::string("Reading the analysis package…"), parent);
        return progress.run([&] { return AnalysisPackage::prepare(package, scratch.path); });
    }();
    if (!prepared) return std::unexpected(failureText(prepared.error()));
    ProjectManager& manager = ProjectManager::shared();

    std::optional<fs::path> existing = manager.findProjectBundlePath(prepared->projectId);
    std::error_code ec;
    // A registered bundle without its database, or one that cannot be looked up, counts as absent:
    // no question is asked and the package comes in as a new analysis.
    if (existing && !fs::exists(*existing / AnalysisPackage::kDatabaseName, ec)) existing.reset();
    bool replacing = false;
    if (existing) {
        switch (askAboutConflict(QString::fromStdString(prepared->name), parent)) {
        // An empty optional is a cancelled import, as opposed to an error.
        case Conflict::cancel: return std::nullopt;
        case Conflict::replace: replacing = true; break;
        case Conflict::keepBoth: {
            const std::string name = freeAnalysisName(prepared->name);
            WorkerProgress progress(AppLanguage::string("Reading the analysis package…"), parent);
            auto second = progress.run([&] { return prepared->preparingSecondCopy(name); });
            if (!second) return std::unexpected(failureText(second.error()));
            // The second copy takes the package's place, so the id and name used below are its
            // own.
            prepared = std::move(second);
            break;
        }
        }
    }
    // Replacing works on the existing bundle, so an analysis shown in a window is refused. Checked
    // after the question, since keeping both leaves that bundle alone.
    if (replacing && ProjectContext::isOpenInAnyWindow(prepared->projectId))
        return std::unexpected(AppLanguage::string("“%@” is open in a window. Close it first, then replace it.",
                                                   std::nullopt, {prepared->name}));

    WorkerProgress progress(AppLanguage::string("Importing the analysis package…"), parent, true);
    // Replacing takes the package's name and the bundle's present folder. A new analysis needs two
    // searches, because a folder can be occupied by something the registry does not list.
    const std::string name = replacing ? prepared->name : freeAnalysisName(prepared->name);
    const fs::path bundle = replacing ? *existing : freeFolder(manager.projectsDirectory(), name);
    auto imported = progress.run([&]() -> std::expected<AnalysisPackage::ImportedAnalysis, Failure> {
        if (!replacing)
            return PackageTransfer::importAsNewBundle(bundle, *prepared, name, appVersion(), observing(progress));
        return ImportStore::replaceBundleAnalysis(bundle, *prepared, name, observing(progress));
    });
    if (!imported) {
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::importing,
                        "analysis package not imported: " + imported.error().message("en"));
        return std::unexpected(failureText(imported.error()));
    }
    // Reached only after a successful transfer, so a failed or cancelled one adds no entry. The id
    // is the one the import reports.
    manager.addToRegistry(imported->projectId, bundle, name);
    return imported->projectId;
}

void AnalysisPackageFlow::importPackage(QWidget* parent, std::function<void(const std::string&)> open) {
    FilePanel panel;
    panel.message = AppLanguage::string("Select an analysis package (a .vantorel folder) to import");
    panel.prompt = AppLanguage::string("Import");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.parent = parent;
    QPointer<QWidget> window(parent);
    FilePanels::present(panel, [window, open = std::move(open)](std::optional<fs::path> package) {
        if (!package) return;
        const auto imported = importPackageFrom(*package, window);
        if (!imported) return Alerts::tell(AppLanguage::string("Import Failed"), imported.error(), Alert::Style::warning, window);
        // Cancelled at the conflict question: no alert, and `open` is not called.
        if (!*imported) return;
        Alerts::tell(AppLanguage::string("Import Successful"), AppLanguage::string("The analysis package was imported."),
                     Alert::Style::informational, window);
        if (open) open(**imported);
    });
}

} // namespace vantorel
