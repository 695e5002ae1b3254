/*
 * Connects the voice-note recorder and its playback to the rest of the screen. The recorder gets
 * closures for reaching the rows and the stage, then the widgets that are dimmed during a take.
 * When a clip's voice-over changes, refreshVoiceOver() brings the running playback up to date.
 */
#include "screens/playlists/PlaylistView.h"

#include <cmath>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "screens/voice/SyncedVoiceOver.h"
#include "window/ProjectContext.h"

namespace vantorel {

// Runs in the constructor's initialiser list, before the stage is made, hence the test of stage_
// in isAnnotating.
PlaylistVoiceNotes::Screen PlaylistView::voiceNoteScreen() {
    PlaylistVoiceNotes::Screen screen;
    screen.focusRow = [this](int64_t row) { focusRow(row); };
    screen.showRow = [this](int64_t row, bool autoplay) { showRow(row, autoplay); };
    screen.stagedClip = [this] { return stagedClip(); };
    screen.stopImportedVideo = [this] { importedVideo_.stopShown(); };
    screen.refreshVoiceOver = [this](const std::string& clipId) { refreshVoiceOver(clipId); };
    screen.isAnnotating = [this] { return stage_ && stage_->isAnnotatingClip(); };
    return screen;
}

void PlaylistView::installVoiceNotes() {
    // The take sits over the clip's picture; around it, everything but the stage's picture and the
    // take's own controls waits dimmed until the take is kept or thrown away.
    voiceNotes_->install(this, stage_->pictureHost(),
                         {libraryPanel_, itemsPanel_, stage_->headerTitleSlot(), stage_->headerTools(),
                          stage_->presentationBanner(), playlistTransport_->timeBar(), stage_->transportCard(),
                          stage_->clipCard()});
}

// Ignores a clip that isn't on stage. The voice-over is armed again just when playback is watching
// this clip and knows its end; the button is refreshed either way.
void PlaylistView::refreshVoiceOver(const std::string& clipId) {
    const PlaylistClipWithMetadata* entry = stagedClip();
    if (!entry || entry->clip.id != clipId) return;
    if (clipPlayback_->watchedClipId() == clipId && clipPlayback_->watchedClipEnd()) {
        clipPlayback_->armVoiceOver(*entry);
        context_.playerManager().resyncVoiceOver();
    }
    voiceNotes_->refreshButton();
}

} // namespace vantorel
