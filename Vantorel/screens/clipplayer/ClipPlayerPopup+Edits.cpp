/*
 * Takes a trimmed range from the player and carries it into the navigation list, the clip record
 * and the moment with the same id. The list changes first, so a player rebuilt for a new in point
 * reads the new start; the stores are written after that. The moment is touched only once the clip
 * write has succeeded, and the two notifications follow it.
 */
#include "screens/clipplayer/ClipPlayerPopup.h"

#include "engines/tagging/MomentStore.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "services/NotificationCenter.h"

namespace vantorel {

namespace {
std::string domainAndCode(const DatabaseError& error) {
    return "vantorel::DatabaseError " + std::to_string(static_cast<int>(error.kind));
}
} // namespace

void ClipPlayerPopup::handleClipAdjusted(int64_t startMs, int64_t endMs) {
    // Copied because updateClipRange() changes the list that shownClip() refers into, while the
    // clip's ids are still needed after it.
    const Clip clip = shownClip();
    const bool inPointMoved = startMs != clip.startTimeMs;
    if (inPointMoved) ++inPointEdits_;
    const auto& shown = footage_.shown();
    // Prefers the clip on screen over the selected one, which may still be loading.
    const int index = shown ? shown->index : clipNav_.currentIndex();
    clipNav_.updateClipRange(index, startMs, endMs);
    // A new in point restarts playback from it in a new player.
    if (inPointMoved) rebuildPlayer();
    const auto written = moments_.updateClipTimes(clip.id, startMs, endMs);
    if (!written) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                                "Failed to adjust clip: " + domainAndCode(written.error()));
        clipToast(ToastText::key("Failed to adjust clip"), DiagnosticSeverity::error, std::string());
        return;
    }
    clipToast(ToastText::key("Clip adjusted"), DiagnosticSeverity::success);
    updateMomentForClip(clip, startMs, endMs);
    NotificationCenter::shared().post(QStringLiteral("ClipUpdated"));
    NotificationCenter::shared().post(QStringLiteral("TagCreated"));
}

void ClipPlayerPopup::updateMomentForClip(const Clip& clip, int64_t clipStartMs, int64_t clipEndMs) {
    if (clip.gameId.empty()) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                "No game on clip \u2014 cannot update moment");
        return;
    }
    const auto moments = moments_.getMoments(clip.gameId);
    // A moment shares its id with its clip, so the clip id is the lookup key.
    const auto it = std::ranges::find(moments, clip.id, &Moment::id);
    if (it == moments.end()) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "Could not find moment for this clip");
        return;
    }
    const auto written = moments_.updateMomentTimes(it->id, clipStartMs, clipEndMs);
    if (!written)
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                "Failed to update moment times: " + domainAndCode(written.error()));
}

} // namespace vantorel
