#include "screens/playlists/PlaylistView.h"

#include <cmath>

#include <QMenu>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "log/DiagnosticLog.h"
#include "project/ProjectSource.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/voice/SyncedVoiceOver.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "state/WindowState.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

void PlaylistView::installVoiceNotes() {
    // The take sits over the clip's picture; around it, everything but the stage's picture and the
    // take's own controls waits dimmed until the take is kept or thrown away.
    auto* videoArea = findChild<QWidget*>(QStringLiteral("playlistClipVideoArea"));
    voiceCover_ = new VoiceNoteTakeCover(session_, videoArea, AppScreen::playlist, [this] { keepVoiceNoteTake(); },
                                         [this] { discardVoiceNoteTake(); });
    for (QWidget* held : std::initializer_list<QWidget*>{libraryPanel_, itemsPanel_, headerTitleSlot_, headerTools_,
                                                         presentationBanner_, timeBar_, transportCard_, clipCard_})
        holdByVoiceNoteTake(session_, held);
    askBeforeDeletingVoiceNotes(session_, this, [this](const std::string& clipId) { deleteVoiceNote(clipId); });
}

void PlaylistView::attachVoiceNotes() {
    if (voiceNotesAttached_ || !voiceCover_) return;
    if (WindowState* state = WindowState::of(context_.services())) {
        voiceCover_->attach(&state->covers(), &state->keyRouter());
        voiceNotesAttached_ = true;
    }
}

VoiceNoteActions PlaylistView::voiceNoteActions(const PlaylistClipWithMetadata& entry, int64_t row) {
    VoiceNoteActions actions;
    // The take covers the staged clip's picture: the row it records over is staged first.
    actions.record = [this, entry, row] {
        focusRow(row);
        startVoiceNoteTake(entry);
    };
    actions.play = [this, row] { showRow(row, true); };
    actions.askToDelete = [this, id = entry.clip.id] { session_.voiceNoteToDelete = id; };
    return actions;
}

void PlaylistView::addVoiceNoteItems(QMenu& menu, const PlaylistClipWithMetadata& entry, int64_t row) {
    const auto& note = entry.override ? entry.override->voiceNote : std::nullopt;
    const auto bundle = context_.projectBundle();
    const bool here = note && VoiceNoteFiles::existingURL(*note, bundle ? std::optional(bundle->bundlePath) : std::nullopt);
    addVoiceNoteMenuItems(menu, note, here, !session_.voiceTake.get(), voiceNoteActions(entry, row));
}

void PlaylistView::refreshVoiceNoteButton() {
    if (!voiceButton_) return;
    const PlaylistClipWithMetadata* entry = manager_.selectedCustomItem.get() ? nullptr : stagedClip();
    voiceButton_->setVisible(entry != nullptr);
    voiceButton_->setEnabled(!session_.voiceTake.get());
    if (!entry) return;
    const auto bundle = context_.projectBundle();
    const int64_t row = manager_.selectedRowIndex().value_or(0);
    voiceButton_->setActions(voiceNoteActions(*entry, row));
    voiceButton_->setNote(entry->override ? entry->override->voiceNote : std::nullopt,
                          bundle ? std::optional(bundle->bundlePath) : std::nullopt);
}

void PlaylistView::startVoiceNoteTake(const PlaylistClipWithMetadata& entry) {
    if (session_.voiceTake.get()) return;
    const auto& playlist = manager_.currentPlaylist.get();
    if (!playlist) return;
    const auto bundle = requireProjectBundle([this] { return context_.projectBundle(); }, BundleAction::recordVoiceNote);
    if (!bundle) return;
    if (const auto refusal = VoiceNoteTake::refusal(manager_.presentationMode->isEnabled)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, refusal->log);
        toasts_->report(refusal->text, DiagnosticSeverity::error);
        return;
    }
    // The take plays the clip on a player of its own: the screen falls silent meanwhile.
    SyncedVideoPlayerManager& players = context_.playerManager();
    players.pause();
    importedVideo_.stopShown();
    const auto& trims = entry.override;
    VoiceNoteTarget target;
    target.playlistId = playlist->id;
    target.clipId = entry.clip.id;
    target.title = trims && trims->customTitle ? *trims->customTitle : entry.clip.title;
    target.startMs = trims && trims->trimStartMs ? *trims->trimStartMs : entry.clip.startTimeMs;
    target.endMs = trims && trims->trimEndMs ? *trims->trimEndMs : entry.clip.endTimeMs;
    VoiceNotePicture picture;
    picture.range = {static_cast<double>(target.startMs) / 1000.0, static_cast<double>(target.endMs) / 1000.0};
    // The angle the analyst is watching, taken now.
    picture.load = VoiceNotePicture::footageAngle(players.activePlayerIndex(), entry.clip.gameId, &players.builtFootage(),
                                                  &context_.database(), bundle->bundlePath);
    session_.voiceTake = std::make_shared<VoiceNoteTake>(std::move(target), std::move(picture), bundle->bundlePath / "media");
    refreshVoiceNoteButton();
}

void PlaylistView::keepVoiceNoteTake() {
    std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get();
    if (!take) return;
    // Cleared first, so the panel leaves at once.
    session_.voiceTake = std::shared_ptr<VoiceNoteTake>();
    const VoiceNoteTarget target = take->target();
    const auto report = take->keep([this, target](const VoiceNoteTakeResult& result) {
        return manager_.saveVoiceNote(result, target.clipId, target.playlistId);
    });
    if (!report) return;
    if (report->succeeded) refreshVoiceOver(target.clipId);
    report->show(*toasts_);
    refreshVoiceNoteButton();
}

void PlaylistView::discardVoiceNoteTake() {
    if (std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get()) take->close();
    session_.voiceTake = std::shared_ptr<VoiceNoteTake>();
    refreshVoiceNoteButton();
}

void PlaylistView::settleVoiceNoteTake() {
    const std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get();
    if (!take) return;
    if (take->phase().is(VoiceNoteTake::Stage::recording) || take->phase().is(VoiceNoteTake::Stage::holding))
        keepVoiceNoteTake();
    else
        discardVoiceNoteTake();
}

void PlaylistView::deleteVoiceNote(const std::string& clipId) {
    const auto& playlist = manager_.currentPlaylist.get();
    if (!playlist) return;
    const bool removed = manager_.removeVoiceNote(clipId, playlist->id);
    if (removed) refreshVoiceOver(clipId);
    const VoiceNoteReport report = removed ? VoiceNoteReport{true, ToastText::key("Voice note deleted"), "voice note deleted"}
                                           : VoiceNoteReport{false, ToastText::key("Couldn't delete the voice note"),
                                                             "voice note delete failed"};
    report.show(*toasts_);
    refreshVoiceNoteButton();
}

void PlaylistView::refreshVoiceOver(const std::string& clipId) {
    const PlaylistClipWithMetadata* entry = stagedClip();
    if (!entry || entry->clip.id != clipId) return;
    if (observedClipId_ == clipId && clipEndSeconds_) {
        armVoiceOver(*entry);
        context_.playerManager().resyncVoiceOver();
    }
    refreshVoiceNoteButton();
}

void PlaylistView::armVoiceOver(const PlaylistClipWithMetadata& clip) {
    if (!clipEndSeconds_) return;
    const auto& bundle = context_.projectBundle();
    QPointer<PlaylistView> self(this);
    SyncedVoiceOver::install(context_.playerManager(), clip.override ? clip.override->voiceNote : std::nullopt,
                             clip.effectiveStartMs(), std::llround(*clipEndSeconds_ * 1000.0), clipStartSeconds_,
                             bundle ? std::optional(bundle->bundlePath) : std::nullopt, [self] {
                                 // The picture waited at the clip's end for the voice.
                                 if (!self || !self->clipEndSeconds_) return;
                                 auto& players = self->context_.playerManager();
                                 players.pause();
                                 players.seek(*self->clipEndSeconds_, true);
                                 self->handleClipEnd();
                             });
}

} // namespace vantorel
