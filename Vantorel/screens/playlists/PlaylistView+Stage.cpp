// The stage's region: what the stage, its transport and the clip playback ask of the screen.
#include "screens/playlists/PlaylistView.h"

#include "engines/playback/MpvAnglePlayer.h"
#include "screens/presentation/ExternalDisplayController.h"

namespace vantorel {

// Gives the stage its way back to the screen. The constructor calls this before clipPlayback_ is
// made, so the closures look members up when they run and must not be called before the
// constructor has set them.
PlaylistStage::Screen PlaylistView::stageScreen() {
    PlaylistStage::Screen screen;
    // The return type is spelled out because a lambda without it would return the vector by value,
    // and the reference handed on would then be to a temporary.
    screen.rows = [this]() -> const std::vector<PlaylistItemKind>& { return currentRows(); };
    screen.refresh = [this] { refresh(); };
    screen.loadClip = [this](int64_t clipIndex, bool autoplay) { loadClip(clipIndex, autoplay); };
    screen.forgetClipEnd = [this] { clipPlayback_->forgetClipEnd(); };
    screen.showClipBrowser = [this] { showClipBrowser(); };
    screen.showClipPicker = [this] { showClipPicker(); };
    screen.showExportSheet = [this] { showExportSheet(); };
    screen.editCustomItem = [this](const PlaylistCustomItem& item) { editCustomItem(item); };
    screen.addItemButton = [this](QWidget* parent) { return addItemButton(parent); };
    return screen;
}

// Opens a rows pass of its own, or joins the one refresh() has open. Alone, rowsScope_ goes 0, 1,
// 0 and the cached rows are dropped at both ends. Inside refresh() it goes 1, 2, 1, so the rows
// already read are kept for the rest of that pass.
void PlaylistView::refreshTransport() {
    // Rows read outside a pass are not this pass's rows.
    if (rowsScope_++ == 0) rowsCache_.reset();
    playlistTransport_->refresh();
    if (--rowsScope_ == 0) rowsCache_.reset();
}

// Called while the stage, the clip playback and the transport itself are still to be made, so
// these closures also read the members at call time.
PlaylistTransport::Screen PlaylistView::transportScreen() {
    PlaylistTransport::Screen screen;
    screen.stageShown = [this] { return stageShown(); };
    screen.stagedClip = [this] { return stagedClip(); };
    screen.showRow = [this](int64_t row, bool autoplay) { showRow(row, autoplay); };
    screen.togglePresentedPlayback = [this] { presentation_->togglePresentedPlayback(); };
    screen.toggleClipPlayback = [this](const PlaylistClipWithMetadata& clip) { clipPlayback_->toggleClipPlayback(clip); };
    screen.refreshTransport = [this] { refreshTransport(); };
    screen.rows = [this]() -> const std::vector<PlaylistItemKind>& { return currentRows(); };
    screen.refreshVoiceButton = [this] { voiceNotes_->refreshButton(); };
    screen.takeVoiceButton = [this](VoiceNoteButton* button) { voiceNotes_->setButton(button); };
    screen.showTransportCard = [this](bool shown) { stage_->showTransportCard(shown); };
    screen.laserPaused = [this](bool paused) { stage_->setLaserPaused(paused); };
    screen.trimSubject = [this] { return menuTrimSubject(); };
    screen.announceTrim = [this](const TrimMessage& message) { announceTrim(message); };
    screen.isProjecting = [this] { return presentation_->isProjecting(); };
    // Refreshes the whole screen afterwards, not just the transport.
    screen.toggleProjection = [this] {
        presentation_->toggleCustomVideoProjection();
        refresh();
    };
    return screen;
}

PlaylistClipPlayback::Screen PlaylistView::clipPlaybackScreen() {
    PlaylistClipPlayback::Screen screen;
    screen.attachPicture = [this] { stage_->attachGamePicture(); };
    screen.takeIncomingPlayer = [this](AnglePlayer* player) { stage_->takeIncomingGamePlayer(player); };
    screen.holdSpan = [this](std::pair<int64_t, int64_t> span) { stage_->holdSpan(span); };
    // Does nothing unless a projection is running and the active player is an MpvAnglePlayer; the
    // cast gives null for another kind or for no player. The audience display gets a pointer to
    // that player's own media, not a copy.
    screen.showOnAudience = [this](AnglePlayer* active) {
        if (auto* angle = qobject_cast<MpvAnglePlayer*>(active); angle && presentation_->isProjecting())
            ExternalDisplayController::shared().show(ProjectedContent::player(&angle->media()));
    };
    screen.refreshTransport = [this] { refreshTransport(); };
    screen.advancePresentation = [this](double delay, int64_t fromRow) {
        presentation_->advancePresentation(delay, fromRow);
    };
    screen.loadItem = [this](int64_t row, bool autoplay, std::optional<PresentationStep> step) {
        presentation_->loadItem(row, autoplay, step);
    };
    return screen;
}

} // namespace vantorel
