/*
 * Imports an analysis file, folder or zip chosen on the home screen. If the window is showing a
 * game of an open project, the moments go into that game; otherwise a new project and game are
 * created, named after the file. Both cases fill the same target record, so that choosing the
 * importer, reporting the result and the follow-up are written once. For a new project the
 * follow-up opens it, after its database has been checkpointed.
 */
#include <QPointer>
#include <QTimer>

#include "engines/videoimport/GameStore.h"
#include "support/DiagnosticEvent.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"
#include "project/BundleConnection.h"
#include "project/ProjectManager.h"
#include "screens/home/HomeScreenView.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNameSuffix = 99;

// Where the imported moments go, and what follows the result alert.
struct ImportTarget {
    // Not owned: points into the open project's context or at the connection held in ownDatabase.
    DatabaseManager* database = nullptr;
    // Filled just for a newly created project. It keeps that connection open until the import has
    // ended.
    std::optional<BundleConnection> ownDatabase;
    std::string projectId;
    std::string gameId;
    std::function<void()> afterImport;
};

// Tries "Game", then "Game (2)" up to "Game (99)", which is 99 attempts at most. Any error other
// than a taken name ends the loop at once, and the last error is returned to the caller.
std::expected<ProjectBundle, ProjectError> createUniquelyNamed(const std::string& name) {
    auto& manager = ProjectManager::shared();
    auto created = manager.createProject(name, "General", std::nullopt);
    for (int n = 2; !created && created.error().kind() == ProjectError::Kind::projectAlreadyExists && n <= kMaxNameSuffix;
         ++n)
        created = manager.createProject(name + " (" + std::to_string(n) + ")", "General", std::nullopt);
    return created;
}

} // namespace

void HomeScreenView::openImportFilePicker() {
    FilePanel panel;
    panel.message = AppLanguage::string("Select an analysis file (CSV, JSON, XML), folder, or zip to import");
    panel.prompt = AppLanguage::string("Import");
    panel.nameFilters = {localized("Analysis files") + QStringLiteral(" (*.xml *.csv *.json *.zip *.tsv *.txt)")};
    panel.choosesFiles = true;
    panel.choosesDirectories = true;
    panel.parent = window();
    // The view may be destroyed while the panel is open; the guarded pointer is then null and the
    // choice is ignored.
    QPointer<HomeScreenView> self(this);
    FilePanels::present(panel, [self](std::optional<fs::path> url) {
        if (self && url) self->importChosenFile(*url);
    });
}

void HomeScreenView::importChosenFile(const fs::path& url) {
    ImportTarget target;
    // Both a project and a game must be current. A project screen without a selected game is
    // treated like the home screen and leads to a new project.
    const bool onProjectScreen = navigation_ && !navigation_->isOnHomeScreen() && navigation_->currentProjectId() &&
                                 navigation_->currentGameId();
    // The context can be null even on a project screen, and then a new project is created too.
    if (ProjectContext* context = navigation_ ? ProjectContext::context(*navigation_) : nullptr;
        onProjectScreen && context) {
        target.database = &context->database();
        target.projectId = *navigation_->currentProjectId();
        target.gameId = *navigation_->currentGameId();
        target.afterImport = [] {};
    } else {
        // The file's name without its extension: "game.csv" → "game", ".csv" → "".
        std::string name = url.filename().string();
        // Cuts at the last dot, so "final.v2.csv" gives "final.v2". A name left empty by this gets
        // the default below.
        if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        if (name.empty()) name = "Imported Analysis";
        auto created = createUniquelyNamed(name);
        if (!created) {
            Alerts::tell(AppLanguage::string("Failed to Create Project"),
                         QString::fromStdString(AppLanguage::message(created.error())), Alert::Style::warning, window());
            return;
        }
        auto opened = BundleConnection::opening(created->databasePath);
        // The connection moves into the target before anything takes its database address, so that
        // address stays valid for the import. Moving the value out does not clear `opened`, which
        // still tests true in the next statement.
        if (opened) target.ownDatabase = std::move(*opened);
        // A failed opening is passed on as the game's error, so one alert below covers both
        // failures.
        auto game = opened ? GameStore(&target.ownDatabase->database())
                                 .createGame(created->projectId, name, 0, Date::now(), GameVideoMode::angles)
                           : std::unexpected(opened.error());
        if (!game) {
            Alerts::tell(AppLanguage::string("Failed to Create Game"), QString::fromStdString(game.error().message()),
                         Alert::Style::warning, window());
            return;
        }
        target.database = &target.ownDatabase->database();
        target.projectId = created->projectId;
        target.gameId = *game;
        // Copied because `created` ends with this block, while the callback runs at the end of the
        // function.
        const std::string projectId = created->projectId;
        QPointer<HomeScreenView> self(this);
        // The first handler that is set wins; the window's own navigation is the last resort.
        target.afterImport = [self, projectId] {
            if (!self) return;
            if (self->actions_.onOpenProject)
                self->actions_.onOpenProject(projectId);
            else if (self->actions_.showImported)
                self->actions_.showImported(projectId);
            else if (self->navigation_)
                self->navigation_->openProject(projectId);
        };
    }

    std::string extension = url.extension().string();
    // The cast matters: passing a negative char to tolower is undefined. ".XML" becomes ".xml".
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Just the .xml extension selects the Sportscode importer; everything else, folders included,
    // goes to the analysis importer.
    const bool sportscode = extension == ".xml";
    auto request = sportscode ? ProjectImportExport::ImportRequest::sportscodeXML()
                              : ProjectImportExport::ImportRequest::analysisFile();
    const auto& importer = sportscode ? ProjectImportExport::sportscodeImporter : ProjectImportExport::analysisImporter;
    // The importer may be unset. The call is then replaced by an error text that takes the same
    // path as a failed import.
    std::expected<QString, QString> result =
        importer ? importer(ImportStore(target.database), url, target.gameId, request)
                 : std::unexpected(AppLanguage::string("Importing analysis files is not available in this version."));
    if (result) {
        Alerts::present(Alert{AppLanguage::string("Import Successful"), *result, Alert::Style::informational,
                              {AppLanguage::string("OK")}, 0, window()});
        NotificationCenter::shared().post(QStringLiteral("TagCreated"));
        NotificationCenter::shared().post(QStringLiteral("BlueprintChanged"));
    } else {
        Alerts::tell(AppLanguage::string("Import Failed"), result.error(), Alert::Style::warning, window());
    }
    // Done before the follow-up, which may open the same database through another connection. Both
    // steps also run after a failed import, so the new project still opens.
    if (target.ownDatabase) target.ownDatabase->checkpoint();
    target.afterImport();
}

} // namespace vantorel
