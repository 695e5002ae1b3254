/*
 * Stores a changed overlay configuration for the selected playlist. The manifest is read from
 * disk, given the new configuration and written back, and only then is the value published and the
 * playbook marked as changed.
 */
#include "engines/playbook/PlaybookManager.h"

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"

namespace vantorel {

void PlaybookManager::updateOverlayConfig(const OverlayConfig& config) {
    // An equal value returns early, so it causes no write and no unsaved mark.
    if (config == currentOverlayConfig.get()) return;
    const auto folder = drawings().selectedPlaylistDirectory();
    if (!folder) return;
    const auto file = *folder / PlaylistFileManifest::kManifestName;
    try {
        auto manifest = PlaylistFileManifest::read(file);
        // Thrown so that an unreadable manifest takes the same log and toast path as other
        // exceptions here.
        if (!manifest) throw std::runtime_error(manifest.error().reason);
        manifest->overlayConfig = config;
        manifest->write(file);
    } catch (const std::exception& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook overlay write failed: " + logSafeDescription(failure), kWriteHint);
        postGlobalToast(ToastText::key("Couldn't save the overlay — %@", {AppLanguage::message(failure)}),
                        DiagnosticSeverity::error);
        return;
    }
    currentOverlayConfig = config;
    hasUnsavedChanges = true;
}

} // namespace vantorel
