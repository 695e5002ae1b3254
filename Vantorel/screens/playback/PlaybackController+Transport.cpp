/*
 * Drives the players of all angles as one: session().player is the main player and gives the time,
 * and the others in anglePlayers are started, paused and sought to match it. Players work in
 * footage seconds, while the clock in timeState counts from the start of the clip, with setClock
 * converting between them. Steps and skips keep within stepBounds. After moving the players they
 * update the clock and then the fast-forward bookkeeping, so both agree with the new position.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <QTimer>

#include "platform/media/MediaPlayer.h"
#include "records/PlayerTimes.h"
#include "screens/playback/PlaybackController.h"
#include "state/MomentsTableData.h"

namespace vantorel {

namespace {

// A steady clock keeps intervals right when the system time is changed; only differences between
// two readings mean anything.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// These three are in seconds: the window for a second press while playing, the elapsed time from
// which a press while paused restarts the clip, and the half millisecond a step may miss the
// bounds by.
constexpr double kShiftTabDoublePress = 0.4;
constexpr double kShiftTabRestartAfter = 0.5;
constexpr double kClampTolerance = 0.0005;

} // namespace

// The main player may also be listed among the angles, so the pointer comparison keeps it from
// being started twice. Setting isPlaying is left to the caller, as in pauseAll.
void PlaybackController::startAll(double rate) {
    MediaPlayer* main = session().player;
    if (main) {
        main->setRate(rate);
        main->play();
    }
    for (auto& [angle, player] : session().anglePlayers)
        if (player && player != main) {
            player->setRate(rate);
            player->play();
        }
}

void PlaybackController::pauseAll() {
    if (session().player) session().player->pause();
    for (auto& [angle, player] : session().anglePlayers)
        if (player) player->pause();
}

void PlaybackController::stopFastForward() {
    if (session().fastForwardTimer) {
        session().fastForwardTimer->stop();
        // Deferred deletion allows this to be called from the timer's own timeout.
        session().fastForwardTimer->deleteLater();
    }
    session().fastForwardTimer = nullptr;
}

// Wall time and footage time are reset as a pair, so a running fast forward is measured from the
// position just jumped to.
void PlaybackController::fastForwardBookkeeping(double footageSeconds) {
    if (!session().fastForwardTimer) return;
    session().fastForwardStartWallTime = monotonicSeconds();
    session().fastForwardStartMediaTime = footageSeconds;
}

void PlaybackController::setClock(double footageSeconds) {
    const auto clip = selection().selectedClip.get();
    if (!clip) return;
    session().timeState.currentTime =
        clipRelativeTime(footageSeconds, static_cast<double>(clip->startTimeMs) / 1000, clip->duration());
}

// Without a player the screen stays paused: nothing would play.
void PlaybackController::togglePlayback() {
    QPointer<PlaybackController> self(this);
    // Runs on the next turn of the event loop and reads isPlaying only then, so two quick calls
    // toggle twice.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        auto& session = self->session();
        const bool wasPlaying = session.isPlaying;
        if (wasPlaying) {
            self->stopFastForward();
            self->pauseAll();
            session.isPlaying = false;
            return;
        }
        MediaPlayer* main = session.player;
        if (!main) return;
        const double t = main->currentTime();
        // Angles that drifted apart are lined up on the main player's time before they start
        // together.
        for (auto& [angle, player] : session.anglePlayers)
            if (player && player != main) player->seek(t, MediaPlayer::SeekMode::exact);
        self->startAll(playbackRate(session.playbackSpeed));
        session.isPlaying = true;
    });
}

// Pauses before stepping, whereas stepFrames leaves the play state alone.
void PlaybackController::stepFrame(int frames) {
    if (session().isPlaying) {
        stopFastForward();
        pauseAll();
        session().isPlaying = false;
    }
    stepFrames(frames);
}

void PlaybackController::stepFrames(int frames) {
    MediaPlayer* main = session().player;
    if (!main) return;
    main->stepFrames(frames);
    const auto [lower, upper] = stepBounds();
    const double t = main->currentTime();
    // The bounds are applied after the step, once the main player's new time can be read. With a
    // clip ending at 20 s, a step to 20.033 is off by more than the tolerance, and all angles are
    // sought back to 20.
    const double c = std::min(std::max(t, lower), upper);
    if (std::fabs(c - t) > kClampTolerance) {
        seekAllAngles(c);
    } else {
        // The other angles land on the main angle's frame rather than stepping from the time each
        // last reported, which can lag behind a seek that just finished.
        for (auto& [angle, player] : session().anglePlayers)
            if (player && player != main) player->seek(t, MediaPlayer::SeekMode::exact);
    }
    setClock(c);
    fastForwardBookkeeping(c);
}

void PlaybackController::stepBySeconds(double seconds) {
    // Limited while still 64 bits wide, so the conversion to int cannot overflow.
    stepFrames(static_cast<int>(
        std::clamp<int64_t>(VideoTransportKeys::frameCount(seconds, currentFrameRate()), -1'000'000, 1'000'000)));
}

double PlaybackController::currentFrameRate() const {
    const double rate = session().player ? session().player->frameRate() : 0;
    // Falls back to 30 without a player or when it reports no rate, so seconds can still be turned
    // into frames.
    return rate > 0 ? rate : 30;
}

// The selected clip sets the bounds; without one it is the whole footage, and with no usable
// duration there is no real upper limit. The finite check rejects infinite and NaN durations.
std::pair<double, double> PlaybackController::stepBounds() const {
    if (const auto clip = selection().selectedClip.get())
        return {static_cast<double>(clip->startTimeMs) / 1000, static_cast<double>(clip->endTimeMs) / 1000};
    const double duration = session().player ? session().player->duration() : 0;
    if (session().player && std::isfinite(duration) && duration > 0) return {0, duration};
    return {0, std::numeric_limits<double>::max()};
}

void PlaybackController::skipOrStep(double playing, double paused) {
    if (session().isPlaying) skip(playing);
    else stepBySeconds(paused);
}

void PlaybackController::skip(double seconds) {
    MediaPlayer* main = session().player;
    if (!main) return;
    const double now = monotonicSeconds();
    // Skips that come too soon are dropped, not queued. They do not renew lastSeekTime, so a held
    // key still skips once per interval. A negative value means no skip has happened yet.
    if (session().lastSeekTime >= 0 && now - session().lastSeekTime < kMinSeekInterval) return;
    session().lastSeekTime = now;
    const auto [lower, upper] = stepBounds();
    // In a clip from 10 to 20 s, skipping 5 s ahead from 18 gives 23, which is held to 20.
    const double target = std::min(std::max(main->currentTime() + seconds, lower), upper);
    // The 0.05 s tolerance of a skip is an exact seek here: mpv's exact seeks are cheap enough.
    main->seek(target, MediaPlayer::SeekMode::exact);
    for (auto& [angle, player] : session().anglePlayers)
        if (player && player != main) player->seek(target, MediaPlayer::SeekMode::exact);
    setClock(target);
    fastForwardBookkeeping(target);
}

void PlaybackController::selectAdjacentMoment(int offset, NavigationDirection direction, std::optional<bool> autoPlay) {
    const auto& selected = selection().selectedMoment.get();
    if (!selected) return;
    // A plain selection clears isPlaying until its load lands, so loadWillPlay keeps playback
    // going when the user moves on quickly.
    const bool play = autoPlay.value_or(session().isPlaying || session().loadWillPlay);
    const auto& rows = tableData().tableRows.get();
    const auto it = std::ranges::find(rows, selected->id, &Moment::id);
    // Neighbours are those in the table's current rows, so a selected moment missing from them has
    // none. There is no wrapping at either end.
    if (it == rows.end()) return;
    const auto target = (it - rows.begin()) + offset;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(rows.size())) return;
    // Copied because selecting may change the rows it comes from.
    const Moment next = rows[static_cast<size_t>(target)];
    selectMoment(next, play, false, false, direction);
}

// While playing, the first press restarts the clip and a second within 0.4 s goes to the previous
// moment. While paused the clip clock decides: at 0.3 s it goes back a moment, at 2 s it restarts.
void PlaybackController::previousMomentOrRestart() {
    const auto clip = selection().selectedClip.get();
    if (!clip || !selection().selectedMoment.get()) return;
    const double start = static_cast<double>(clip->startTimeMs) / 1000;
    const double elapsed = session().timeState.currentTime;
    auto restart = [&] {
        seekAllAngles(start);
        session().timeState.currentTime = 0;
        fastForwardBookkeeping(start);
    };
    const auto now = std::chrono::steady_clock::now();
    if (session().isPlaying) {
        if (now - lastShiftTab_ < std::chrono::duration<double>(kShiftTabDoublePress)) {
            // Reset so that the next press during playback counts as a first press again.
            lastShiftTab_ = {};
            selectAdjacentMoment(-1, NavigationDirection::up);
        } else {
            lastShiftTab_ = now;
            restart();
        }
        return;
    }
    if (elapsed < kShiftTabRestartAfter) selectAdjacentMoment(-1, NavigationDirection::up);
    else restart();
}

void PlaybackController::setSpeed(double speed) {
    // Must be read before the new speed is stored, or the audible check below would compare the
    // rate with itself.
    const double oldRate = playbackRate(session().playbackSpeed);
    session().playbackSpeed = speed;
    const double rate = playbackRate(speed);
    // Sound goes off above a rate the ear follows, and comes back below it; tracks are touched
    // only when that changes.
    if (isAudibleRate(rate) != isAudibleRate(oldRate)) applySoundForRate(isAudibleRate(rate));
    // While paused the speed is only stored; the next start takes its rate from there.
    if (session().isPlaying) startAll(rate);
}

void PlaybackController::setVolume(float volume) {
    // While muted the players stay silent until the user unmutes.
    session().volume = volume;
    applySound();
}

// Muting remembers the current level and leaves volume as it is; unmuting puts the remembered
// level back before the sound is applied.
void PlaybackController::toggleMute() {
    if (session().isMuted) {
        session().isMuted = false;
        session().volume = session().previousVolume.get();
    } else {
        session().previousVolume = session().volume.get();
        session().isMuted = true;
    }
    applySound();
}

void PlaybackController::applySound() {
    const auto& angles = session().selectedAngles.get();
    size_t index = 0;
    for (const auto& angle : angles) {
        const auto it = session().anglePlayers.find(angle);
        if (it != session().anglePlayers.end() && it->second) applyAngleSound(it->second, index, angles.size());
        // Counts angles without a player too, so each index matches the angle's place in the
        // selection.
        ++index;
    }
}

void PlaybackController::seekInClip(double fraction) {
    const auto clip = selection().selectedClip.get();
    if (!clip) return;
    const auto seekTo = progressSeekTarget(fraction, session().timeState.duration, clip->startTimeMs, clip->endTimeMs);
    // Without a target neither the players nor the clock move.
    if (!seekTo) return;
    const double target = *seekTo;
    seekAllAngles(target);
    setClock(target);
    fastForwardBookkeeping(target);
}

} // namespace vantorel
