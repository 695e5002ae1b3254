/*
 * Runs one voice-note take by keeping a muted clip picture and a microphone recorder in step.
 * prepare starts both, and preparedBoth settles on ready, denied or failed once each has answered.
 * A countdown then starts the recorder and the picture, and toggleHold freezes the picture while
 * the voice goes on, noting where and how long. keep stops the recording, closes the take and
 * passes the staged file with its holds to the caller's save function. Delayed answers carry a run
 * number, so a close or a newer run makes them void.
 */
#include "engines/voicenotes/VoiceNoteTake.h"

#include <cmath>

#include <QPointer>
#include <QTimer>

#include "engines/live/LiveRecordingManager.h"
#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/ProjectVideoSource.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/MinutesSeconds.h"
#include "records/TimeMath.h"
#include "support/DiagnosticEvent.h"
#include "ui/ToastManager.h"

namespace vantorel {

double VoiceNoteTake::countdownStepSeconds = 0.8;

// ---- Picture sources ----

VoiceNotePicture::Load VoiceNotePicture::asset(std::filesystem::path file) {
    // The file is looked up when the picture is loaded, not when this function is made. The
    // error_code form does not throw, so a path that cannot be read answers none.
    return [file = std::move(file)](Answer answer) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) return answer(std::nullopt);
        auto asset = std::make_shared<AngleAsset>();
        asset->parts.push_back({file});
        answer(Footage{std::move(asset), false});
    };
}

VoiceNotePicture::Load VoiceNotePicture::footageAngle(int angle, std::string gameId, BuiltGameFootage* footage,
                                                      DatabaseManager* database, std::filesystem::path bundle) {
    // The guarded pointer turns a footage cache that is gone into no footage. The database is held
    // as a plain pointer and must outlive the load.
    QPointer<BuiltGameFootage> cache(footage);
    return [angle, gameId = std::move(gameId), cache, database, bundle = std::move(bundle)](Answer answer) {
        if (!cache || database == nullptr) return answer(std::nullopt);
        cache->angles(gameId, projectVideoSource(*database), bundle,
                      [angle, answer = std::move(answer)](BuiltGameFootage::AngleAssets assets) {
                          if (assets.empty()) return answer(std::nullopt);
                          // With three angles, 2 stays 2, while 3 or -1 falls back to 0.
                          const int chosen = angle >= 0 && angle < static_cast<int>(assets.size()) ? angle : 0;
                          const AngleAssetPtr& asset = assets[chosen];
                          answer(Footage{asset, asset && asset->isPlaceholder});
                      });
    };
}

// ---- Report ----

void VoiceNoteReport::show(ToastManager& toasts) const {
    const auto severity = succeeded ? DiagnosticSeverity::success : DiagnosticSeverity::error;
    CoreDiagnostics::report(severity, DiagnosticSubsystem::app, log);
    const ToastStyle style = ToastStyle::of(severity);
    toasts.display(text.displayText(), QString::fromLatin1(style.icon), QColor(QStringLiteral("#") + style.tint));
}

// ---- Take ----

VoiceNoteTake::VoiceNoteTake(VoiceNoteTarget target, VoiceNotePicture picture, std::filesystem::path mediaDirectory,
                             std::unique_ptr<VoiceNoteRecorder> recorder, const MediaPlayer::Options& players,
                             QObject* parent)
    : QObject(parent), target_(std::move(target)), source_(std::move(picture)),
      mediaDirectory_(std::move(mediaDirectory)),
      recorder_(recorder ? std::move(recorder) : std::make_unique<VoiceNoteRecorder>()),
      picture_(new StretchPlayer(source_.range, players, this)) {
    // mpv sets up a picture only when a file opens: the renderer comes first.
    if (players.video == MediaPlayer::VideoOutput::render) frames_ = new SoftwareVideoRenderer(&picture_->player(), picture_);
    // Only the first settled state after prepare counts as ready. It means that loading has ended,
    // not that it worked; preparedBoth looks at the problem.
    watch_.push_back(connect(picture_, &StretchPlayer::stateChanged, this, [this] {
        if (!pictureReady_ && hasPrepared_ && !picture_->isLoading()) {
            pictureReady_ = true;
            preparedBoth();
        }
        emit changed();
    }));
    watch_.push_back(connect(picture_, &StretchPlayer::timeChanged, this, &VoiceNoteTake::pictureTimeChanged));
    watch_.push_back(connect(recorder_.get(), &VoiceNoteRecorder::changed, this, &VoiceNoteTake::recorderChanged));
}

// Closing first cuts the signal connections, so that stopping the recorder and picture cannot call
// back into a take being destroyed.
VoiceNoteTake::~VoiceNoteTake() {
    close();
}

bool VoiceNoteTake::canHold() const {
    return (phase_.is(Stage::recording) || phase_.is(Stage::holding)) && !isPastTheEnd_;
}

void VoiceNoteTake::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}

// The recorder signals on every meter, so this passes on only a change of its two flags.
// limitReached_ stays set once the recorder leaves its limit, and the take's own phase is not
// touched here.
void VoiceNoteTake::recorderChanged() {
    const bool asking = recorder_->phase() == VoiceNoteRecorder::Phase::asking;
    bool announce = false;
    if (asking != isAskingForMicrophone_) {
        isAskingForMicrophone_ = asking;
        announce = true;
    }
    if (!limitReached_ && recorder_->phase() == VoiceNoteRecorder::Phase::atTheLimit) {
        limitReached_ = true;
        announce = true;
    }
    if (announce) emit changed();
}

void VoiceNoteTake::pictureTimeChanged(double seconds) {
    if (!phase_.is(Stage::recording) && !phase_.is(Stage::holding)) return;
    bool announce = false;
    // For a stretch from 10 to 18 seconds the end counts as reached at 17.95. The flag is never
    // taken back, and from then on no new hold can open.
    if (!isPastTheEnd_ && seconds >= source_.range.second - kPastTheEndMargin) {
        isPastTheEnd_ = true;
        announce = true;
    }
    // Unlike the end flag, this one clears again when sound is heard after a silent start of more
    // than two seconds.
    const bool silent = !recorder_->levels().heardSound && recorder_->elapsed() > kSilentAfterSeconds;
    if (silent != isSilent_) {
        isSilent_ = silent;
        announce = true;
    }
    if (announce) emit changed();
}

void VoiceNoteTake::prepare() {
    if (hasPrepared_) return;
    // Set before anything is announced or loaded, because a load may answer at once and the state
    // handler asks for this flag.
    hasPrepared_ = true;
    setPhase(Phase::of(Stage::preparing));
    QPointer<VoiceNoteTake> self(this);
    source_.load([self](std::optional<VoiceNotePicture::Footage> footage) {
        if (!self || self->isClosed_) return;
        if (footage)
            self->picture_->load(footage->asset, footage->isPlaceholder, self->source_.range.first, self->source_.range);
        else
            self->picture_->load(nullptr, false, self->source_.range.first, self->source_.range);
    });
    // A listener or an immediate answer may have closed the take by now. close does its work only
    // once, so an input opened after it would not be released by it.
    if (isClosed_) return;
    // Opening the sound input is short; the picture goes on loading meanwhile.
    recorder_->prepare(mediaDirectory_);
    // Says that the recorder has answered, even if it was denied or failed; its phase tells which.
    recorderReady_ = true;
    preparedBoth();
}

// Both sides call this, and the later one gets through. Leaving the preparing stage keeps it from
// deciding twice. A denied microphone is reported as denied even when the picture has failed too.
void VoiceNoteTake::preparedBoth() {
    if (!pictureReady_ || !recorderReady_ || !phase_.is(Stage::preparing)) return;
    if (isClosed_) {
        picture_->unload();
        return;
    }
    picture_->player().setMuted(true);
    picture_->player().setVolume(0);
    const bool pictureShows = !picture_->isLoading() && !picture_->problem();
    switch (recorder_->phase()) {
    case VoiceNoteRecorder::Phase::ready: return setPhase(Phase::of(pictureShows ? Stage::ready : Stage::failed));
    case VoiceNoteRecorder::Phase::denied: return setPhase(Phase::of(Stage::denied));
    default: return setPhase(Phase::of(Stage::failed));
    }
}

void VoiceNoteTake::startCountdown() {
    if (!phase_.is(Stage::ready)) return;
    // The new number voids the steps of an earlier countdown that are still waiting on a timer.
    const uint64_t run = ++countdownRun_;
    countdownStep(run, 3);
}

void VoiceNoteTake::countdownStep(uint64_t run, int next) {
    if (run != countdownRun_ || isClosed_) return;
    if (next > 0) {
        setPhase(Phase::countdown(next));
        QPointer<VoiceNoteTake> self(this);
        // 0.8 seconds become 800 ms, so 3, 2 and 1 take about 2.4 seconds before the step with 0
        // starts the recording.
        QTimer::singleShot(static_cast<int>(std::lround(countdownStepSeconds * 1000)), this,
                           [self, run, next] {
                               if (self) self->countdownStep(run, next - 1);
                           });
        return;
    }
    // start sets the recorder's phase before it returns, so a refusal shows here and the picture
    // never plays without a recording.
    recorder_->start();
    if (recorder_->phase() != VoiceNoteRecorder::Phase::recording) return setPhase(Phase::of(Stage::failed));
    picture_->play();
    setPhase(Phase::of(Stage::recording));
}

double VoiceNoteTake::voiceTime() const {
    return recorder_->currentTime();
}

int64_t VoiceNoteTake::clipMsAt(double pictureSeconds) const {
    return roundedMilliseconds((std::isfinite(pictureSeconds) ? pictureSeconds : source_.range.first) - source_.range.first);
}

void VoiceNoteTake::toggleHold() {
    if (phase_.is(Stage::recording)) {
        if (!canHold()) return;
        MediaPlayer& player = picture_->player();
        player.pause();
        // The hold opens now on the frame last shown; the picture then tells, without waiting on
        // mpv, the frame its pause stopped on, which the hold takes while still open.
        if (!pauses_.isOpen()) {
            // A hold pairs a place in the clip with a time in the voice recording, which runs on
            // while the picture stands still.
            pauses_.open(clipMsAt(player.currentTime()), voiceTime());
            const uint64_t hold = ++holdRun_;
            QPointer<VoiceNoteTake> self(this);
            player.askTime([self, hold](double stoppedAt) {
                // An answer that comes after Play On, or during a later hold, must not move that
                // hold's frame. Only the clip position is corrected; the voice time stays that of
                // the press.
                if (!self || hold != self->holdRun_ || !self->pauses_.isOpen()) return;
                self->pauses_.openAtMs = self->clipMsAt(stoppedAt);
                emit self->changed();
            });
        }
        setPhase(Phase::of(Stage::holding));
    } else if (phase_.is(Stage::holding)) {
        // Playing on is allowed past the clip's end too, so a hold can always be closed.
        ++holdRun_;
        pauses_.close(voiceTime());
        picture_->play();
        setPhase(Phase::of(Stage::recording));
    }
}

std::pair<std::optional<VoiceNoteTakeResult>, VoiceNoteRecorder::Outcome> VoiceNoteTake::stopRecording() {
    // A countdown step still waiting would otherwise start the recorder after the stop.
    ++countdownRun_;
    // The last hold ends with the voice, so it is closed before its holds are copied into the
    // result.
    if (phase_.is(Stage::holding)) pauses_.close(voiceTime());
    picture_->player().pause();
    const VoiceNoteRecorder::Outcome outcome = recorder_->finish();
    setPhase(Phase::of(Stage::ready));
    if (outcome.kind != VoiceNoteRecorder::Outcome::Kind::kept) return {std::nullopt, outcome};
    return {VoiceNoteTakeResult{outcome.file, pauses_.holds, target_.startMs}, outcome};
}

// The recording is stopped before the take closes: finish gives the staged file away, so the
// discard inside close cannot delete it. save therefore runs on a closed take with the input
// released. A missing save function counts as a failed save.
std::optional<VoiceNoteReport> VoiceNoteTake::keep(const std::function<bool(const VoiceNoteTakeResult&)>& save) {
    auto [result, outcome] = stopRecording();
    // Read after the stop, because finish raises the elapsed time to the capture's final length,
    // which can be later than the last meter.
    const std::string length = minutesSecondsText(recorder_->elapsed());
    close();
    switch (outcome.kind) {
    case VoiceNoteRecorder::Outcome::Kind::kept:
        if (result && save && save(*result))
            return VoiceNoteReport{true, ToastText::key("Voice note saved (%@)", {length}), "voice note saved"};
        return VoiceNoteReport{false, ToastText::key("Couldn't keep the voice note. Nothing was changed — try again."),
                               "voice note could not be saved"};
    case VoiceNoteRecorder::Outcome::Kind::silent:
        return VoiceNoteReport{false, ToastText::key("The microphone gave no sound, so nothing was kept."),
                               "voice note discarded: no sound from the microphone"};
    case VoiceNoteRecorder::Outcome::Kind::failed: break;
    }
    return VoiceNoteReport{false, ToastText::key("Couldn't keep the voice note. Nothing was changed — try again."),
                           "voice note recording failed"};
}

void VoiceNoteTake::close() {
    if (isClosed_) return;
    // Set first, so that a second call, such as the destructor's after keep, does nothing. The
    // connections go before the recorder and picture are stopped, so close itself emits no change.
    isClosed_ = true;
    ++countdownRun_;
    ++holdRun_;
    for (const auto& connection : watch_) disconnect(connection);
    watch_.clear();
    recorder_->discard();
    picture_->unload();
}

std::optional<VoiceNoteRefusal> VoiceNoteTake::refusal(bool presenting) {
    if (presenting)
        return VoiceNoteRefusal{ToastText::key("Stop presenting to record a voice note."), "voice note refused: presenting"};
    // A take that is merely ready or counting down also blocks, since its recorder already holds
    // the input. One that was denied or failed does not.
    if (VoiceNoteRecorder::isAnyInUse())
        return VoiceNoteRefusal{ToastText::key("A voice note is open in another window — finish or cancel it first."),
                                "voice note refused: another take is open"};
    // No manager yet means that nothing is being captured live.
    if (auto* live = LiveRecordingManager::sharedIfMade(); live && live->state().busy())
        return VoiceNoteRefusal{ToastText::key("Live Capture is recording — stop it before recording a voice note."),
                                "voice note refused: Live Capture is recording"};
    return std::nullopt;
}

} // namespace vantorel
