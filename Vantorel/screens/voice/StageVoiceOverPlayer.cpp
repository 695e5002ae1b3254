/*
 * Keeps a recorded voice in step with a picture that somebody else plays. sync turns the player's
 * time into a place in the recording, starts, delays or silences the voice there, and arms the
 * next hold. When the player reaches that hold, beginHold freezes the picture and a timer leads
 * back to armNextHold, which releases it and watches for the following one. `playing_` is also
 * true while the voice is only waiting to come in; isHeard tells the two apart.
 */
#include "screens/voice/StageVoiceOverPlayer.h"

#include <algorithm>
#include <cmath>

#include "engines/voicenotes/VoiceNoteFiles.h"
#include "records/TimeMath.h"

namespace vantorel {

MediaPlayer::Options StageVoiceOverPlayer::audioOnly() {
    MediaPlayer::Options options;
    options.video = MediaPlayer::VideoOutput::none;
    return options;
}

std::unique_ptr<StageVoiceOverPlayer> StageVoiceOverPlayer::make(const StageVoiceArm& arm,
                                                                 const std::filesystem::path& file,
                                                                 VoiceOverPicture& picture,
                                                                 const MediaPlayer::Options& audio) {
    const auto seconds = VoiceNoteFiles::length(file);
    if (!seconds) return nullptr;
    return std::make_unique<StageVoiceOverPlayer>(arm, file, *seconds, picture, audio);
}

// The QPointer is what shows that the picture still exists, so `picture_` is used only after
// checking it; a picture that is no QObject counts as gone. A note from 8000 ms on a clip starting
// at 10000 ms gives the presentation 2000 as its last value.
StageVoiceOverPlayer::StageVoiceOverPlayer(const StageVoiceArm& arm, const std::filesystem::path& file,
                                           double voiceSeconds, VoiceOverPicture& picture,
                                           const MediaPlayer::Options& audio)
    : audio_(audio), pictureObject_(dynamic_cast<QObject*>(&picture)), picture_(picture),
      clipStart_(arm.startsOnPlayerAt), voiceSeconds_(voiceSeconds),
      presentation_(arm.clipEndMs - arm.clipStartMs, arm.note.holds, roundedMilliseconds(voiceSeconds),
                    arm.note.fromMs ? arm.clipStartMs - *arm.note.fromMs : 0) {
    resume_.setSingleShot(true);
    comingIn_.setSingleShot(true);
    audio_.load(QString::fromStdString(file.string()));
    connect(&audio_, &MediaPlayer::endReached, this, &StageVoiceOverPlayer::audioFinished);
    connect(&comingIn_, &QTimer::timeout, this, [this] {
        audio_.play();
        updateDucking();
    });
}

StageVoiceOverPlayer::~StageVoiceOverPlayer() { cancelPending(); }

bool StageVoiceOverPlayer::isHeard() const { return playing_ && !comingIn_.isActive(); }

void StageVoiceOverPlayer::setVolume(float volume) { audio_.setVolume(std::clamp(volume, 0.0f, 1.0f) * 100.0); }

// Each hold connects a new lambda to `resume_`, so stopping the timer is not enough: an old
// connection would fire along with the next hold's. `comingIn_` keeps the one connection made in
// the constructor.
void StageVoiceOverPlayer::cancelPending() {
    disconnect(holdWatch_);
    resume_.stop();
    resume_.disconnect(this);
    comingIn_.stop();
}

void StageVoiceOverPlayer::sync(double playerTime) {
    cancelPending();
    waitingAtEnd_ = false;
    // A clip that starts at 12 s on the player and a player time of 14.2 s give 2.2 s into the
    // clip. A time that is not finite counts as the clip's start, and so does one before it.
    const double since = std::isfinite(playerTime) ? playerTime - clipStart_ : 0;
    int64_t clip = std::max<int64_t>(roundedMilliseconds(since), 0);
    clip = presentation_.snappedToHold(clip);
    const int64_t voice = presentation_.voiceMs(presentation_.presentationMs(clip));
    placedAt_ = static_cast<double>(voice) / 1000.0;
    if (placedAt_ < 0) {
        audio_.pause();
        audio_.seek(0);
        playing_ = true;
        // A place of −1.5 means the voice comes in 1500 ms from now; until then it stands paused
        // at its beginning and the clip keeps its full sound.
        comingIn_.start(static_cast<int>(std::ceil(-placedAt_ * 1000.0)));
    } else if (placedAt_ < voiceSeconds_) {
        audio_.seek(placedAt_);
        audio_.play();
        playing_ = true;
    } else {
        audio_.pause();
        playing_ = false;
    }
    updateDucking();
    armNextHold(clip);
}

void StageVoiceOverPlayer::armNextHold(int64_t clip) {
    disconnect(holdWatch_);
    if (!pictureObject_) return; // the picture's owner has gone
    std::optional<std::pair<int64_t, int64_t>> next;
    // A hold at or past the clip's end is left out, as holdAtClipEnd does the waiting there.
    for (const auto& hold : presentation_.holdsAhead(clip))
        if (hold.first < presentation_.clipMs) {
            next = hold;
            break;
        }
    // Comes before the release below, so a jump from one hold straight onto another keeps the
    // picture still.
    if (next && next->first == clip) return beginHold(next->first, next->second);
    if (holding_) {
        holding_ = false;
        picture_.resumeAfterVoice();
    }
    MediaPlayer* player = picture_.voicePlayer();
    if (!next || !player) return;
    const double at = static_cast<double>(next->first) / 1000.0 + clipStart_;
    const auto hold = *next;
    holdWatch_ = connect(player, &MediaPlayer::timeChanged, this, [this, at, hold](double seconds) {
        // The small tolerance lets a reported time that falls short by rounding alone still count
        // as reaching the hold.
        if (seconds + 1e-6 >= at) beginHold(hold.first, hold.second);
    });
}

void StageVoiceOverPlayer::beginHold(int64_t atMs, int64_t endPresentationMs) {
    disconnect(holdWatch_);
    if (!pictureObject_) return;
    holding_ = true;
    picture_.holdForVoice();
    const double voicePosition = comingIn_.isActive() ? placedAt_ : audio_.currentTime();
    // With the voice at 6.2 s and the hold ending at 9 s of the recording, the picture stands for
    // 2800 ms. A voice already past that point gives zero, not a negative wait.
    const double wait =
        std::max(0.0, static_cast<double>(presentation_.voiceMs(endPresentationMs)) / 1000.0 - voicePosition);
    resume_.disconnect(this);
    // One millisecond further on, or the same hold would be found again and begin anew.
    connect(&resume_, &QTimer::timeout, this, [this, atMs] { armNextHold(atMs + 1); });
    resume_.start(static_cast<int>(std::llround(wait * 1000.0)));
}

bool StageVoiceOverPlayer::holdAtClipEnd() {
    if (playing_ && !waitingAtEnd_ && pictureObject_) {
        // A resume still pending from an earlier hold would otherwise release the picture during
        // this wait.
        cancelPending();
        waitingAtEnd_ = true;
        picture_.holdForVoice();
    }
    return playing_;
}

void StageVoiceOverPlayer::stop() {
    cancelPending();
    waitingAtEnd_ = false;
    // Not tied to `holding_`, because the wait at the clip's end freezes the picture without
    // setting it.
    if (pictureObject_) picture_.resumeAfterVoice();
    holding_ = false;
    if (playing_) {
        audio_.pause();
        playing_ = false;
        updateDucking();
    }
}

void StageVoiceOverPlayer::updateDucking() {
    if (!pictureObject_) return;
    const bool heard = isHeard();
    if (heard == ducked_) return;
    ducked_ = heard;
    picture_.setClipSoundLowered(heard);
}

void StageVoiceOverPlayer::audioFinished() {
    playing_ = false;
    updateDucking();
    if (!waitingAtEnd_) return;
    waitingAtEnd_ = false;
    if (finishedAtEnd_) finishedAtEnd_();
    // The action may have put another voice-over in place, and the picture is then that one's to
    // release.
    if (pictureObject_ && picture_.isVoiceOver(this)) picture_.resumeAfterVoice();
}

} // namespace vantorel
