/*
 * Keeps the clip list with its current index and a copy of the current clip, and announces changes
 * to both. A move stores the flag, event, index and clip before the index signal goes out, so
 * listeners read one consistent state; the log, the static hook and the panel bridge follow in
 * that order. A trim rewrites one clip in place and signals the clip, not the index.
 */
#include "screens/clipplayer/ClipNavigationState.h"

#include "state/FloatingPanelBridge.h"

#include "support/DiagnosticEvent.h"

namespace vantorel {

// Static, so all instances share one hook, and a new assignment replaces the earlier one.
std::function<void(const std::string&)> ClipNavigationState::clipNavigated;

ClipNavigationState::ClipNavigationState(std::vector<Clip> clips, int initialIndex, QObject* parent)
    : QObject(parent), clips_(std::move(clips)) {
    currentIndex_ = clampedClipIndex(initialIndex, static_cast<int>(clips_.size()));
    if (!clips_.empty()) {
        // This is a copy, not a reference into the list, so whatever changes the list entry must
        // refresh it too.
        currentClip_ = clips_[static_cast<size_t>(currentIndex_)];
    } else {
        currentClip_.title = "No Clip";
        currentClip_.createdAt = Date::now();
    }
}

void ClipNavigationState::setLastAutoPlay(bool value) {
    if (lastAutoPlay_ == value) return;
    lastAutoPlay_ = value;
    emit lastAutoPlayChanged(value);
}

void ClipNavigationState::selectClip(int index, bool autoPlay, ClipNavigationEvent event) {
    const int count = static_cast<int>(clips_.size());
    // With three clips, 0 to 2 pass; -1 and 3 return before the flag, the event or a signal is
    // touched.
    if (index < 0 || index >= count) return;
    // Observers of the index see the flag and the event of this move.
    setLastAutoPlay(autoPlay);
    lastEvent_ = event;
    currentIndex_ = index;
    currentClip_ = clips_[static_cast<size_t>(index)];
    emit currentIndexChanged(index);
    emit currentClipChanged();
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::video,
                            clipNavigationLogLine(event, index, count));
    if (clipNavigated) clipNavigated(currentClip_.id);
    // The active window's playback screen selects the moment, when it asked to be told.
    FloatingPanelBridge::call(FloatingPanelBridge::current().onClipNavigated, currentClip_.id);
}

void ClipNavigationState::updateClipRange(int index, int64_t startMs, int64_t endMs) {
    if (index < 0 || index >= static_cast<int>(clips_.size())) return;
    const Clip& old = clips_[static_cast<size_t>(index)];
    // Built field by field from the old clip. A field added to Clip must be copied here too, or a
    // trim resets it to its default.
    Clip updated;
    updated.id = old.id;
    updated.gameId = old.gameId;
    updated.title = old.title;
    updated.notes = old.notes;
    updated.tags = old.tags;
    updated.createdAt = old.createdAt;
    updated.startTimeMs = startMs;
    updated.endTimeMs = endMs;
    clips_[static_cast<size_t>(index)] = updated;
    // The separate copy of the current clip has to take the new range as well; trimming another
    // clip stays silent.
    if (index == currentIndex_) {
        currentClip_ = std::move(updated);
        emit currentClipChanged();
    }
}

} // namespace vantorel
