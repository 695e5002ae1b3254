/*
 * Recycles media players between clips and keeps one voice-over in step with the footage it speaks
 * over. FootageStage takes a player from makePlayer(), arms the voice once the footage lands, and
 * hands players it is done with to discard(). From then on pause changes reach rateChanged() and
 * finished seeks reach jumped(), while the voice-over calls back to hold, resume or lower the
 * footage. The flags isHeld_, wantsPlaying_ and releasing_ tell a pause or start made for the
 * voice from any other, so they must be set before the player is touched.
 */
#include "screens/video/FootageStage.h"

#include <algorithm>

#include "support/DiagnosticEvent.h"
#include "records/TimeMath.h"
#include "services/SettingsManager.h"
#include "engines/voicenotes/VoiceNoteFiles.h"

namespace vantorel {

void reportUnreadableFootage(const std::filesystem::path& file) {
    CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                            "FootageStage: the footage could not be read, shown as it is: " + logSafeName(file));
}

} // namespace vantorel

namespace vantorel::video {

std::function<MediaPlayer::Options()> FootageStageBase::playerOptions = [] { return MediaPlayer::Options{}; };

std::function<std::optional<std::filesystem::path>(const VoiceNote&, const std::optional<std::filesystem::path>&)>
    FootageStageBase::findVoiceFile = VoiceNoteFiles::existingURL;

// The application points this at the voice-note player; left empty, a stage plays no voice notes.
std::function<std::unique_ptr<StageVoiceOver>(const StageVoiceArm&, const std::filesystem::path&, VoiceOverPicture&)>
    FootageStageBase::makeVoiceOver;

FootageStageBase::FootageStageBase(QObject* parent) : QObject(parent) {
    // Read anew on each call, so a changed setting counts the next time volumes are applied; an
    // unrecognised stored value falls back to silent.
    clipSoundUnderVoice = [] {
        return clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString())
            .value_or(ClipSoundUnderVoice::silent);
    };
}

namespace {

// A spare is handed out only when both of these match, so an option that is fixed when a player is
// made must be compared here too.
bool sameOptions(const MediaPlayer::Options& a, const MediaPlayer::Options& b) {
    return a.video == b.video && a.audioOutput == b.audioOutput;
}

} // namespace

std::unique_ptr<MediaPlayer> FootageStageBase::makePlayer() {
    const MediaPlayer::Options options = playerOptions();
    const auto spare = std::find_if(spares_.begin(), spares_.end(), [&](const auto& each) {
        return sameOptions(madeWith_.at(each.get()), options);
    });
    if (spare == spares_.end()) {
        auto player = std::make_unique<MediaPlayer>(options);
        madeWith_.emplace(player.get(), options);
        return player;
    }
    std::unique_ptr<MediaPlayer> player = std::move(*spare);
    // The moved-from slot holds null and must go at once: the search above looks up each spare in
    // madeWith_ with at(), which throws for an unknown pointer.
    spares_.erase(spare);
    // What the last clip's screen attached: the stage's own watches and what it tied to the player.
    disconnect(player.get(), nullptr, this, nullptr);
    disconnect(player.get(), nullptr, player.get(), nullptr);
    player->pause();
    player->setRate(1);
    player->setFrameRate(0);
    player->setVolume(100);
    player->setSoundSilenced(false);
    player->setMuted(false);
    return player;
}

void FootageStageBase::discard(std::unique_ptr<MediaPlayer> player) {
    if (!player) return;
    // A player whose file failed may be left in any state; it goes.
    const bool reusable = player->status() != MediaPlayer::Status::failed && madeWith_.contains(player.get());
    // Unloading comes after the status check above, since emptying the player may change its
    // status.
    player->unload();
    if (reusable && spares_.size() < kSparePlayers) {
        spares_.push_back(std::move(player));
        return;
    }
    // emplace() keeps an existing entry, so a stale one would give a later player at the same
    // address the wrong options.
    madeWith_.erase(player.get());
    player.release()->deleteLater();
}

void FootageStageBase::setPlaying(bool playing) {
    if (isPlaying_ == playing) return;
    isPlaying_ = playing;
    emit changed();
}

void FootageStageBase::armVoice(std::optional<StageVoiceArm> arm, MediaPlayer* player, std::function<float()> level) {
    // Drops the previous voice, its seek watch and its flags first, so nothing of the last clip
    // carries over even when no new note is armed.
    silenceVoice();
    voiceLevel_ = std::move(level);
    if (!arm) return;
    const auto file = findVoiceFile ? findVoiceFile(arm->note, voiceBundleFolder) : std::nullopt;
    if (!file) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                "FootageStage: voice note file missing, the clip plays without it: " +
                                    logSafeName(std::string_view(arm->note.path)));
    } else if (makeVoiceOver) {
        voiceOver_ = makeVoiceOver(*arm, *file, *this);
        if (!voiceOver_)
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    "FootageStage: the voice note could not be opened: " + logSafeName(*file));
    }
    if (voiceOver_) voiceOver_->setVolume(voiceLevel_());
    QPointer<MediaPlayer> weak(player);
    jumpWatch_ = connect(player, &MediaPlayer::seekFinished, this, [this, weak] {
        if (weak) jumped(weak);
    });
}

void FootageStageBase::silenceVoice() {
    if (voiceOver_) {
        // Moved out before stop(), so a callback during the stop already finds no voice-over on
        // the stage.
        auto voice = std::move(voiceOver_);
        voice->stop();
    }
    disconnect(jumpWatch_);
    isHeld_ = isDucked_ = wantsPlaying_ = releasing_ = false;
}

void FootageStageBase::rateChanged(MediaPlayer* player, double rate, bool nearEnd) {
    setPlaying(rate != 0 || isHeld_);
    if (!voiceOver_) return;
    if (rate != 0) {
        // This start came from resumeAfterVoice(), so the voice is not synced again; it is stopped
        // only if the speed is not 1.
        if (releasing_) {
            releasing_ = false;
            if (rate != 1) voiceOver_->stop();
            return;
        }
        wantsPlaying_ = true;
        if (rate == 1) voiceOver_->sync(player->currentTime());
        else voiceOver_->stop();
        return;
    }
    // A pause for a hold or at the footage's end leaves the voice speaking, so footageEnded() can
    // still ask it to hold. With a window ending at 12.0 s, a pause at 11.96 counts as the end,
    // one at 11.90 stops the voice.
    if (isHeld_ || nearEnd) return;
    wantsPlaying_ = false;
    voiceOver_->stop();
}

void FootageStageBase::jumped(MediaPlayer* player) {
    if (!voiceOver_) return;
    const double rate = player->isPaused() ? 0 : player->rate();
    // During a hold the player is paused, so its rate says nothing; wantsPlaying_ decides instead.
    // A seek to 3.0 s in a hold then syncs the voice to 3.0 if play was wanted.
    const bool wasPlaying = isHeld_ ? wantsPlaying_ : rate > 0;
    if (isHeld_) {
        wasPlaying ? voiceOver_->sync(player->currentTime()) : voiceOver_->stop();
        return;
    }
    if (rate == 1 && wasPlaying) voiceOver_->sync(player->currentTime());
    else voiceOver_->stop();
}

void FootageStageBase::holdForVoice() {
    MediaPlayer* player = voicePlayer();
    if (!player) return;
    // Set before pause(), so rateChanged() takes the pause for a hold and keeps both the voice and
    // the playing state.
    isHeld_ = true;
    setPlaying(true);
    player->pause();
}

void FootageStageBase::resumeAfterVoice() {
    if (!isHeld_) return;
    isHeld_ = false;
    MediaPlayer* player = voicePlayer();
    if (wantsPlaying_ && player) {
        releasing_ = true;
        player->play();
        return;
    }
    setPlaying(player && !player->isPaused());
}

void FootageStageBase::setClipSoundLowered(bool lowered) {
    isDucked_ = lowered;
    applyVolumes();
}

void FootageStageBase::applyVolumes() {
    const float level = voiceLevel_ ? voiceLevel_() : 1.0f;
    const double factor = isDucked_ && clipSoundUnderVoice ? clipSoundFactor(clipSoundUnderVoice()) : 1.0;
    // With a level of 0.8 and a factor of 0.5 this is 0.4, so the player gets 40 while the voice
    // stays at 0.8.
    footageVolume_ = level * factor;
    if (MediaPlayer* player = voicePlayer()) player->setVolume(footageVolume_ * 100.0);
    if (voiceOver_) voiceOver_->setVolume(level);
}

} // namespace vantorel::video
