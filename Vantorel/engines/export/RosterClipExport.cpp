/*
 * Runs one player's clip export from the roster by handing the work to the shared export manager
 * and then polling that manager until it is idle. A start is refused while an export runs or no
 * project id is given, and a refusal returns before a watcher exists. The manager is told that the
 * caller reports failures, so the timer set up at the end of a start is what turns the manager's
 * final progress into a toast.
 */
#include "engines/export/RosterClipExport.h"

#include <QColor>
#include <QPointer>
#include <QTimer>

#include "database/DatabaseManager.h"
#include "engines/tagging/MomentStore.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "ui/ToastManager.h"

namespace vantorel::RosterClipExport {

namespace {

// Logs the English text, then shows the toast in the chosen language with its own icon and tint.
void tell(ToastManager& toasts, DiagnosticSeverity severity, DiagnosticSubsystem area, const std::string& logText,
          const QString& shown, const char* icon, const char* tint,
          std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, area, logText, std::nullopt, where);
    toasts.display(shown, QString::fromLatin1(icon), QColor(QStringLiteral("#") + QLatin1String(tint)));
}

void warn(ToastManager& toasts, const char* key) {
    tell(toasts, DiagnosticSeverity::warning, DiagnosticSubsystem::app, key, AppLanguage::string(key),
         "exclamationmark.triangle.fill", "f5c14e");
}

} // namespace

bool hasClips(const PlayerInfo& player, const MomentStore& moments, ToastManager& toasts) {
    if (moments.countClipsForPlayer(player.id) > 0) return true;
    tell(toasts, DiagnosticSeverity::info, DiagnosticSubsystem::exporting, "player clip export: the player has no clips",
         localized("%@ has no clips to export yet", {player.name}), "info.circle.fill", "2979ff");
    return false;
}

// The busy check comes first, so a second start never attaches a watcher to an export it did not
// begin.
void start(const PlayerInfo& player, const PlayerClipsExportOptions& options,
           const std::optional<std::string>& projectId, const ProjectSource& source, ToastManager& toasts) {
    ExportManager& manager = ExportManager::shared();
    if (manager.isExporting()) {
        warn(toasts, "An export is already in progress");
        return;
    }
    if (!projectId) {
        warn(toasts, "No project loaded");
        return;
    }
    tell(toasts, DiagnosticSeverity::info, DiagnosticSubsystem::exporting, "player clip export started",
         localized("Preparing clips for %@…", {player.name}), "square.and.arrow.up", "2979ff");
    // The watcher tells a failure on the roster's toasts; the manager only logs it.
    manager.begin([&manager, player, options, id = *projectId, source] {
        // The player, options, project id and source are captured by value, so the task doesn't
        // depend on the caller's references.
        manager.performPlayerClipsExportAllGames(player, id, options, source);
    }, ExportManager::FailureToast::byCaller);
    // This must follow begin(): the watcher reads an idle manager as a finished export.
    observeCompletion(player.name, toasts);
}

void observeCompletion(const std::string& playerName, ToastManager& toasts) {
    // As a child of the toasts, the timer is destroyed with them, which also ends the watch.
    auto* timer = new QTimer(&toasts);
    timer->setInterval(kWatchIntervalMs);
    QObject::connect(timer, &QTimer::timeout, &toasts, [timer, playerName, target = QPointer(&toasts)] {
        ExportManager& manager = ExportManager::shared();
        if (manager.isExporting() || !target) return;
        // Stopping first keeps the outcome to one toast; deleteLater() is used because the timer
        // is still emitting the signal being handled.
        timer->stop();
        timer->deleteLater();
        const ExportProgress& progress = manager.progress();
        if (!progress.error) {
            tell(*target, DiagnosticSeverity::success, DiagnosticSubsystem::exporting, "player clip export finished",
                 localized("Clips exported for %@", {playerName}), "checkmark.circle.fill", "5adc8c");
        } else if (!progress.wasCancelled()) {
            tell(*target, DiagnosticSeverity::error, DiagnosticSubsystem::exporting, "player clip export failed",
                 QString::fromStdString(progress.errorMessage()), "exclamationmark.octagon.fill", "ff5252");
        }
    });
    timer->start();
}

} // namespace vantorel::RosterClipExport
