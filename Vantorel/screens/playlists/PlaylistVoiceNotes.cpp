/*
 * Carries a voice note take on the playlist screen from start to outcome, and hands that outcome
 * to the playlist manager and the toasts. The open take lives in the session's voiceTake:
 * startTake fills it, keepTake and discardTake empty it, and the button and the menu read it to
 * tell whether another may begin. install must run before attach, which does nothing without a
 * cover. Deletion takes two steps: an action leaves the clip id in the session's
 * voiceNoteToDelete, and deleteNote runs through the handler that install registers.
 */
#include "screens/playlists/PlaylistVoiceNotes.h"

#include <QMenu>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "log/DiagnosticLog.h"
#include "project/ProjectSource.h"
#include "state/PlaylistSession.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "state/WindowState.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

PlaylistVoiceNotes::PlaylistVoiceNotes(ProjectContext& context, PlaylistManager& manager, PlaylistSession& session,
                                       ToastManager& toasts, Screen screen)
    : context_(context), manager_(manager), session_(session), toasts_(toasts), screen_(std::move(screen)) {}

void PlaylistVoiceNotes::install(QWidget* parent, QWidget* videoArea, std::initializer_list<QWidget*> held) {
    cover_ = new VoiceNoteTakeCover(session_, videoArea, AppScreen::playlist, [this] { keepTake(); },
                                    [this] { discardTake(); });
    for (QWidget* widget : held) holdByVoiceNoteTake(session_, widget);
    askBeforeDeletingVoiceNotes(session_, parent, [this](const std::string& clipId) { deleteNote(clipId); });
}

void PlaylistVoiceNotes::attach() {
    // May be called again and again: attached_ stays false while the window has no state, so a
    // later call gets another try, and after a success the cover isn't registered twice.
    if (attached_ || !cover_) return;
    if (WindowState* state = WindowState::of(context_.services())) {
        cover_->attach(&state->covers(), &state->keyRouter());
        attached_ = true;
    }
}

// The closures copy the entry, the row and the id because they run later, when the caller's
// reference may be gone. They also hold this object, which must outlive the buttons and menus that
// carry them.
VoiceNoteActions PlaylistVoiceNotes::actions(const PlaylistClipWithMetadata& entry, int64_t row) {
    VoiceNoteActions actions;
    // The take covers the staged clip's picture: the row it records over is staged first.
    actions.record = [this, entry, row] {
        screen_.focusRow(row);
        startTake(entry);
    };
    actions.play = [this, row] { screen_.showRow(row, true); };
    actions.askToDelete = [this, id = entry.clip.id] { session_.voiceNoteToDelete = id; };
    return actions;
}

void PlaylistVoiceNotes::addMenuItems(QMenu& menu, const PlaylistClipWithMetadata& entry, int64_t row) {
    // The conditional makes a temporary optional, which the const reference keeps alive until the
    // function ends.
    const auto& note = entry.override ? entry.override->voiceNote : std::nullopt;
    const auto bundle = context_.projectBundle();
    const bool here = note && VoiceNoteFiles::existingURL(*note, bundle ? std::optional(bundle->bundlePath) : std::nullopt);
    addVoiceNoteMenuItems(menu, note, here, !session_.voiceTake.get(), actions(entry, row));
}

void PlaylistVoiceNotes::refreshButton() {
    if (!button_) return;
    // A selected custom item counts as no clip, so the button hides even if the screen still has
    // one staged.
    const PlaylistClipWithMetadata* entry = manager_.selectedCustomItem.get() ? nullptr : screen_.stagedClip();
    button_->setVisible(entry != nullptr);
    // isAnnotating may be left unset, so it is tested before the call; unset means no drawing is
    // going on.
    button_->setEnabled(!session_.voiceTake.get() && !(screen_.isAnnotating && screen_.isAnnotating()));
    if (!entry) return;
    const auto bundle = context_.projectBundle();
    const int64_t row = manager_.selectedRowIndex().value_or(0);
    button_->setActions(actions(*entry, row));
    button_->setNote(entry->override ? entry->override->voiceNote : std::nullopt,
                          bundle ? std::optional(bundle->bundlePath) : std::nullopt);
}

// The checks come before the pause, so a take that is turned down leaves the players running. An
// open take or a missing playlist ends it quietly, while a refusal from presentation mode is both
// logged and shown.
void PlaylistVoiceNotes::startTake(const PlaylistClipWithMetadata& entry) {
    if (session_.voiceTake.get()) return;
    const auto& playlist = manager_.currentPlaylist.get();
    if (!playlist) return;
    const auto bundle = requireProjectBundle([this] { return context_.projectBundle(); }, BundleAction::recordVoiceNote);
    if (!bundle) return;
    if (const auto refusal = VoiceNoteTake::refusal(manager_.presentationMode->isEnabled)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, refusal->log);
        toasts_.report(refusal->text, DiagnosticSeverity::error);
        return;
    }
    // The take plays the clip on a player of its own: the screen falls silent meanwhile.
    SyncedVideoPlayerManager& players = context_.playerManager();
    players.pause();
    screen_.stopImportedVideo();
    const auto& trims = entry.override;
    VoiceNoteTarget target;
    target.playlistId = playlist->id;
    target.clipId = entry.clip.id;
    target.title = trims && trims->customTitle ? *trims->customTitle : entry.clip.title;
    // Each trim replaces only its own end. A clip from 10000 to 25000 ms with just trimStartMs at
    // 12000 gives 12000 to 25000, and so a picture range of 12.0 to 25.0 seconds.
    target.startMs = trims && trims->trimStartMs ? *trims->trimStartMs : entry.clip.startTimeMs;
    target.endMs = trims && trims->trimEndMs ? *trims->trimEndMs : entry.clip.endTimeMs;
    VoiceNotePicture picture;
    picture.range = {static_cast<double>(target.startMs) / 1000.0, static_cast<double>(target.endMs) / 1000.0};
    // The angle the analyst is watching, taken now.
    picture.load = VoiceNotePicture::footageAngle(players.activePlayerIndex(), entry.clip.gameId, &players.builtFootage(),
                                                  &context_.database(), bundle->bundlePath);
    // Target and picture are moved away here, so nothing below may read them. Setting voiceTake
    // first lets refreshButton see the open take and disable the button.
    session_.voiceTake = std::make_shared<VoiceNoteTake>(std::move(target), std::move(picture), bundle->bundlePath / "media");
    refreshButton();
}

void PlaylistVoiceNotes::keepTake() {
    // This copy of the pointer keeps the take alive once the session's own is cleared.
    std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get();
    if (!take) return;
    // Cleared first, so the panel leaves at once.
    session_.voiceTake = std::shared_ptr<VoiceNoteTake>();
    const VoiceNoteTarget target = take->target();
    // The note is saved under the playlist id stored when the take began, so a change of playlist
    // in between doesn't send it to the wrong one.
    const auto report = take->keep([this, target](const VoiceNoteTakeResult& result) {
        return manager_.saveVoiceNote(result, target.clipId, target.playlistId);
    });
    if (!report) return;
    if (report->succeeded) screen_.refreshVoiceOver(target.clipId);
    report->show(toasts_);
    refreshButton();
}

void PlaylistVoiceNotes::discardTake() {
    // The take is closed while the session still holds it, then dropped. With none open, this only
    // refreshes the button.
    if (std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get()) take->close();
    session_.voiceTake = std::shared_ptr<VoiceNoteTake>();
    refreshButton();
}

void PlaylistVoiceNotes::settleTake() {
    const std::shared_ptr<VoiceNoteTake> take = session_.voiceTake.get();
    if (!take) return;
    // Both of these stages go through keepTake and its save; a take in another stage is dropped
    // unsaved.
    if (take->phase().is(VoiceNoteTake::Stage::recording) || take->phase().is(VoiceNoteTake::Stage::holding))
        keepTake();
    else
        discardTake();
}

void PlaylistVoiceNotes::deleteNote(const std::string& clipId) {
    const auto& playlist = manager_.currentPlaylist.get();
    if (!playlist) return;
    // Unlike keepTake, this works on the playlist that is current at the time of the call.
    const bool removed = manager_.removeVoiceNote(clipId, playlist->id);
    if (removed) screen_.refreshVoiceOver(clipId);
    const VoiceNoteReport report = removed ? VoiceNoteReport{true, ToastText::key("Voice note deleted"), "voice note deleted"}
                                           : VoiceNoteReport{false, ToastText::key("Couldn't delete the voice note"),
                                                             "voice note delete failed"};
    report.show(toasts_);
    refreshButton();
}

} // namespace vantorel
