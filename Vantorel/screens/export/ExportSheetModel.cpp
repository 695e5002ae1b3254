/*
 * Turns the user's choices into a run on the shared ExportManager, and the manager's progress back
 * into the panel to show. loadExportData fills the lists, the select methods and setOption change
 * the options, and startExport copies what the run needs into a job. The manager's signals lead
 * back through handleExportFinished, which sets the flags that body reads. Counts, notes and the
 * summary are worked out on demand from the current options and lists.
 */
#include "screens/export/ExportSheetModel.h"

#include <QApplication>
#include <QStandardPaths>
#include <QUrl>

#include "engines/export/ExportManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/tagging/MomentStore.h"
#include "window/ProjectImportExport.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/OpenExternally.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// With the error_code overload a failed check does not throw; it counts as "not there", so the
// folder is opened instead.
void defaultReveal(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    if (!path.empty() && fs::exists(path, error)) {
        ProjectImportExport::showInFolder(path);
        return;
    }
    openExternally(QUrl::fromLocalFile(QString::fromStdString(folder.string())), QApplication::activeWindow());
}

std::optional<fs::path> defaultDesktopFolder() { return fs::path(FilePanels::proposedFolder().toStdString()); }

fs::path pathOf(const QString& text) { return fs::path(text.toStdString()); }

} // namespace

// Both hooks are static, so swapping one changes it for every model in the process.
std::function<void(const fs::path&, const fs::path&)> ExportSheetModel::reveal = defaultReveal;
std::function<std::optional<fs::path>()> ExportSheetModel::desktopFolder = defaultDesktopFolder;

ExportSheetModel::ExportSheetModel(const MomentStore& moments, ProjectSource analysis,
                                   std::function<std::optional<Blueprint>()> blueprint, NavigationState& navigation,
                                   ExportManager& manager, QObject* parent)
    : SessionObject(parent), moments_(moments), analysis_(std::move(analysis)), blueprint_(std::move(blueprint)),
      navigation_(&navigation), manager_(&manager), wasComplete_(manager.progress().isComplete) {
    // Only the change to complete counts, so a sheet opened after a run does not report it again.
    progressConnection_ = connect(manager_, &ExportManager::progressChanged, this, [this] {
        // With wasComplete_ false, a first signal with complete true gives finished; the next one,
        // true after true, does not. A signal with complete false arms it again for the following
        // run.
        const bool complete = manager_->progress().isComplete;
        const bool finished = complete && !wasComplete_;
        wasComplete_ = complete;
        // Runs before notifyChanged, so whoever reads body on that notice already finds the
        // outcome flags set.
        if (finished) handleExportFinished();
        notifyChanged();
    });
    connect(manager_, &ExportManager::isExportingChanged, this, [this] { notifyChanged(); });
}

// QObject drops its connections only in its own destructor, after this class's members are gone.
// Cutting this one first keeps the progress lambda away from destroyed flags.
ExportSheetModel::~ExportSheetModel() { disconnect(progressConnection_); }

ExportOptions ExportSheetModel::initialOptions() {
    ExportOptions options;
    options.videoQuality = defaultExportQuality();
    return options;
}

// The order matters: a running export, also one from another window, hides any earlier outcome,
// and the form is what remains when nothing else applies.
ExportSheetModel::Body ExportSheetModel::body() const {
    if (manager_->isExporting()) return Body::exporting;
    if (showSuccessMessage) return Body::complete;
    if (showErrorMessage) return Body::failed;
    return Body::form;
}

int ExportSheetModel::sheetHeight() const {
    switch (body()) {
    case Body::exporting: return 220;
    case Body::complete:
    case Body::failed: return 260;
    case Body::form: return 580;
    }
    return 580;
}

ExportItems ExportSheetModel::items(ExportContent content) const {
    return exportItems(exportOptions->format, content, selectedClips, allClips, allMoments);
}

int ExportSheetModel::count(ExportContent content) const {
    const ExportItems selection = items(content);
    return exportCount(exportOptions->format, content, selection.clips, selection.moments);
}

bool ExportSheetModel::isOffered(ExportContent content) const {
    return content != ExportContent::selectedClips || !selectedClips->empty();
}

// The hint for an unavailable choice comes before the format's own note, so the two are never
// shown together.
std::optional<QString> ExportSheetModel::note(ExportContent content) const {
    if (!isOffered(content)) return localized("Select clips on the review screen first");
    const auto text = contentNote(exportOptions->format, content);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// The vantorel:: prefix is needed: inside the class the plain name finds this member, which takes
// no arguments and hides the free function.
bool ExportSheetModel::canExport() const {
    const ExportItems selection = items(exportOptions->content);
    return vantorel::canExport(exportOptions->format, exportOptions->content, selection.clips, selection.moments,
                               selection.wholeGame);
}

// The timeline counts moments for the video format and is a fixed label for the others. That label
// and "Full game" return at once, so they never get the "still recording" part.
QString ExportSheetModel::summaryText() const {
    const ExportContent content = exportOptions->content;
    const bool video = exportOptions->format == VideoExportFormat::video;
    const ExportItems selection = items(content);
    const long long shown = count(content);
    auto counted = [&](const char* one, const char* other) { return localizedCount(shown, one, other); };
    QString text;
    switch (content) {
    case ExportContent::selectedClips: text = counted("%lld clip selected", "%lld clips selected"); break;
    case ExportContent::allClips: text = counted("%lld clip in total", "%lld clips in total"); break;
    case ExportContent::currentMoments:
    case ExportContent::allMoments: text = counted("%lld moment", "%lld moments"); break;
    case ExportContent::timeline:
        if (!video) return AppLanguage::string("Timeline data");
        text = counted("%lld moment", "%lld moments");
        break;
    case ExportContent::fullGame: return AppLanguage::string("Full game");
    }
    if (selection.openMoments > 0)
        text += AppLanguage::string(" \u00b7 %lld still recording left out", std::nullopt,
                                    {static_cast<long long>(selection.openMoments)});
    return text;
}

// A run can fail without a message; the general sentence then keeps the panel from being blank.
QString ExportSheetModel::failureText() const {
    return errorText->isEmpty() ? AppLanguage::string("An error occurred during export") : errorText.get();
}

// The skipped names come from the manager at the time of the call. With A and B skipped, a second
// line ends in "A, B"; with none, only the saved line is returned.
QString ExportSheetModel::completionText() const {
    QString text = AppLanguage::string("Your files have been saved successfully");
    const auto& skipped = manager_->skippedClips();
    if (skipped.empty()) return text;
    QStringList names;
    for (const auto& name : skipped) names << QString::fromStdString(name);
    return text + QStringLiteral("\n") +
           AppLanguage::string("Left out — no length, or not in the game's video: %@", std::nullopt,
                               {names.join(QStringLiteral(", ")).toStdString()});
}

// navigation_ is a QPointer and turns null when the navigation state is destroyed; there is then
// no id, and startExport does nothing.
std::optional<std::string> ExportSheetModel::resolvedGameId() const {
    if (!navigation_) return std::nullopt;
    if (auto game = navigation_->currentGameId()) return game;
    if (const auto& project = navigation_->currentProject()) return project->id;
    return std::nullopt;
}

// The moments must be loaded before the selection is asked for, because selection picks from
// allMoments. Without a game id both lists keep what they held, and without a Desktop folder so
// does the destination.
void ExportSheetModel::loadExportData() {
    if (const auto gameId = resolvedGameId(); gameId && moments_) {
        allClips = moments_.getClips(*gameId);
        allMoments = moments_.getMoments(*gameId);
    }
    if (selection) selectedClips = selection(allMoments);
    if (const auto desktop = desktopFolder()) exportDestination = QString::fromStdString(desktop->string());
}

// Changes only this field; the content, quality and other options stay as chosen.
void ExportSheetModel::selectFormat(VideoExportFormat format) {
    exportOptions.modify([&](ExportOptions& options) { options.format = format; });
}

void ExportSheetModel::selectContent(ExportContent content) {
    exportOptions.modify([&](ExportOptions& options) { options.content = content; });
}

void ExportSheetModel::selectQuality(VideoQuality quality) {
    exportOptions.modify([&](ExportOptions& options) { options.videoQuality = quality; });
}

// Takes a pointer to member, so one setter serves every on/off option.
void ExportSheetModel::setOption(bool ExportOptions::*field, bool on) {
    exportOptions.modify([&](ExportOptions& options) { options.*field = on; });
}

void ExportSheetModel::chooseDestination() {
    FilePanel panel;
    panel.message = AppLanguage::string("Choose export destination");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    // The panel may answer after the sheet has gone, so the callback holds a guarded pointer. An
    // answer without a folder keeps the old destination.
    QPointer<ExportSheetModel> self(this);
    FilePanels::present(panel, [self](std::optional<fs::path> folder) {
        if (self && folder) self->exportDestination = QString::fromStdString(folder->string());
    });
}

void ExportSheetModel::startExport() {
    const std::string gameId = resolvedGameId().value_or(std::string());
    if (gameId.empty()) return;
    std::string projectId = gameId;
    // The open project's id wins over the game's. With game g1 and project p7 the run gets p7 as
    // projectId and g1 as wholeGame; with no project open both are g1.
    if (navigation_ && navigation_->currentProject()) projectId = navigation_->currentProject()->id;

    ExportItems selection = items(exportOptions->content);
    ExportOptions options = exportOptions;
    options.destinationFolder = pathOf(exportDestination);
    // Clears the last outcome, so that once this run stops exporting the sheet cannot fall back to
    // an old panel.
    showSuccessMessage = false;
    showErrorMessage = false;
    errorText = QString();

    ProjectSource source = analysis_;
    // The blueprint is asked for now, not when the model was made, and put in a copy, so analysis_
    // stays unchanged for the next run.
    source.blueprint = blueprint_ ? blueprint_() : std::nullopt;
    std::optional<std::string> wholeGame;
    if (selection.wholeGame) wholeGame = gameId;
    ExportManager* manager = manager_;
    // The job captures the manager and copies of its input, not this. The run can therefore go on
    // after the sheet closes, and later edits to the choices do not reach it.
    manager->begin([manager, options, clips = std::move(selection.clips), moments = std::move(selection.moments),
                    wholeGame, projectId, source] {
        manager->runExport(options, clips, moments, wholeGame, projectId, source);
    });
    notifyChanged();
}

// A cancelled run sets no flag; as startExport cleared both, the sheet returns to the form. Any
// other error shows the failure panel.
void ExportSheetModel::handleExportFinished() {
    const ExportProgress& progress = manager_->progress();
    if (progress.error) {
        if (progress.wasCancelled()) return;
        errorText = QString::fromStdString(progress.errorMessage());
        showSuccessMessage = false;
        showErrorMessage = true;
        return;
    }
    const auto& output = manager_->lastOutputURL();
    // Without a single output path the destination folder stands in, so showInFinder still has
    // something to show.
    exportedFilePath = output ? QString::fromStdString(output->string()) : exportDestination.get();
    showErrorMessage = false;
    showSuccessMessage = true;
}

void ExportSheetModel::cancelExport() {
    manager_->cancel();
    close();
}

// The destination goes along as the second argument, so the default reveal can open that folder if
// the exported file has since been moved or deleted.
void ExportSheetModel::showInFinder() {
    const QString path = exportedFilePath->isEmpty() ? exportDestination.get() : exportedFilePath.get();
    reveal(pathOf(path), pathOf(exportDestination));
}

// Only leaves the failure panel. The form comes back with its choices intact, and the user starts
// the new run from there.
void ExportSheetModel::retry() { showErrorMessage = false; }

void ExportSheetModel::close() {
    if (onClose) onClose();
}

} // namespace vantorel
