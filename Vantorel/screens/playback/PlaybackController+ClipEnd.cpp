/*
 * Watches the main player while a clip plays and carries out what happens at its end. A time tick
 * and the footage's own end each have a callback, held by an observation object in the session,
 * and both lead to applyClipEndBehaviour, which loops, stops or moves on to the next moment. The
 * callbacks do nothing once the controller or the player is gone.
 */
#include <QTimer>

#include "log/DiagnosticLog.h"
#include "engines/playback/PlaybackObservers.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackController.h"

namespace vantorel {

namespace {

std::optional<double> footageLength(MediaPlayer* player) {
    // The negated comparison also turns away a NaN duration, which "<= 0" would let through.
    if (!player || !player->isLoaded() || !(player->duration() > 0)) return std::nullopt;
    return player->duration();
}

} // namespace

void PlaybackController::attachClipTimeObserver(const Clip& clip, double clipDurationSec) {
    MediaPlayer* main = session().player;
    if (!main) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                           "attachClipTimeObserver: no player assigned \u2014 scrubber will not track");
        return;
    }
    const double start = static_cast<double>(clip.startTimeMs) / 1000;
    const double end = static_cast<double>(clip.endTimeMs) / 1000;
    auto observation = std::make_unique<ClipPlaybackObservation>(main);
    QPointer<PlaybackController> self(this);
    QPointer<MediaPlayer> observed(main);
    observation->observeTime([self, observed, start, end, clipDurationSec](double seconds) {
        if (self && observed) self->handleClipTick(seconds, start, end, clipDurationSec, observed);
    });
    observation->observeEnd([self, observed, start, end] {
        if (self && observed) self->handleFootageEnd(start, end, observed);
    });
    session().clipObservation = std::move(observation);
}

void PlaybackController::handleClipTick(double seconds, double start, double end, double length,
                                        MediaPlayer* observed) {
    session().timeState.currentTime = clipRelativeTime(seconds, start, length);
    const auto effectiveEnd = effectiveClipEnd(start, end, footageLength(observed));
    if (!effectiveEnd) return;
    // Testing with >= still catches the end when a tick lands beyond it.
    if (seconds >= *effectiveEnd - kClipEndLead) applyClipEndBehaviour(observed, start, session().clipPlaybackMode);
}

void PlaybackController::handleFootageEnd(double start, double end, MediaPlayer* observed) {
    const auto footage = footageLength(observed);
    if (!footage) return;
    const ClipPlaybackMode mode = session().clipPlaybackMode;
    // A clip at 95 s in 90 s of footage has nothing to loop, so loop becomes a stop here;
    // autoPlayNext still moves on.
    if (start >= *footage) {
        applyClipEndBehaviour(observed, start,
                              mode == ClipPlaybackMode::autoPlayNext ? mode : ClipPlaybackMode::stopAtEnd);
        return;
    }
    if (end < *footage - kFootageEndMargin) return;
    applyClipEndBehaviour(observed, start, mode);
    // The loop case only seeks, and the footage has run out, so playback is started again at the
    // session's speed.
    if (mode == ClipPlaybackMode::loop) startAll(playbackRate(session().playbackSpeed));
}

void PlaybackController::applyClipEndBehaviour(MediaPlayer* observed, double start, ClipPlaybackMode mode) {
    switch (mode) {
    case ClipPlaybackMode::loop:
        observed->seek(start, MediaPlayer::SeekMode::exact);
        session().timeState.currentTime = 0;
        for (auto& [angle, player] : session().anglePlayers)
            if (player && player != observed) player->seek(start, MediaPlayer::SeekMode::exact);
        return;
    case ClipPlaybackMode::stopAtEnd:
    case ClipPlaybackMode::autoPlayNext:
        observed->pause();
        pauseAll();
        session().isPlaying = false;
        stopFastForward();
        break;
    }
    if (mode != ClipPlaybackMode::autoPlayNext) return;
    // Detached first, so that no later tick of this clip queues a second jump. The jump waits for
    // the event loop and so runs after the current callback has returned.
    detachClipObserver();
    QPointer<PlaybackController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->selectAdjacentMoment(1, NavigationDirection::down, true);
    });
}

} // namespace vantorel
