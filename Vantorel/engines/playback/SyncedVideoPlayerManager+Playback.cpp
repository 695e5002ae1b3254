/*
 * Runs playback for a set of camera angles that must stay together. play() either waits for the
 * active angle to become ready, fast-forwards by repeated seeks when the rate is above what the
 * players take, or lands the angles on one time and starts them together. While isPlaying_ holds,
 * a watchdog tick restarts stalled players and keeps hidden angles in step with the active one.
 * Starts finish asynchronously, so startGeneration_ tells a current start from one that a pause or
 * newer start has replaced. The voice-over runs only at normal speed.
 */
#include "engines/playback/SyncedVideoPlayerManager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "engines/playback/PlaybackTime.h"
#include "engines/playback/PlayerWaits.h"
#include "services/MainThread.h"

namespace vantorel {

namespace {

// A steady clock cannot jump when the system time is changed, so differences between two readings
// are real elapsed time.
double steadyClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// MARK: start and pause

std::vector<AnglePlayer*> SyncedVideoPlayerManager::startTargets() const {
    std::vector<AnglePlayer*> targets;
    // In single-angle mode the active player is returned even without an item; otherwise players
    // without one are left out.
    if (singleAngleMode_) {
        if (AnglePlayer* active = activePlayer()) targets.push_back(active);
        return targets;
    }
    for (const auto& p : players_)
        if (p->hasItem()) targets.push_back(p.get());
    return targets;
}

void SyncedVideoPlayerManager::play() {
    assert(onMainThread());
    if (isSwitchingGame_) {
        // A play request during a game switch starts nothing and only sets this flag, which is
        // cleared by pause(), clearStoppedBySwitch() or the next play() after the switch.
        if (!stoppedBySwitch_) {
            stoppedBySwitch_ = true;
            emit stateChanged();
        }
        return;
    }
    stoppedBySwitch_ = false;
    if (AnglePlayer* active = activePlayer()) {
        if (!active->hasItem()) return;
        if (active->status() != AnglePlayer::Status::ready) {
            // One pending start, however often play() is asked, given up after the readiness bound.
            if (pendingStart_) return;
            pendingStart_ = connect(active, &AnglePlayer::statusChanged, this, [this](AnglePlayer::Status status) {
                if (status == AnglePlayer::Status::unknown) return;
                // Once disconnected, pendingStart_ tests false again, so a later play() can set up
                // a new wait. A failed item ends the wait without starting.
                disconnect(pendingStart_);
                pendingStartTimeout_.stop();
                if (status == AnglePlayer::Status::ready) play();
            });
            pendingStartTimeout_.start(static_cast<int>(kReadyTimeout * 1000));
            return;
        }
    }
    setMutes();
    isPlaying_ = true;
    isAtEnd_ = false;
    toldWatchdogGaveUp_ = false;
    startRateWatchdog();
    emit stateChanged();
    if (playbackRate_ > kHighestPlayerRate) {
        if (voiceOver_) voiceOver_->stop();
        startFastForward(playbackRate_);
        return;
    }
    startTogether(std::min(playbackRate_, kHighestPlayerRate));
}

void SyncedVideoPlayerManager::startTogether(double rate, bool placeVoice) {
    // Pause every angle, land each exactly on the active angle's time, then start them all in one
    // turn of the event loop; the drift check keeps them together afterwards.
    const uint64_t generation = ++startGeneration_;
    const auto targets = startTargets();
    if (targets.empty()) return;
    startPending_ = true;
    for (AnglePlayer* p : targets) p->pause();
    // From where the active angle last landed: asking it now could wait on its picture.
    AnglePlayer* active = activePlayer();
    const double time = active ? active->reportedTime() : currentTime_;
    // Counts the targets still to land. It starts at the full number, so a callback arriving
    // inside the loop below cannot start playback before the last target has been dealt with.
    auto remaining = std::make_shared<size_t>(targets.size());
    QPointer<SyncedVideoPlayerManager> self(this);
    auto start = callOnce<>(std::function<void()>([self, generation, rate, placeVoice] {
        // A pause or newer start has raised the generation, so late landings and the time-out of
        // this one do nothing.
        if (!self || generation != self->startGeneration_) return;
        self->startPending_ = false;
        if (!self->isPlaying_) return;
        bool holdsPicture = false;
        if (self->voiceOver_ && placeVoice) {
            if (self->playbackRate_ != 1.0) self->voiceOver_->stop();
            else holdsPicture = self->voiceOver_->syncToClipTime(self->activePlayer() ? self->activePlayer()->reportedTime() : 0);
        }
        // The angles stay paused while the voice holds the picture; after freezePicture(),
        // releasePicture() starts them without placing the voice again.
        if (holdsPicture) return;
        // Targets are asked for afresh, as the mode or the players may have changed while the
        // seeks were landing.
        for (AnglePlayer* p : self->startTargets()) p->play(rate);
    }));
    for (AnglePlayer* p : targets) {
        if (p->status() != AnglePlayer::Status::ready) {
            // An angle that is not ready cannot be waited for, so it counts as landed at once.
            if (--*remaining == 0) start();
            continue;
        }
        p->seek(time, true, [remaining, start](bool) {
            if (--*remaining == 0) start();
        });
    }
    // A slow seek cannot hold the others back for longer than this; playback then starts anyway.
    QTimer::singleShot(static_cast<int>(kSeekTimeout * 1000), this, start);
}

void SyncedVideoPlayerManager::pause() {
    assert(onMainThread());
    stoppedBySwitch_ = false;
    stopFastForward();
    stopRateWatchdog();
    // Cancels a start whose seeks are still landing. startPending_ has to be cleared here, because
    // the cancelled callback returns before it gets to do so.
    ++startGeneration_;
    startPending_ = false;
    disconnect(pendingStart_);
    pendingStartTimeout_.stop();
    if (singleAngleMode_) {
        if (AnglePlayer* active = activePlayer()) active->pause();
    } else {
        for (auto& p : players_) {
            p->pause();
            p->setSpeed(std::min(playbackRate_, kHighestPlayerRate)); // drops any drift nudge
        }
    }
    isPlaying_ = false;
    if (voiceOver_) voiceOver_->stop();
    emit stateChanged();
}

void SyncedVideoPlayerManager::clearStoppedBySwitch() {
    if (!stoppedBySwitch_) return;
    stoppedBySwitch_ = false;
    emit stateChanged();
}

void SyncedVideoPlayerManager::togglePlayPause() {
    assert(onMainThread());
    QPointer<SyncedVideoPlayerManager> self(this);
    // Queued, so the choice between play and pause rests on the state when this runs; two quick
    // toggles each see what the one before left.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->isFrozen_ = false;
            if (self->isPlaying_) {
                self->pause();
                return;
            }
            if (self->isAtEnd_) {
                self->seek(0);
                self->isAtEnd_ = false;
            }
            self->play();
        },
        Qt::QueuedConnection);
}

// MARK: watchdog and drift

void SyncedVideoPlayerManager::startRateWatchdog() {
    // A running watchdog keeps its counters, so asking for play again does not grant another
    // recovery attempt.
    if (watchdog_.isActive()) return;
    watchdogStalledTicks_ = 0;
    watchdogRecoveryAttempted_ = false;
    watchdog_.start();
}

void SyncedVideoPlayerManager::stopRateWatchdog() {
    watchdog_.stop();
    watchdogStalledTicks_ = 0;
    watchdogRecoveryAttempted_ = false;
}

void SyncedVideoPlayerManager::rateWatchdogTick() {
    if (!isPlaying_) {
        stopRateWatchdog();
        return;
    }
    // A rate of 0 is expected in these states: the picture is held, fast-forward moves by seeks
    // over paused players, or a seek or start has yet to land. Such ticks do not count as stalls.
    if (isFrozen_ || fastForwardTimer_.isActive() || pendingSeek_ || startPending_) {
        watchdogStalledTicks_ = 0;
        return;
    }
    AnglePlayer* active = activePlayer();
    if (!active) {
        watchdogStalledTicks_ = 0;
        return;
    }
    if (active->rate() != 0) {
        watchdogStalledTicks_ = 0;
        // Seeing the active angle run again restores the right to one restart at the next stall.
        watchdogRecoveryAttempted_ = false;
        correctDrift();
        return;
    }
    // Standing at the end also gives rate 0 but is not a stall, so no restart is tried.
    if (active->hasItem() && (active->isAtEnd() || (active->duration() > 0 && active->currentTime() >= active->duration()))) {
        watchdogStalledTicks_ = 0;
        return;
    }
    // Only consecutive stalled ticks add up. The count begins again after the restart below, which
    // gives it a full run of ticks to take effect before playback is given up.
    if (++watchdogStalledTicks_ < kStalledTicksBeforeAction) return;
    watchdogStalledTicks_ = 0;
    if (!watchdogRecoveryAttempted_) {
        watchdogRecoveryAttempted_ = true;
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::playback,
                                "Player stopped unexpectedly (rate 0 while isPlaying) — restarting");
        restartStoppedAngles();
        return;
    }
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::playback,
                            "Playback recovery failed — syncing isPlaying to actual player state",
                            "playback stopped and could not be restarted; reopen the clip, and check the video file "
                            "is still reachable");
    // The timer is left running here; its next tick sees this flag and stops it.
    isPlaying_ = false;
    // play() clears this flag, so the user is told at most once for each start.
    if (!toldWatchdogGaveUp_) {
        toldWatchdogGaveUp_ = true;
        if (toasts)
            toasts(ToastText::key("Playback stopped and could not be restarted. Reopen the clip, and check "
                                        "the video file is still reachable."),
                   DiagnosticSeverity::error, "playback stopped and could not be restarted");
    }
    emit stateChanged();
}

void SyncedVideoPlayerManager::restartStoppedAngles() {
    const double rate = std::min(playbackRate_, kHighestPlayerRate);
    // Starts the stopped angles from where they stand, without landing them together first;
    // correctDrift() closes any gap on later ticks.
    for (AnglePlayer* p : startTargets())
        if (p->rate() == 0 && !p->isAtEnd()) p->play(rate);
}

void SyncedVideoPlayerManager::correctDrift() {
    // Each hidden angle follows the active one, which is never touched (it is the one heard): a
    // small drift is closed by running the follower slightly faster or slower until the next
    // check, a large one by an exact seek to where the active angle will be when it lands.
    AnglePlayer* active = activePlayer();
    if (singleAngleMode_ || !active || active->status() != AnglePlayer::Status::ready) return;
    const double rate = std::min(playbackRate_, kHighestPlayerRate);
    const double frame = 1.0 / (detectedFrameRate_ > 0 ? detectedFrameRate_ : 30.0);
    // Reading a player takes a moment; each reading is carried to one instant at the running rate,
    // so that the time spent reading is not taken for drift.
    const auto readAt = [](const AnglePlayer* p) {
        const double before = steadyClockSeconds();
        const double time = p->clockTime();
        // The time is taken to belong to the middle of the call, halfway between the clock
        // readings around it.
        return std::pair{time, (before + steadyClockSeconds()) / 2};
    };
    const auto [reference, referenceRead] = readAt(active);
    for (const auto& p : players_) {
        if (p.get() == active || p->status() != AnglePlayer::Status::ready || p->rate() == 0 || p->isAtEnd()) continue;
        if (p->duration() > 0 && reference >= p->duration()) continue; // a shorter angle has simply ended
        if (driftSeeks_.contains(p.get())) continue;                     // still landing
        const auto [time, read] = readAt(p.get());
        // Positive drift means the follower is ahead. At rate 1, with the active angle read at
        // 10.00 s and the follower at 10.05 s a hundredth of a second later, the drift is 10.05 -
        // 10.01 = 0.04 s.
        const double drift = time - (reference + (read - referenceRead) * rate);
        if (std::abs(drift) > kDriftSeekFrames * frame) {
            // The active angle has played on since it was read, so its time is carried forward to
            // now before the seek is aimed.
            seekFollower(p.get(), reference + (steadyClockSeconds() - referenceRead) * rate);
        } else if (std::abs(drift) > kDriftToleranceFrames * frame) {
            // Close the gap over the next check, never by more than a tenth of the speed.
            const double correction = std::clamp(-drift / kWatchdogInterval, -0.1 * rate, 0.1 * rate);
            // A follower that is ahead gets a negative correction and runs slower; at rate 1 its
            // speed stays between 0.9 and 1.1.
            p->setSpeed(rate + correction);
        } else if (p->rate() != rate) {
            // Back within tolerance, the nudge must be taken off, or the follower would drift out
            // on the other side.
            p->setSpeed(rate);
        }
    }
}

void SyncedVideoPlayerManager::seekFollower(AnglePlayer* follower, double activeTime) {
    // Playing on while the seek lands: aim where the active angle will be by then, as learnt from
    // this follower's previous seeks.
    double& lead = followerSeekLead_[follower];
    // A follower without an earlier seek has just been added to the map with 0, so it starts from
    // the default lead.
    if (lead <= 0) lead = kInitialFollowerSeekLead;
    const double rate = std::min(playbackRate_, kHighestPlayerRate);
    const double issued = steadyClockSeconds();
    // Keeps correctDrift() from issuing another seek to this follower until the callback removes
    // it.
    driftSeeks_.insert(follower);
    follower->setSpeed(rate);
    QPointer<SyncedVideoPlayerManager> self(this);
    QPointer<AnglePlayer> watched(follower);
    // With the active angle at 20 s, a lead of 0.2 s and rate 2, the target is 20.4 s. Only a seek
    // that finished updates the lead, since an interrupted one says nothing about how long landing
    // takes.
    follower->seek(activeTime + lead * rate, true, [self, watched, follower, issued](bool finished) {
        if (!self) return;
        // The raw pointer serves only as a key, so the entry can be removed even if the player
        // itself is gone.
        self->driftSeeks_.erase(follower);
        if (finished && watched)
            self->followerSeekLead_[follower] = std::clamp(steadyClockSeconds() - issued, 0.0, kLongestFollowerSeekLead);
    });
}

// MARK: rate and fast-forward

void SyncedVideoPlayerManager::setPlaybackRate(double requested) {
    assert(onMainThread());
    // Not-a-number becomes 1, 0.1 becomes 0.25 and 12 becomes 8.
    const double rate = std::max(std::min(std::isnan(requested) ? 1.0 : requested, 8.0), 0.25);
    if (playbackRate_ != rate) {
        playbackRate_ = rate;
        emit stateChanged();
    }
    const double playerRate = std::min(rate, kHighestPlayerRate);
    // Must be read before stopFastForward(), which stops the timer this looks at.
    const bool wasFastForwarding = fastForwardTimer_.isActive();
    stopFastForward();
    if (rate > kHighestPlayerRate && isPlaying_) {
        startFastForward(rate);
    } else if (wasFastForwarding && isPlaying_) {
        // Fast-forward left the angles paused, so a change of speed alone would not set them
        // going; they need a common start.
        startTogether(playerRate);
    } else {
        // A running angle changes speed at once; a paused one starts at it next time.
        for (AnglePlayer* p : startTargets()) p->setSpeed(playerRate);
    }
    if (isPlaying_ && activePlayer() && voiceOver_) {
        if (rate == 1.0) voiceOver_->syncToClipTime(activePlayer()->currentTime());
        else voiceOver_->stop();
    }
}

void SyncedVideoPlayerManager::startFastForward(double rate) {
    // Ends a run already under way, so the new rate counts from a fresh start time instead of
    // applying to time already passed.
    stopFastForward();
    for (auto& p : players_) p->pause();
    fastForwardRate_ = rate;
    fastForwardStartWallTime_ = wallNow();
    fastForwardStartMediaTime_ = activePlayer() ? activePlayer()->currentTime() : 0;
    fastForwardTimer_.start();
}

void SyncedVideoPlayerManager::fastForwardTick() {
    // Worked out from the start of the run rather than from the last tick, so late ticks do not
    // add up: from 10 s at four times, 2.5 s later the target is 20 s.
    const double target = fastForwardStartMediaTime_ + (wallNow() - fastForwardStartWallTime_) * fastForwardRate_;
    AnglePlayer* active = activePlayer();
    if (active && active->hasItem() && active->duration() > 0 && target >= active->duration()) {
        stopFastForward();
        // No end is marked: the next Play goes on from the last frame shown, not from the start.
        isPlaying_ = false;
        stopRateWatchdog();
        emit stateChanged();
        return;
    }
    // Keyframe seeks keep up at four times and above; below that every tick lands exactly.
    if (active) active->seek(target, fastForwardRate_ < 4.0, {});
    currentTime_ = target;
    emit timeChanged(target);
}

void SyncedVideoPlayerManager::stopFastForward() {
    // Callers need not check first: without a running fast-forward the hidden angles are not
    // touched.
    if (!fastForwardTimer_.isActive()) return;
    fastForwardTimer_.stop();
    AnglePlayer* active = activePlayer();
    if (singleAngleMode_ || !active) return;
    const double time = currentTime_;
    // Fast-forward moves only the active angle, so the others are brought to its last target here.
    for (int i = 0; i < playerCount(); ++i)
        if (i != activePlayerIndex_) player(i)->seek(time, true, {});
}

// MARK: volume, mute and the voice-over

void SyncedVideoPlayerManager::setVolume(double requested) {
    assert(onMainThread());
    volume_ = std::max(std::min(requested, 1.0), 0.0);
    // Raising the volume above 0 also unmutes; setting it to 0 does not set the mute flag.
    if (volume_ > 0 && isMuted_) {
        isMuted_ = false;
        if (AnglePlayer* active = activePlayer()) active->setMuted(false);
    }
    applyClipSound();
    emit stateChanged();
}

void SyncedVideoPlayerManager::toggleMute() {
    assert(onMainThread());
    isMuted_ = !isMuted_;
    if (AnglePlayer* active = activePlayer()) active->setMuted(isMuted_);
    applyClipSound();
    emit stateChanged();
}

void SyncedVideoPlayerManager::applyMuteState() {
    if (players_.empty()) return;
    setMutes();
}

void SyncedVideoPlayerManager::applyClipSound(std::optional<ClipSoundUnderVoice> level) {
    double factor = 1.0;
    // Clip sound is lowered only while the voice is audible, and a given level takes the place of
    // the stored setting. With volume 0.8 and a factor of 0.5 the angles play at 0.4 while the
    // voice keeps 0.8.
    if (voiceDuck_) factor = clipSoundFactor(level ? *level : clipSoundUnderVoice_());
    for (auto& p : players_) p->setVolume(volume_ * factor);
    if (voiceOver_) voiceOver_->setVolume(isMuted_ ? 0 : volume_);
}

void SyncedVideoPlayerManager::setVoiceDuck(bool audible) {
    if (audible == voiceDuck_) return;
    voiceDuck_ = audible;
    applyClipSound();
}

void SyncedVideoPlayerManager::setVoiceOver(std::shared_ptr<VoiceOver> voiceOver) {
    if (voiceOver == voiceOver_) return;
    if (voiceOver_) voiceOver_->stop();
    voiceOver_ = std::move(voiceOver);
    // The lowering belonged to the previous voice. Without this reset the clip would stay quiet
    // until the new one reported a change.
    if (voiceDuck_) {
        voiceDuck_ = false;
        applyClipSound();
    }
}

void SyncedVideoPlayerManager::freezePicture() {
    // isPlaying_ is left as it is, so the watchdog accepts the stopped players and
    // releasePicture() knows whether to go on.
    isFrozen_ = true;
    for (AnglePlayer* p : startTargets()) p->pause();
}

void SyncedVideoPlayerManager::releasePicture() {
    if (!isFrozen_) return;
    isFrozen_ = false;
    // A pause during the hold wins over the release, and at fast-forward rates the players are not
    // started at all.
    if (!isPlaying_ || playbackRate_ > kHighestPlayerRate) return;
    // Together again, not each on its own; the voice that held the picture is already in place.
    startTogether(playbackRate_, false);
}

void SyncedVideoPlayerManager::resyncVoiceOver(bool landed) {
    AnglePlayer* active = activePlayer();
    if (!voiceOver_ || !active) return;
    // After a landed seek the time the player last reported is used; otherwise the player is asked
    // for its current time.
    if (isPlaying_ && playbackRate_ == 1.0) voiceOver_->syncToClipTime(landed ? active->reportedTime() : active->currentTime());
    else voiceOver_->stop();
}

} // namespace vantorel
