#include "engines/court/PossessionAnalysisModel.h"

#include <sstream>
#include <system_error>

#include <QCoreApplication>
#include <QPointer>

#include <QSettings>

#include "log/DiagnosticLog.h"
#include "database/DatabaseManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AIPossessionLayers.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInterpreter = ".venv/bin/python";

void logAndToast(const ToastText& message, DiagnosticSeverity severity) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, message.logText());
    postGlobalToast(message, severity);
}

bool holdsInterpreter(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / kInterpreter, error) || fs::is_symlink(folder / kInterpreter, error);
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
    if (!chosen.isEmpty() && holdsInterpreter(chosen.toStdString())) return fs::path(chosen.toStdString());
    const auto root = engineRoot ? engineRoot : AIEnginePackInstaller::engineRoot();
    const auto version = AIEnginePackInstaller::installedVersion(root);
    if (!version) return std::nullopt;
    return *root / *version / "engine";
}

std::optional<PossessionAnalysisModel::Segment> PossessionAnalysisModel::segment(const std::string& line) {
    std::istringstream in(line);
    std::string word, side;
    Segment found;
    if (!(in >> word >> side >> found.startMs >> found.endMs) || word != "POSSESSION") return std::nullopt;
    if (side != "offense" && side != "defense") return std::nullopt;
    if (found.endMs <= found.startMs || found.startMs < 0) return std::nullopt;
    found.offense = side == "offense";
    return found;
}

std::optional<QString> PossessionAnalysisModel::progressText(const std::string& line) {
    std::istringstream in(line);
    std::string word, stage;
    if (!(in >> word >> stage) || word != "PROGRESS") return std::nullopt;
    if (stage == "detecting") return AppLanguage::string("Detecting possessions\u2026");
    if (stage == "refining") return AppLanguage::string("Refining boundaries\u2026");
    try {
        size_t used = 0;
        const long long percent = std::stoll(stage, &used);
        if (used == stage.size() && percent >= 0 && percent <= 100)
            return AppLanguage::string("Analyzing game \u2014 %lld%%", std::nullopt, {percent});
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void PossessionAnalysisModel::analyze(const fs::path& videoFile, const std::string& gameId, DatabaseManager& database) {
    if (phase_ == Phase::running) return;
    const auto engine = engineDirectory();
    if (!engine) return;
    logAndToast(ToastText::key(kStarted), DiagnosticSeverity::success);
    phase_ = Phase::running;
    setProgress(AppLanguage::string("Starting analysis\u2026"));

    QPointer<PossessionAnalysisModel> self(this);
    // Lines arrive on the runner's threads; the progress line belongs to the main thread.
    const auto onLine = [self](const std::string& line) {
        if (auto text = progressText(line))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, text = *text] {
                if (self && self->phase_ == Phase::running) self->setProgress(text);
            }, Qt::QueuedConnection);
    };
    DatabaseManager* db = &database;
    const uint64_t generation = databaseGeneration_;
    EngineProcess::run(engine->string(), kScript, {"--video", videoFile.string()}, {}, {}, onLine)
        .then(QtFuture::Launch::Sync, [self, gameId, db, generation](EngineProcess::Output output) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, gameId, db, generation, output] {
                if (self) self->finishRun(output, gameId, self->databaseGeneration_ == generation ? db : nullptr);
            }, Qt::QueuedConnection);
        });
}

void PossessionAnalysisModel::finishRun(const EngineProcess::Output& output, const std::string& gameId,
                                        DatabaseManager* database) {
    if (!output.ok) {
        const auto message = output.errorMessage();
        logAndToast(message ? ToastText::key("Possession analysis: %@", {*message})
                            : ToastText::key("Possession analysis failed \u2014 check the engine setup"),
                    DiagnosticSeverity::error);
        return finish(Phase::failed);
    }
    std::vector<Segment> segments;
    for (const auto& line : EngineProcess::lines(output.stdoutText))
        if (auto found = segment(line)) segments.push_back(*found);
    if (segments.empty()) {
        logAndToast(ToastText::key("Possession analysis produced no segments"), DiagnosticSeverity::error);
        return finish(Phase::failed);
    }
    if (!database) {
        logAndToast(ToastText::key(kAnalysisClosed), DiagnosticSeverity::warning);
        return finish(Phase::idle);
    }
    long long stored = 0;
    for (const auto& found : segments) {
        const char* category = found.offense ? AIPossessionLayers::kOffenseCategory : AIPossessionLayers::kDefenseCategory;
        if (database->createTag(newUuidString(), gameId, category, found.startMs, found.endMs, std::nullopt, std::nullopt))
            ++stored;
    }
    NotificationCenter::shared().post(QStringLiteral("TagCreated"));
    finish(Phase::idle);
    logAndToast(ToastText::key("Vel AI drafted %lld possessions \u2014 review the AI rows and fix what's off", {stored}),
                DiagnosticSeverity::success);
}

void PossessionAnalysisModel::finish(Phase phase) {
    phase_ = phase;
    progress_.clear();
    emit changed();
}

} // namespace vantorel
