/*
 * Exports the open playlist as one movie, from the save panel to the closing toast. The playlist,
 * its rows and the choices are taken before the panel opens, and copies of them pass through the
 * panel's callback into the job handed to the shared export manager. The job turns the rows into
 * export items and writes the movie, reporting through the manager, whose signals drive the
 * progress window until the run ends.
 */
#include "screens/playlists/PlaylistVideoExportRun.h"

#include <QProgressDialog>
#include <QPointer>

#include "engines/annotation/AnnotationManager.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/ExportManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

PlaylistVideoExportChoices PlaylistVideoExportRun::defaultChoices(const Playlist& playlist) {
    PlaylistVideoExportChoices choices;
    choices.quality = defaultExportQuality();
    choices.overlayConfig = playlist.overlayConfig;
    choices.animateKeyframes = true;
    // A stored sound setting that doesn't parse falls back to `lower`, so the export has a usable
    // value either way.
    choices.soundUnderVoice =
        clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString())
            .value_or(ClipSoundUnderVoice::lower);
    return choices;
}

std::vector<VideoExportItem> PlaylistVideoExportRun::items(const Playlist& playlist,
                                                           const std::vector<PlaylistItemKind>& rows,
                                                           const std::optional<ProjectBundle>& bundle,
                                                           DatabaseManager* database) {
    // The drawings are read into objects of the caller's own: nothing on the main thread is
    // touched while an export paints frames.
    std::vector<std::shared_ptr<Annotation>> drawings;
    // With no database the drawings stay empty, and the items are still built from the rows.
    if (database) {
        AnnotationManager reader(database);
        reader.loadAnnotations(playlist.projectId);
        // The copied shared pointers keep the annotations alive once the local reader goes out of
        // scope.
        drawings = reader.annotations();
    }
    return VideoExportItem::items(rows, playlist.overlayConfig, drawings, bundle, database);
}

std::optional<int64_t> PlaylistVideoExportRun::movieLengthMs(const Playlist& playlist,
                                                            const std::vector<PlaylistItemKind>& rows,
                                                            const PlaylistVideoExportChoices& choices,
                                                            const std::optional<ProjectBundle>& bundle,
                                                            DatabaseManager* database) {
    try {
        // Builds the whole item list just to measure it, so it costs the same database reads as an
        // export. Only the exporter's own error turns into no length; other exceptions pass
        // through.
        return PlaylistVideoExporter::movieLengthMs(items(playlist, rows, bundle, database), choices);
    } catch (const PlaylistVideoExportError&) {
        return std::nullopt;
    }
}

void PlaylistVideoExportRun::run(const Playlist& playlist, const std::vector<PlaylistItemKind>& rows,
                                 const PlaylistVideoExportChoices& choices, const std::optional<ProjectBundle>& bundle,
                                 DatabaseManager* database, const std::filesystem::path& destination) {
    auto& exports = ExportManager::shared();
    exports.updateProgress(AppLanguage::utf8("Preparing video export"), 0, 1);
    // Kept in a local for the whole call, because exportItems is given only the raw pointer.
    const auto cancellation = exports.cancellation();
    const auto missingVoices = PlaylistVideoExporter::exportItems(
        items(playlist, rows, bundle, database), choices, destination,
        [&exports](const std::string& phase, double fraction) {
            exports.updateProgress(phase, 0, 1);
            exports.setPercentage(fraction);
        },
        cancellation.get());
    exports.setLastOutputURL(destination);
    if (!missingVoices.empty()) {
        std::string titles;
        for (const auto& title : missingVoices) titles += (titles.empty() ? "" : ", ") + title;
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                           std::to_string(missingVoices.size()) + " voice note(s) could not be read");
        postGlobalToast(ToastText::key("%@: the voice note couldn't be read, so the clip plays without it.", {titles}),
                        DiagnosticSeverity::warning);
    }
}

void PlaylistVideoExportRun::start(QWidget* parent, PlaylistManager& manager, const std::optional<ProjectBundle>& bundle,
                                   DatabaseManager* database) {
    const auto playlist = manager.currentPlaylist.get();
    if (!playlist) return;
    auto& exports = ExportManager::shared();
    // Checked before the panel opens, so nobody picks a file name for an export that can't start.
    if (exports.isExporting()) {
        postGlobalToast(ToastText::key("Another export is running."), DiagnosticSeverity::info);
        return;
    }
    const auto rows = manager.orderedItems();
    const PlaylistVideoExportChoices choices = defaultChoices(*playlist);
    const QString extension = QString::fromStdString(movieExtension(choices.quality));
    FilePanel panel;
    panel.saving = true;
    panel.choosesFiles = false;
    panel.message = localized("Export the playlist as a video");
    panel.proposedName = QString::fromStdString(playlist->name.empty() ? "Playlist" : playlist->name) + "." + extension;
    panel.nameFilters = {localized("Movie") + " (*." + extension + ")"};
    panel.defaultSuffix = extension;
    panel.parent = parent;
    // The parent may be destroyed while the panel is open; the guarded pointer then turns null and
    // the progress window simply has no parent.
    QPointer<QWidget> owner(parent);
    // Everything is captured by value because the callback may run after start has returned. The
    // database is only a pointer, so it has to outlive both the panel and the job.
    FilePanels::present(panel, [owner, playlist = *playlist, rows, choices, bundle,
                                database](std::optional<std::filesystem::path> destination) {
        if (!destination) return;
        auto& exports = ExportManager::shared();
        auto* dialog = new QProgressDialog(localized("Preparing video export"), localized("Cancel"), 0, 1000, owner);
        dialog->setWindowTitle(localized("Export Video"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setMinimumDuration(0);
        // Reaching 1000 neither resets nor hides the window; it stays until the manager reports
        // that the run is over.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        QObject::connect(dialog, &QProgressDialog::canceled, &exports, [] { ExportManager::shared().cancel(); });
        // The dialog is the connection's context, so Qt drops the connection when the dialog is
        // deleted and the lambda can't reach a dead window.
        QObject::connect(&exports, &ExportManager::progressChanged, dialog, [dialog] {
            const auto& progress = ExportManager::shared().progress();
            dialog->setLabelText(QString::fromStdString(progress.currentPhase));
            // The fraction is scaled to the dialog's range of 0 to 1000: 0.25 shows as 250.
            dialog->setValue(static_cast<int>(progress.percentage * 1000));
        });
        QObject::connect(&exports, &ExportManager::isExportingChanged, dialog, [dialog, file = *destination](bool running) {
            // The signal also carries true when a run starts; only the change to false ends the
            // window.
            if (running) return;
            const auto& progress = ExportManager::shared().progress();
            if (!progress.error)
                postGlobalToast(ToastText::key("Video exported to %@", {file.filename().string()}), DiagnosticSeverity::success);
            dialog->close();
        });
        dialog->show();
        // Begun last, so the window's connections are in place before the first signal of the run.
        exports.begin([playlist, rows, choices, bundle, database, file = *destination] {
            run(playlist, rows, choices, bundle, database, file);
        });
    });
}

} // namespace vantorel
