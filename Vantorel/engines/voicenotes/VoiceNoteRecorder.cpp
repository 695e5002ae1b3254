/*
 * Takes one sound recording at a time from an AudioCapture into a staging file and decides whether
 * the take is worth keeping. prepare opens the input, start runs it, and finish or discard ends it
 * and returns the recorder to idle. The capture's callbacks are queued to the recorder's thread,
 * so phase, levels and elapsed change only there. The staged file belongs to the recorder until
 * finish hands it over. Recorders register themselves in a shared set, which answers whether one
 * is in use.
 */
#include "engines/voicenotes/VoiceNoteRecorder.h"

#include <algorithm>
#include <set>

#include <QPointer>

#include "engines/voicenotes/VoiceNoteFiles.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

// Holds plain pointers and owns nothing, so each recorder must take itself out in its destructor.
std::set<const VoiceNoteRecorder*>& liveRecorders() {
    static std::set<const VoiceNoteRecorder*> recorders;
    return recorders;
}

} // namespace

std::function<bool()> VoiceNoteRecorder::microphonePermission = [] { return true; };

VoiceNoteRecorder::VoiceNoteRecorder(QObject* parent) : QObject(parent) { liveRecorders().insert(this); }

// The capture stops before its file is deleted. A kept take survives this, because finish has
// already emptied staged_.
VoiceNoteRecorder::~VoiceNoteRecorder() {
    liveRecorders().erase(this);
    if (capture_) capture_->stop();
    if (staged_) VoiceNoteFiles::discardStaged(*staged_);
}

double VoiceNoteRecorder::currentTime() const {
    if (phase_ == Phase::recording && capture_) return std::max(capture_->elapsed(), elapsed_);
    return elapsed_;
}

void VoiceNoteRecorder::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}

// Works only from idle; after denied or failed, discard must run first.
void VoiceNoteRecorder::prepare(const std::filesystem::path& stagingFolder) {
    if (phase_ != Phase::idle) return;
    levels_ = {};
    elapsed_ = 0;
    setPhase(Phase::preparing);
    // An empty function counts as permission granted.
    if (microphonePermission && !microphonePermission()) return setPhase(Phase::denied);
    auto staging = VoiceNoteFiles::stagingURL(stagingFolder);
    std::string failure;
    if (staging) {
        auto capture = std::make_unique<AudioCapture>();
        if (auto opened = capture->open(*staging); opened) {
            capture_ = std::move(capture);
            staged_ = *staging;
            return setPhase(Phase::ready);
        } else {
            failure = opened.error();
        }
        VoiceNoteFiles::discardStaged(*staging);
    } else {
        failure = staging.error();
    }
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                            "voice note recorder could not open: " + failure);
    setPhase(Phase::failed);
}

void VoiceNoteRecorder::start() {
    if (phase_ != Phase::ready || !capture_) return;
    QPointer<VoiceNoteRecorder> self(this);
    capture_->start(
        limitSeconds,
        [self](const AudioCapture::Meter& meter) {
            // Queued calls wait for the event loop, so they find the recording phase that start
            // sets at its end. Meters arriving after finish or discard are dropped.
            QMetaObject::invokeMethod(
                self.data(),
                [self, meter] {
                    if (!self || self->phase_ != Phase::recording) return;
                    self->levels_.hear(meter.peakDb, meter.averageDb);
                    self->elapsed_ = meter.seconds;
                    emit self->changed();
                },
                Qt::QueuedConnection);
        },
        [self](bool ok, bool atLimit) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, ok, atLimit] {
                    if (!self || self->phase_ != Phase::recording) return;
                    // The input ending by itself also ends the take; what was written stays.
                    self->setPhase(ok && (atLimit || self->elapsed_ > 0) ? Phase::atTheLimit : Phase::failed);
                },
                Qt::QueuedConnection);
        });
    setPhase(Phase::recording);
}

VoiceNoteRecorder::Outcome VoiceNoteRecorder::finish() {
    // An input that was never opened gives the default outcome, failed, and leaves the phase as it
    // is.
    if (!capture_ || !staged_) return {};
    capture_->stop(); // the file's end is written before this returns
    const double duration = std::max(capture_->elapsed(), elapsed_);
    elapsed_ = duration;
    capture_.reset();
    // Emptying staged_ passes the file on, so a later discard cannot delete a kept take.
    const auto file = *std::exchange(staged_, std::nullopt);
    if (levels_.heardSound && duration > 0) {
        setPhase(Phase::idle);
        return {Outcome::Kind::kept, file};
    }
    VoiceNoteFiles::discardStaged(file);
    setPhase(Phase::idle);
    return {Outcome::Kind::silent, {}};
}

// Allowed in any phase, also after finish, when only the phase is set again.
void VoiceNoteRecorder::discard() {
    if (capture_) capture_->stop();
    capture_.reset();
    if (staged_) VoiceNoteFiles::discardStaged(*std::exchange(staged_, std::nullopt));
    setPhase(Phase::idle);
}

bool VoiceNoteRecorder::isAnyRecording() {
    return std::ranges::any_of(liveRecorders(), [](const VoiceNoteRecorder* r) { return r->phase_ == Phase::recording; });
}

bool VoiceNoteRecorder::isAnyInUse() {
    return std::ranges::any_of(liveRecorders(), [](const VoiceNoteRecorder* r) {
        switch (r->phase_) {
        case Phase::preparing:
        case Phase::asking:
        case Phase::ready:
        case Phase::recording:
        case Phase::atTheLimit: return true;
        default: return false;
        }
    });
}

} // namespace vantorel
