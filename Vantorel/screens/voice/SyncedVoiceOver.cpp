/*
 * Joins a voice player to the manager of the angle players, passing calls both ways: the manager's
 * stop, sync and volume go to the voice, and the voice's holds and ducking go to the manager.
 * install finds the note's file, builds the pair and hands it to the manager. The link back is a
 * QPointer, so calls that arrive after the manager has gone do nothing.
 */
#include "screens/voice/SyncedVoiceOver.h"

#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "support/DiagnosticEvent.h"

#include <QTimer>

namespace vantorel {

std::function<MediaPlayer::Options()> SyncedVoiceOver::audioOptions = [] { return StageVoiceOverPlayer::audioOnly(); };

bool SyncedVoiceOver::install(SyncedVideoPlayerManager& manager, const std::optional<VoiceNote>& note,
                              int64_t clipStartMs, int64_t clipEndMs, double startsOnPlayerAt,
                              const std::optional<std::filesystem::path>& bundle, std::function<void()> whenFinished) {
    std::shared_ptr<SyncedVoiceOver> made;
    if (note) {
        if (const auto file = VoiceNoteFiles::existingURL(*note, bundle)) {
            // The options are asked for at each install, so a changed `audioOptions` applies from
            // the next one on. A failure here or a missing file is reported and leaves `made`
            // empty, and the install goes on without a voice.
            made = make(StageVoiceArm{*note, clipStartMs, clipEndMs, startsOnPlayerAt}, *file, manager, audioOptions());
            if (!made)
                CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                        "SyncedVoiceOver: the voice note could not be opened: " + logSafeName(*file));
        } else {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    "SyncedVoiceOver: voice note file missing, the clip plays without it: " +
                                        logSafeName(std::string_view(note->path)));
        }
    }
    if (made && whenFinished) {
        // Later: the continuation may replace this very voice-over.
        QPointer<SyncedVideoPlayerManager> owner(&manager);
        made->voice().setFinishedAtEnd([owner, whenFinished = std::move(whenFinished)] {
            // The manager is the timer's context, so a continuation still queued when the manager
            // is destroyed does not run.
            QTimer::singleShot(0, owner, whenFinished);
        });
    }
    // Noted before the move below empties `made`.
    const bool installed = made != nullptr;
    // Passed on even when empty, since that is what removes the previous clip's voice-over. The
    // clip sound is applied afterwards, when the manager already has the new state.
    manager.setVoiceOver(std::move(made));
    manager.applyClipSound();
    return installed;
}

bool SyncedVoiceOver::holdsClipEnd(SyncedVideoPlayerManager& manager) {
    // The cast gives null both for no voice-over and for one of another kind, and the clip may
    // then end at once.
    auto* voice = dynamic_cast<SyncedVoiceOver*>(manager.voiceOver().get());
    return voice && voice->voice_ && voice->voice_->holdAtClipEnd();
}

std::shared_ptr<SyncedVoiceOver> SyncedVoiceOver::make(const StageVoiceArm& arm, const std::filesystem::path& file,
                                                       SyncedVideoPlayerManager& manager,
                                                       const MediaPlayer::Options& audio) {
    // Built in two steps because the voice keeps a reference to this object as its picture, which
    // must exist first and stay at one address. If the voice cannot be made, the half-built object
    // is dropped here.
    auto made = std::make_shared<SyncedVoiceOver>(manager);
    made->voice_ = StageVoiceOverPlayer::make(arm, file, *made, audio);
    if (!made->voice_) return nullptr;
    return made;
}

SyncedVoiceOver::SyncedVoiceOver(SyncedVideoPlayerManager& manager) : manager_(&manager) {}

// The voice goes first: its stop would otherwise reach a half-destroyed picture.
SyncedVoiceOver::~SyncedVoiceOver() { voice_.reset(); }

void SyncedVoiceOver::stop() {
    if (voice_) voice_->stop();
}

bool SyncedVoiceOver::syncToClipTime(double seconds) {
    if (!voice_) return false;
    // The seconds must be on the scale of `startsOnPlayerAt`, which sync subtracts. The answer is
    // read afterwards, so landing exactly on a hold already returns true.
    voice_->sync(seconds);
    return voice_->isHolding();
}

void SyncedVoiceOver::setVolume(double volume) {
    if (voice_) voice_->setVolume(static_cast<float>(volume));
}

void SyncedVoiceOver::holdForVoice() {
    if (manager_) manager_->freezePicture();
}

void SyncedVoiceOver::resumeAfterVoice() {
    if (manager_) manager_->releasePicture();
}

MediaPlayer* SyncedVoiceOver::voicePlayer() const {
    if (!manager_) return nullptr;
    // The angle active at the moment of the call. With a null result armNextHold sets no watch,
    // and the picture runs on without that hold.
    auto* angle = dynamic_cast<MpvAnglePlayer*>(manager_->player(manager_->activePlayerIndex()));
    return angle ? &angle->media() : nullptr;
}

void SyncedVoiceOver::setClipSoundLowered(bool lowered) {
    if (manager_) manager_->setVoiceDuck(lowered);
}

bool SyncedVoiceOver::isVoiceOver(const StageVoiceOver* voiceOver) const {
    // Both halves are needed: the voice must be this object's own, and the manager must still have
    // this object installed. After a replacement the second fails, which keeps the old voice from
    // releasing the new one's picture.
    return voice_ && voiceOver == voice_.get() && manager_ && manager_->voiceOver().get() == this;
}

} // namespace vantorel
