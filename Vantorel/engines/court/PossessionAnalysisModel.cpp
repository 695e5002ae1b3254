#include "engines/court/PossessionAnalysisModel.h"

#include <system_error>

#include <QSettings>

#include "diagnostics/DiagnosticLog.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInterpreter = ".venv/bin/python";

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

void PossessionAnalysisModel::analyze(const fs::path& videoFile, const std::string& gameId, DatabaseManager& database) {
    (void)videoFile;
    (void)gameId;
    (void)database;
    if (phase_ == Phase::running || !engineDirectory()) return;
    DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, kStarted);
    postGlobalToast(ToastText::key(kStarted), DiagnosticSeverity::success);
    phase_ = Phase::running;
    setProgress(AppLanguage::string("Starting analysis\u2026"));
    // The engine's own protocol for drafted possessions belongs to the court analytics; until it
    // exists here the run ends as a failure the user can read.
    const char* failed = "Possession analysis failed \u2014 check the engine setup";
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, failed);
    postGlobalToast(ToastText::key(failed), DiagnosticSeverity::error);
    finish(Phase::failed);
}

void PossessionAnalysisModel::finish(Phase phase) {
    phase_ = phase;
    progress_.clear();
    emit changed();
}

} // namespace vantorel
