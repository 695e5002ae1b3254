/*
 * Runs a window's analysis imports and its Sportscode XML export, from file panel to result
 * message. An import starts from an `ImportRequest`, which goes through the source chooser, waits
 * in `pendingImport` if the user must pick a game, and ends in `runImport`, whose outcome `report`
 * stores for the views. An export asks for a destination, waits in `pendingExportURL` until it is
 * confirmed or cancelled, then writes the file and shows an alert. Views follow both flows through
 * `changed()`. Panels, alerts, importers and the export writer are static function objects, so
 * they can be replaced without touching the flows.
 */
#include "window/ProjectImportExport.h"

#include <fstream>
#include <system_error>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "support/AtomicFile.h"
#include "services/NotificationCenter.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "ui/Alerts.h"
#include "ui/OpenExternally.h"
#include "window/ProjectContext.h"
#include "project/ProjectLog.h"
#include "records/Localized.h"
#include "support/Uuid.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

QString coreText(const char* key) { return QString::fromStdString(Localized::string(key)); }
QString trFormat(const char* key, const QString& argument) {
    return QString::fromStdString(Localized::formatted(key, Localized::currentLocale(), {argument.toStdString()}));
}

// A panel that takes a file or a folder: the toolkit's modes take one or the other. Open with a
// folder selected takes that folder; double-clicking a folder still goes into it.
class FileOrFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Closes at once only for a single selected folder other than the one on display. With /a
    // shown and /a/b selected, Open returns /a/b; if the selection is /a itself, or a file, the
    // toolkit's own handling decides. Without this, the existing-file mode would enter /a/b
    // instead of choosing it.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1) {
            const QFileInfo info(chosen.front());
            if (info.isDir() && QDir(info.absoluteFilePath()) != directory()) return done(QDialog::Accepted);
        }
        QFileDialog::accept();
    }
};

// Returns as soon as the panel is shown; `done` runs later, when the user closes it. The panel
// deletes itself, so nobody keeps the pointer.
void defaultChooseImportSource(const ProjectImportExport::ImportRequest& request,
                               std::function<void(std::optional<fs::path>)> done) {
    ProjectImportExport::importSourceDialog(request, std::move(done))->show();
}

void defaultChooseExportDestination(const QString& suggestedName, std::function<void(std::optional<fs::path>)> done) {
    auto* dialog = new QFileDialog(nullptr, coreText("Export to Sportscode-compatible XML"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(FilePanels::proposedFolder());
    dialog->setLabelText(QFileDialog::FileName, coreText("Export As:"));
    dialog->setNameFilter(QStringLiteral("XML (*.xml)"));
    dialog->setDefaultSuffix(QStringLiteral("xml"));
    dialog->selectFile(suggestedName);
    // `finished` comes after both acceptance and cancelling, so `done` gets a path or nullopt and
    // the caller need not watch for a cancel separately. The lambda owns `done`, since this
    // function has returned by then.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const auto files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) return done(std::nullopt);
        done(fs::path(files.front().toStdString()));
    });
    dialog->show();
}

// Blocks until the alert is dismissed. True only when a successful export's "Show in Folder" was
// clicked; a failure has no such button and so gives false.
bool defaultShowExportAlert(const QString& title, const QString& text, bool success) {
    QMessageBox alert(success ? QMessageBox::Information : QMessageBox::Warning, title, text);
    QPushButton* show = success ? alert.addButton(coreText("Show in Folder"), QMessageBox::ActionRole) : nullptr;
    alert.addButton(coreText("OK"), QMessageBox::AcceptRole);
    alert.exec();
    return show != nullptr && alert.clickedButton() == show;
}

// The desktop's file manager (freedesktop's FileManager1) with the file selected, or with the
// folder opened when the export is a folder; the folder alone where no file manager answers.
void defaultShowInFolder(const fs::path& target) {
    // The error-code overload does not throw: a target that can't be examined counts as a file,
    // and its parent folder is used in the fallback below.
    std::error_code error;
    const bool isFolder = fs::is_directory(target, error);
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(target.string())).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    // The interface takes a list of URIs and a startup id, in that order; the id is left empty.
    call << QStringList{uri} << QString();
    // Waits at most 3000 ms. An error reply or a timeout is not a `ReplyMessage`, so both fall
    // through to opening the folder.
    if (QDBusConnection bus = QDBusConnection::sessionBus(); bus.isConnected())
        if (bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage) return;
    ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                    "show in folder: no file manager answered; opening the folder");
    ProjectImportExport::openFolder(isFolder ? target : target.parent_path());
}

// Through the desktop's opener, whose exit status says whether anything opened the folder.
void openFolderWithTheDesktop(const fs::path& folder) {
    openExternally(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

} // namespace

// Empty until something installs a writer; until then an export ends as `unavailable`.
SportsCodeExport::Writer SportsCodeExport::writer;

// Only `writeFailed` and `failed` use `detail`; the other kinds have fixed texts.
QString SportsCodeExport::Error::message() const {
    switch (kind) {
    case Kind::writeFailed: return trFormat("Failed to write file: %@", QString::fromStdString(detail));
    case Kind::noProject: return coreText("No project is currently open");
    case Kind::noGame: return coreText("No game selected");
    case Kind::noData: return coreText("No moments/tags to export");
    case Kind::unavailable: return coreText("Sportscode export isn't available in this version.");
    case Kind::failed: return trFormat("Couldn't gather the moments to export: %@", QString::fromStdString(detail));
    }
    return {};
}

// Both importers start empty. `runImport` picks between them by file extension and reports the
// import as not available while the one it needs is unset.
ProjectImportExport::Importer ProjectImportExport::analysisImporter;
ProjectImportExport::Importer ProjectImportExport::sportscodeImporter;
std::function<void(const ProjectImportExport::ImportRequest&, std::function<void(std::optional<fs::path>)>)>
    ProjectImportExport::chooseImportSource = defaultChooseImportSource;
std::function<void(const QString&, std::function<void(std::optional<fs::path>)>)>
    ProjectImportExport::chooseExportDestination = defaultChooseExportDestination;
std::function<bool(const QString&, const QString&, bool)> ProjectImportExport::showExportAlert = defaultShowExportAlert;
std::function<void(const fs::path&)> ProjectImportExport::showInFolder = defaultShowInFolder;
std::function<void(const fs::path&)> ProjectImportExport::openFolder = openFolderWithTheDesktop;
std::function<void(const QString&)> ProjectImportExport::post = [](const QString& name) {
    NotificationCenter::shared().post(name);
};
// Called by the constructor for an object that has a context, so it must be set before that object
// is made.
std::function<void(ProjectImportExport&, ProjectContext&)> ProjectImportExport::presenter;

// Returns the dialog without showing it; the caller does that. It deletes itself on closing, so
// the pointer must not be used afterwards.
QFileDialog* ProjectImportExport::importSourceDialog(const ImportRequest& request,
                                                     std::function<void(std::optional<fs::path>)> done) {
    const bool either = request.choosesFiles && request.choosesDirectories;
    auto* dialog = either ? new FileOrFolderDialog(nullptr, request.message) : new QFileDialog(nullptr, request.message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (either) dialog->setOption(QFileDialog::DontUseNativeDialog); // a native panel would not ask our accept()
    // Directory mode is for requests that take folders only. When files and folders are both
    // allowed the mode is existing file, and `FileOrFolderDialog` adds the folders.
    dialog->setFileMode(request.choosesDirectories && !request.choosesFiles ? QFileDialog::Directory
                                                                            : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    if (request.prompt) dialog->setLabelText(QFileDialog::Accept, *request.prompt);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const auto files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) return done(std::nullopt);
        done(fs::path(files.front().toStdString()));
    });
    return dialog;
}

// ---- Requests ----

ProjectImportExport::ImportRequest ProjectImportExport::ImportRequest::analysisFile() {
    // The blueprint is named after the path without its last extension: derby.csv gives "Imported
    // from derby". A folder called round.2 loses its ending too and gives "Imported from round".
    ImportRequest r;
    r.nameFilters = {localized("Analysis files") + QStringLiteral(" (*.xml *.csv *.json *.zip *.tsv *.txt)")};
    r.choosesFiles = true;
    r.choosesDirectories = true;
    r.message = coreText("Select an analysis file (CSV, JSON, XML) or folder to import");
    r.blueprintName = [](const fs::path& url) { return "Imported from " + url.stem().string(); };
    r.failurePrefix = coreText("Import failed");
    r.asksWhichGame = true;
    r.gamePickerPrompt = coreText("Choose which game to import into:");
    r.resultTitle = coreText("Import Result");
    r.noProjectMessage = coreText("Please open a project and game first before importing.");
    return r;
}

ProjectImportExport::ImportRequest ProjectImportExport::ImportRequest::sportscodeXML() {
    ImportRequest r;
    r.nameFilters = {QStringLiteral("XML (*.xml)")};
    r.message = coreText("Select a Sportscode XML file to import");
    r.blueprintName = [](const fs::path&) { return std::string("Imported from Sportscode"); };
    r.failurePrefix = coreText("Import failed");
    r.asksWhichGame = true;
    r.gamePickerPrompt = coreText("Choose which game to import the XML into:");
    r.resultTitle = coreText("Sportscode Import");
    r.noProjectMessage = coreText("Please open a project and game first before importing XML.");
    return r;
}

// `formatName` is captured by value because the request is copied into callbacks that outlive this
// call.
ProjectImportExport::ImportRequest ProjectImportExport::ImportRequest::namedFile(const QString& formatName,
                                                                                  QStringList nameFilters) {
    ImportRequest r;
    r.nameFilters = std::move(nameFilters);
    r.message = trFormat("Select a %@ file to import", formatName);
    r.blueprintName = [formatName](const fs::path&) { return "Imported from " + formatName.toStdString(); };
    r.failurePrefix = trFormat("Failed to import %@", formatName);
    r.gamePickerPrompt = coreText("Choose which game to import into:");
    // Every file import's result carries the one title the XML import gives it.
    r.resultTitle = coreText("Sportscode Import");
    r.noProjectMessage = coreText("Please open a project and game first before importing.");
    return r;
}

// Uses the full folder name, not the stem, so a folder called round.2 gives "Imported from
// round.2". `alwaysRefreshesBlueprints` makes `runImport` announce a blueprint change even if the
// importer created none.
ProjectImportExport::ImportRequest ProjectImportExport::ImportRequest::synergyFolder() {
    ImportRequest r;
    r.choosesFiles = false;
    r.choosesDirectories = true;
    r.message = coreText("Select a Synergy export folder to import");
    r.prompt = coreText("Import");
    r.blueprintName = [](const fs::path& url) { return "Imported from " + url.filename().string(); };
    r.asksAboutRoster = true;
    r.failurePrefix = coreText("Import failed");
    r.alwaysRefreshesBlueprints = true;
    r.gamePickerPrompt = coreText("Choose which game to import into:");
    r.resultTitle = coreText("Sportscode Import");
    r.noProjectMessage = coreText("Please open a project and game first before importing.");
    return r;
}

// ---- Imports ----

ProjectImportExport::ProjectImportExport(ProjectContext* context)
    : resultTitle(coreText("Import Result")), context_(context) {
    // Comes after the members are initialised, so the presenter receives a usable object.
    if (presenter && context) presenter(*this, *context);
}

// Title and message are both set before the signal, so a listener never sees a new title with an
// old message.
void ProjectImportExport::report(const QString& title, const QString& message) {
    resultTitle = title;
    resultMessage = message;
    emit changed();
}

void ProjectImportExport::beginImport(const ImportRequest& request) {
    ProjectContext* context = context_;
    if (context == nullptr || !context->navigationState().currentProjectId() ||
        !context->navigationState().currentGameId())
        return report(request.resultTitle, request.noProjectMessage);
    // The chooser may answer after the window has dropped this object; the guarded pointer turns
    // that late answer into nothing.
    QPointer<ProjectImportExport> self(this);
    chooseImportSource(request, [self, request](std::optional<fs::path> url) {
        if (!url || !self || !self->context_) return;
        ProjectContext* context = self->context_;
        // With several games the import is parked, and no importer runs until
        // `resumePendingImport` supplies a game id.
        if (request.asksWhichGame && context->navigationState().hasSeveralGames()) {
            self->pendingImport = PendingImport{newUuidString(), *url, request};
            emit self->changed();
            return;
        }
        // Read again here, not taken from before the panel opened, because the user may have moved
        // to another game or left it meanwhile.
        const auto gameId = context->navigationState().currentGameId();
        if (!gameId) return;
        self->runImport(*url, *gameId, request);
    });
}

void ProjectImportExport::resumePendingImport(const PendingImport& pending, const std::string& gameId) {
    pendingImport.reset();
    emit changed();
    runImport(pending.url, gameId, pending.request);
}

// Drops the parked import before any importer has seen the file, so the database is unchanged.
void ProjectImportExport::cancelPendingImport() {
    pendingImport.reset();
    emit changed();
}

// The extension, not the kind of request, selects the importer: Match.XML chosen through the
// general analysis panel still goes to `sportscodeImporter`, while folders and other files go to
// `analysisImporter`.
void ProjectImportExport::runImport(const fs::path& url, const std::string& gameId, const ImportRequest& request) {
    ProjectContext* context = context_;
    if (context == nullptr || !context->navigationState().currentProjectId()) return;
    std::string extension = url.extension().string();
    // The cast to unsigned char is required: `std::tolower` is undefined for negative values,
    // which non-ASCII bytes can be.
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool xml = extension == ".xml";
    const Importer& importer = xml ? sportscodeImporter : analysisImporter;
    // XML files get the general prefix even when the request carries a format-specific one.
    const QString prefix = xml ? localized("Import failed") : request.failurePrefix;
    if (!importer)
        return report(request.resultTitle,
                      prefix + QStringLiteral(": ") + coreText("This kind of import isn't available in this version."));
    auto outcome = importer(context->importStore(), url, gameId, request);
    if (!outcome) return report(request.resultTitle, prefix + QStringLiteral(": ") + outcome.error());
    report(request.resultTitle, outcome->message);
    // Posted only after a successful import, so listeners reload data that is already stored.
    post(QStringLiteral("TagCreated"));
    // A CSV import that created no blueprint posts only "TagCreated"; an XML import posts both.
    if (xml || request.alwaysRefreshesBlueprints || outcome->createdBlueprint) post(QStringLiteral("BlueprintChanged"));
}

// ---- SportsCode export ----

void ProjectImportExport::exportToSportscode() {
    ProjectContext* context = context_;
    if (context == nullptr || !context->navigationState().currentProjectId() ||
        !context->navigationState().currentGameId()) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No project or game open for export");
        return;
    }
    const QString name = QString::fromStdString(context->navigationState().currentProjectName().value_or(""));
    QPointer<ProjectImportExport> self(this);
    chooseExportDestination(name + QStringLiteral(".xml"), [self](std::optional<fs::path> url) {
        if (!url) return;
        // Runs from the event loop, after the chooser's callback has returned. The object may go
        // away in between, hence the second check of `self`.
        QTimer::singleShot(0, self, [self, url = *url] {
            if (!self) return;
            // Both options are switched on again for every export, so choices from an earlier one
            // do not carry over.
            self->exportOptions = SportsCodeExport::Options{true, true};
            self->pendingExportURL = url;
            emit self->changed();
        });
    });
}

void ProjectImportExport::cancelSportscodeExport() {
    pendingExportURL.reset();
    emit changed();
}

void ProjectImportExport::confirmSportscodeExport() {
    // Copied before the reset, so views drop the pending export before the blocking alert appears.
    // A second confirm finds no URL and does nothing.
    const auto url = pendingExportURL;
    pendingExportURL.reset();
    emit changed();
    if (url) performSportscodeExport(*url, exportOptions);
}

// A missing project or game returns an error with no alert or log entry. Past those checks, every
// outcome is both shown to the user and returned.
std::expected<SportsCodeExport::Result, SportsCodeExport::Error>
ProjectImportExport::performSportscodeExport(const fs::path& destination, const SportsCodeExport::Options& options) {
    using Error = SportsCodeExport::Error;
    ProjectContext* context = context_;
    if (context == nullptr || !context->navigationState().currentProjectId())
        return std::unexpected(Error{Error::Kind::noProject, {}});
    const auto gameId = context->navigationState().currentGameId();
    if (!gameId) return std::unexpected(Error{Error::Kind::noGame, {}});

    // This initial error stands when no writer is installed.
    std::expected<SportsCodeExport::Result, Error> result = std::unexpected(Error{Error::Kind::unavailable, {}});
    if (SportsCodeExport::writer) {
        // The writer builds the whole document in memory, so if it fails the destination is not
        // touched. Category colours come from the window's blueprint in force.
        auto document = SportsCodeExport::writer(context->importStore(), *gameId, options,
                                                 ProjectBlueprint::categoryColorMap(context->projectBlueprint().blueprint()));
        if (!document) {
            result = std::unexpected(document.error());
        } else if (const auto failed = writeFileReplacing(destination, document->xml)) {
            result = std::unexpected(Error{Error::Kind::writeFailed, failed.message()});
        } else {
            result = SportsCodeExport::Result{document->instanceCount, document->codeCount, destination};
        }
    }
    if (result) {
        // Numbered placeholders let a translation reorder the counts: 42 instances and 5 codes
        // read as "42 clips with 5 categories".
        const QString text = QString::fromStdString(Localized::formatted(
            "Exported %1$lld clips with %2$lld categories to Sportscode XML format.", Localized::currentLocale(),
            {std::to_string(result->instanceCount), std::to_string(result->codeCount)}));
        if (showExportAlert(coreText("Export Successful"), text, true)) showInFolder(result->outputURL);
    } else {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        "Sportscode export failed: " + result.error().message().toStdString());
        showExportAlert(coreText("Export Failed"), result.error().message(), false);
    }
    return result;
}

} // namespace vantorel
