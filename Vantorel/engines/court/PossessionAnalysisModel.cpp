/*
 * Runs the analysis engine on a game video and turns the CSV it writes into drafted moments.
 * analyze() finds the engine, makes a private folder and starts the process; the process id,
 * progress and result come back through callbacks that queue onto the main thread, where the
 * model's fields are used. finishRun() then reads the segments, replaces the game's earlier AI
 * moments and ends the run. The callbacks hold the model through a QPointer, since it may be
 * destroyed before the engine is done.
 */
#include "engines/court/PossessionAnalysisModel.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

#include "database/DatabaseManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AIPossessionLayers.h"
#include "engines/court/CourtHeatmapModel.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInterpreter = ".venv/bin/python";

void logAndToast(const ToastText& message, DiagnosticSeverity severity, std::optional<std::string> logLine = {}) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, logLine.value_or(message.logText()));
    postGlobalToast(message, severity);
}

bool holdsInterpreter(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / kInterpreter, error) || fs::is_symlink(folder / kInterpreter, error);
}

// A folder only this user can enter, so that nobody can plant or link the CSV the engine writes.
std::optional<fs::path> privateRunFolder() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "vantorel-possessions-XXXXXX").string();
    // mkdtemp() writes the folder's real name over the X's in place, so the string must be
    // writable and afterwards holds the path to return.
    if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return fs::path(pattern);
}

} // namespace

PossessionAnalysisModel::PossessionAnalysisModel(QObject* parent) : QObject(parent) {}

void PossessionAnalysisModel::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}

void PossessionAnalysisModel::setProgress(QString progress) {
    progress_ = std::move(progress);
    emit changed();
}

std::optional<fs::path> PossessionAnalysisModel::engineDirectory(const std::optional<fs::path>& engineRoot) {
    const QString chosen = QSettings().value(kEngineDirSetting).toString();
    // Only the interpreter is looked for here; a chosen folder that has lost it is passed over for
    // the installed pack, and the setting stays.
    if (!chosen.isEmpty() && holdsInterpreter(chosen.toStdString())) return fs::path(chosen.toStdString());
    const auto root = engineRoot ? engineRoot : AIEnginePackInstaller::engineRoot();
    const auto version = AIEnginePackInstaller::installedVersion(root);
    if (!version) return std::nullopt;
    return *root / *version / "engine";
}

std::vector<std::string> PossessionAnalysisModel::missingEngineFiles(const fs::path& folder) {
    std::vector<std::string> missing;
    if (!holdsInterpreter(folder)) missing.emplace_back(kInterpreter);
    for (const char* script : {kScript, CourtHeatmapModel::kScript}) {
        std::error_code error;
        if (!fs::is_regular_file(folder / script, error)) missing.emplace_back(script);
    }
    return missing;
}

std::vector<std::string> PossessionAnalysisModel::useEngineFolder(const fs::path& folder) {
    auto missing = missingEngineFiles(folder);
    if (missing.empty()) QSettings().setValue(kEngineDirSetting, QString::fromStdString(folder.string()));
    return missing;
}

std::optional<QString> PossessionAnalysisModel::progressText(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    // For "  [4/5]", first is 2 and the last visible character is at 6, so 5 characters are kept.
    // The view points into line and must not outlive it.
    const std::string_view trimmed = std::string_view(line).substr(first, line.find_last_not_of(" \t") - first + 1);
    constexpr std::string_view prefix = "PROGRESS ";
    if (trimmed.starts_with(prefix)) {
        if (const auto percent = PossessionCsv::integer(trimmed.substr(prefix.size())))
            return localized("Analyzing game \u2014 %lld%%", {static_cast<long long>(*percent)});
        return std::nullopt;
    }
    if (trimmed.starts_with("[1/5]")) return localized("Analyzing game \u2014 %lld%%", {0LL});
    if (trimmed.starts_with("[4/5]")) return localized("Detecting possessions\u2026");
    if (trimmed.starts_with("[5/5]")) return localized("Refining boundaries\u2026");
    return std::nullopt;
}

std::vector<PossessionSegment> PossessionAnalysisModel::readSegments(const fs::path& csvFile) {
    std::ifstream in(csvFile, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    const QByteArray raw = QByteArray::fromStdString(bytes);
    // Bytes that aren't valid UTF-8 decode to the replacement character, which encodes back as
    // different bytes, so the comparison fails. The caller gets the same empty list as for a file
    // that cannot be opened.
    if (QString::fromUtf8(raw).toUtf8() != raw) return {}; // not UTF-8
    return PossessionCsv::read(bytes);
}

std::optional<int64_t> PossessionAnalysisModel::writeMoments(const std::vector<PossessionSegment>& segments,
                                                             const std::string& gameId, DatabaseManager& database) {
    std::vector<std::string> earlier;
    // Earlier AI rows are found by name: every name in layerNames() goes to replaceMoments() as
    // one to clear.
    for (const auto& [name, canonical] : AIPossessionLayers::layerNames()) earlier.push_back(name);
    const std::string offense = localizedText(AIPossessionLayers::kOffenseCategory);
    const std::string defense = localizedText(AIPossessionLayers::kDefenseCategory);
    std::vector<DatabaseManager::DraftMoment> drafts;
    drafts.reserve(segments.size());
    for (const auto& s : segments) {
        // Only "L" is offense; any other side, an empty one included, is drafted as defense.
        const bool isOffense = s.side == "L";
        DatabaseManager::DraftMoment draft{newUuidString(), isOffense ? offense : defense, s.startMs, s.endMs,
                                           std::string(isOffense ? kOffenseColor : kDefenseColor), s.note, {}};
        for (const auto& e : s.events) draft.layers.push_back({e.type, e.value, e.atMs});
        drafts.push_back(std::move(draft));
    }
    // An empty list would replace the earlier moments with nothing, so finishRun() turns one away
    // before calling here.
    if (!database.replaceMoments(gameId, earlier, drafts)) return std::nullopt;
    return static_cast<int64_t>(drafts.size());
}

void PossessionAnalysisModel::analyze(const fs::path& videoFile, const std::string& gameId, DatabaseManager& database) {
    if (phase_ == Phase::running) return;
    const auto engine = engineDirectory();
    if (!engine) {
        logAndToast(ToastText::key("Engine not configured"), DiagnosticSeverity::error);
        return;
    }
    const auto folder = privateRunFolder();
    if (!folder) {
        logAndToast(ToastText::key("Possession analysis failed \u2014 check the engine setup"), DiagnosticSeverity::error,
                    "Possession analysis: no private temporary folder");
        return;
    }
    // The phase is set without a signal; setProgress() below emits changed() once for both, and
    // its listeners already find the model running.
    phase_ = Phase::running;
    logAndToast(ToastText::key(kStarted), DiagnosticSeverity::success);
    const fs::path csvFile = *folder / ("possessions-" + gameId + ".csv");
    setProgress(localized("Starting analysis\u2026"));

    QPointer<PossessionAnalysisModel> self(this);
    // Lines arrive on the runner's threads; the progress line belongs to the main thread.
    const auto onLine = [self](const std::string& line) {
        if (auto text = progressText(line))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, text = *text] {
                if (self && self->phase_ == Phase::running) self->setProgress(text);
            }, Qt::QueuedConnection);
        if (line.starts_with("HALFTIME"))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [line] {
                logAndToast(ToastText::verbatim(line), DiagnosticSeverity::success);
            }, Qt::QueuedConnection);
    };
    // The model may be destroyed before the process id is known. Its destructor then has no
    // process to end, so the queued call ends it here.
    const auto onLaunch = [self](long long pid) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, pid] {
            if (self) self->processArrived(pid);
            else EngineProcess::end(pid);
        }, Qt::QueuedConnection);
    };
    DatabaseManager* db = &database;
    // Tells at the end whether db may still be used. If the run starts at generation 0 and
    // forgetDatabase() raises it to 1, the values differ and finishRun() gets null instead of a
    // pointer to a closed database.
    const uint64_t generation = databaseGeneration_;
    // Both are cleared before the launch, as a cancel or process id left from an earlier run would
    // otherwise be applied to this one.
    cancelRequested_ = false;
    process_.reset();
    EngineProcess::run(engine->string(), kScript, {videoFile.string(), csvFile.string()}, {}, onLaunch, onLine)
        .then(QtFuture::Launch::Sync, [self, csvFile, gameId, db, generation](EngineProcess::Output output) {
            // The continuation may run off the main thread, so it only queues the work. The
            // generation is compared when the queued call runs, so a close that comes while it
            // waits still counts.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, csvFile, gameId, db, generation, output] {
                if (self) self->finishRun(output, csvFile, gameId, self->databaseGeneration_ == generation ? db : nullptr);
                std::error_code ignored;
                // Removes the whole run folder, after finishRun() has read the CSV, and also when
                // the run failed or the model is gone.
                fs::remove_all(csvFile.parent_path(), ignored);
            }, Qt::QueuedConnection);
        });
}

void PossessionAnalysisModel::processArrived(long long pid) {
    if (phase_ != Phase::running) return;
    process_ = pid;
    // A cancel that came before the process id must still end the engine.
    if (cancelRequested_) EngineProcess::end(pid);
}

void PossessionAnalysisModel::cancel() {
    if (phase_ != Phase::running) return;
    // The phase stays running until the engine's result arrives and finishRun() makes it idle, so
    // analyze() starts nothing new in between.
    cancelRequested_ = true;
    if (process_) EngineProcess::end(*process_);
}

// Ends an engine whose process id is known; one still launching is ended by the launch callback in
// analyze(). finishRun() is then skipped, so nothing is drafted.
PossessionAnalysisModel::~PossessionAnalysisModel() { cancel(); }

void PossessionAnalysisModel::finishRun(const EngineProcess::Output& output, const fs::path& csvFile,
                                        const std::string& gameId, DatabaseManager* database) {
    process_.reset();
    // Tested before the output, because an engine that was ended may report failure, and the user
    // would be shown an error for their own cancel. A run that completed despite the request is
    // discarded as well.
    if (cancelRequested_) {
        cancelRequested_ = false;
        return finish(Phase::idle);
    }
    if (!output.ok) {
        if (const auto message = output.errorMessage())
            logAndToast(ToastText::key("Possession analysis: %@", {EngineProcess::shownMessage(*message)}),
                        DiagnosticSeverity::error,
                        "Possession analysis: " + *message);
        else
            logAndToast(ToastText::key("Possession analysis failed \u2014 check the engine setup"), DiagnosticSeverity::error);
        return finish(Phase::failed);
    }
    const auto segments = readSegments(csvFile);
    if (segments.empty()) {
        logAndToast(ToastText::key("Possession analysis produced no segments"), DiagnosticSeverity::error);
        return finish(Phase::failed);
    }
    // Comes after the failure checks, so only a run with usable segments is reported as closed. It
    // ends idle, not failed, since the engine did its work.
    if (!database) {
        logAndToast(ToastText::key(kAnalysisClosed), DiagnosticSeverity::warning);
        return finish(Phase::idle);
    }
    const auto written = writeMoments(segments, gameId, *database);
    if (!written) {
        logAndToast(ToastText::key("Couldn't save the drafted possessions \u2014 the earlier ones are kept"),
                    DiagnosticSeverity::error);
        return finish(Phase::failed);
    }
    NotificationCenter::shared().post(QStringLiteral("TagCreated"));
    finish(Phase::idle);
    logAndToast(ToastText::key("Vel AI drafted %lld possessions \u2014 review the AI rows and fix what's off",
                               {static_cast<long long>(*written)}),
                DiagnosticSeverity::success);
}

void PossessionAnalysisModel::finish(Phase phase) {
    phase_ = phase;
    emit changed();
}

} // namespace vantorel
