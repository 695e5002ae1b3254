/*
 * Takes an analysis or SportsCode file into a game, and connects these imports, media probing and
 * the SportsCode export to static hooks that other code calls. Both imports first read the file on
 * a worker, then write it in a loop: a write refused for want of a sync point leads to a question
 * and another try with the shift that was given. Failures come back as text for the user.
 */
#include "screens/import/ImportFlow.h"

#include <QApplication>
#include <QTimer>

#include "engines/tagging/ImportStore.h"
#include "movie/MediaProbe.h"
#include "window/ProjectImportExport.h"
#include "screens/import/ImportExportPresenter.h"
#include "screens/import/ImportQuestions.h"
#include "screens/import/WorkerProgress.h"
#include "services/AppLanguage.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace fs = std::filesystem;

AnalysisRoster* ImportFlow::roster = nullptr;

namespace {

// Runs `work` off the main thread behind the import's progress window.
template <class Work>
auto offMainThread(Work work, QWidget* parent) -> decltype(work()) {
    // run() hands back the result of the work, so it returns only once the work is done. Callers
    // can therefore capture their locals by reference.
    WorkerProgress progress(AppLanguage::string("Importing…"), parent);
    return progress.run(std::move(work));
}

// Gives none when the file can't be probed; otherwise a duration or frame rate is set only where
// the probe found a usable value.
std::optional<ImportMediaFacts> probedFacts(const fs::path& file) {
    const auto info = probeMedia(file);
    if (!info) return std::nullopt;
    ImportMediaFacts facts;
    // NaN fails the first test and infinity the second, since converting either to an integer is
    // undefined. The product is cut, not rounded: 12.3456 s becomes 12345 ms.
    if (info->durationSeconds > 0 && std::isfinite(info->durationSeconds))
        facts.durationMs = static_cast<int64_t>(info->durationSeconds * 1000);
    if (info->hasVideo) {
        facts.width = info->displayWidth();
        facts.height = info->displayHeight();
        if (info->frameRate > 0) facts.frameRate = info->frameRate;
    }
    return facts;
}

} // namespace

std::expected<ProjectImportExport::ImportOutcome, QString>
ImportFlow::importAnalysis(const ImportStore& analysis, const fs::path& url, const std::string& gameId,
                           const std::string& blueprintName, bool asksAboutRoster, QWidget* parent) {
    // Read once, so that the report and the failure texts of one import share a language.
    const std::string locale = AppLanguage::currentLocale();
    auto prepared = offMainThread([&] { return AnalysisImport::prepare(url); }, parent);
    if (!prepared) return std::unexpected(QString::fromStdString(prepared.error().message(locale)));
    // The first star unwraps the expected value, the second the pointer it holds. `prepared` must
    // outlive the loop below, which commits through this reference.
    PreparedAnalysisImport& import = **prepared;

    PreparedAnalysisImport::CommitOptions options;
    options.videosDirectory = analysis.videosDirectory();
    options.blueprintName = blueprintName;
    // make() gives a question only when there are two or more namings to choose from; otherwise
    // options.naming keeps its default.
    if (const auto question = MomentNamingQuestion::make(import)) options.naming = question->runAlert(parent);
    options.rosterStore = roster;
    if (roster && asksAboutRoster) options.roster = askAddToRoster(import, parent);
    // Each round commits the same prepared import, and only syncShiftMs changes. If the first try
    // is refused with needsSyncPoint and the answer comes to 90000 ms, the second try runs with
    // that shift.
    while (true) {
        auto committed = offMainThread([&] { return analysis.commitAnalysis(import, gameId, options); }, parent);
        if (committed)
            return ProjectImportExport::ImportOutcome(QString::fromStdString(committed->report(locale)),
                                                      committed->blueprintId.has_value());
        if (committed.error().kind != AnalysisImportError::Kind::needsSyncPoint)
            return std::unexpected(QString::fromStdString(committed.error().message(locale)));
        const auto shift = askForSyncPoint(committed.error().question, parent);
        // Cancelling the question ends the import with the message of the refusal that led to it.
        if (!shift) return std::unexpected(QString::fromStdString(committed.error().message(locale)));
        options.syncShiftMs = shift;
    }
}

std::expected<QString, QString> ImportFlow::importSportsCode(const ImportStore& analysis, const fs::path& url,
                                                             const std::string& gameId, QWidget* parent) {
    const std::string locale = AppLanguage::currentLocale();
    auto parsed = offMainThread([&] { return SportsCodeImporter::parse(url); }, parent);
    if (!parsed) return std::unexpected(QString::fromStdString(parsed.error().message(locale)));
    // The importer and the parsed document serve the first try and the retries alike, so the file
    // is parsed just once.
    SportsCodeImporter importer = analysis.sportsCodeImporter();
    std::optional<int64_t> shift;
    while (true) {
        auto imported = offMainThread(
            [&] { return importer.importToProject(*parsed, gameId, true, "Imported from Sportscode", shift); }, parent);
        if (imported) return QString::fromStdString(imported->message(locale));
        const auto& error = imported.error();
        // The refusal may be empty, so it is tested before its kind is read. Past the next line it
        // is known to be set.
        const bool asks = error.refusal && error.refusal->kind == AnalysisImportError::Kind::needsSyncPoint;
        if (!asks) return std::unexpected(QString::fromStdString(error.message(locale)));
        shift = askForSyncPoint(error.refusal->question, parent);
        if (!shift) return std::unexpected(QString::fromStdString(error.message(locale)));
    }
}

void ImportFlow::install() {
    ProjectImportExport::presenter = [](ProjectImportExport& model, ProjectContext& context) {
        new ImportExportPresenter(model, context); // owned by the controller
    };
    AnalysisImport::mediaFacts = probedFacts;
    ProjectImportExport::analysisImporter = [](const ImportStore& analysis, const fs::path& url,
                                               const std::string& gameId,
                                               const ProjectImportExport::ImportRequest& request) {
        // Without a naming function in the request, "/games/final.zip" gives "Imported from
        // final".
        const std::string name = request.blueprintName ? request.blueprintName(url) : "Imported from " + url.stem().string();
        // Looked up when the import starts, not when the hook is set. It is null while the
        // application has no active window.
        return importAnalysis(analysis, url, gameId, name, request.asksAboutRoster, QApplication::activeWindow());
    };
    ProjectImportExport::sportscodeImporter = [](const ImportStore& analysis, const fs::path& url,
                                                 const std::string& gameId, const ProjectImportExport::ImportRequest&) {
        return std::expected<ProjectImportExport::ImportOutcome, QString>(
            importSportsCode(analysis, url, gameId, QApplication::activeWindow()));
    };
    SportsCodeExport::writer = [](const ImportStore& analysis, const std::string& gameId,
                                  const SportsCodeExport::Options& options,
                                  const std::map<std::string, std::string>& colors)
        -> std::expected<SportsCodeExport::Document, SportsCodeExport::Error> {
        auto document = analysis.sportsCodeDocument(gameId, {options.includeLayers, options.includeNotes}, colors);
        // Whatever kept the document from being made, the caller sees noData.
        if (!document) return std::unexpected(SportsCodeExport::Error{SportsCodeExport::Error::Kind::noData, {}});
        return SportsCodeExport::Document{std::move(document->xml), static_cast<int>(document->summary.instanceCount),
                                          static_cast<int>(document->summary.codeCount)};
    };
}

} // namespace vantorel
