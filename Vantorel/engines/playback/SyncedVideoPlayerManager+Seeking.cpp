/*
 * Moves playback to a time, by jump, relative skip or whole frames, and keeps the angles on one
 * target. seek holds back rapid requests and hands the rest to performSeek, which waits if no
 * player is ready, then sends the target to each ready angle it may use and counts their replies.
 * skip goes through seek, while step calls performSeek directly. seekGeneration_ tells a newer
 * seek from an older one, and pendingSeek_ with lastSeekTarget_ lets skip and step build on a seek
 * still in flight.
 */
#include "engines/playback/SyncedVideoPlayerManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engines/playback/PlayerWaits.h"
#include "services/MainThread.h"

namespace vantorel {

void SyncedVideoPlayerManager::seek(double seconds, bool exact, SeekCompletion completion) {
    assert(onMainThread());
    // Whatever happens to this seek, its completion runs once: landed, or not.
    QPointer<SyncedVideoPlayerManager> self(this);
    SeekCompletion wrapped = callOnce<bool>(SeekCompletion([self, completion = std::move(completion)](bool landed) {
        if (self) self->resyncVoiceOver(true);
        if (completion) completion(landed);
    }));
    debouncedSeek_.stop();
    debouncedIssue_ = nullptr;
    // Cleared before it runs, so a callback that starts a new seek finds no stale entry.
    if (auto replaced = std::exchange(debouncedSeekAction_, nullptr)) replaced();
    // If the interval were 0.1 s, an inexact seek 0.04 s after the last would wait a full 0.1 s
    // from now, not the remaining 0.06 s.
    if (exact || wallNow() - lastSeekTime_ >= kMinSeekInterval) {
        performSeek(seconds, exact, false, wrapped);
        return;
    }
    // Dragging: hold this seek back one interval; a newer one replaces it, and a replaced seek
    // hears that it never landed.
    debouncedSeekAction_ = [wrapped] { wrapped(false); };
    debouncedIssue_ = [this, seconds, wrapped] { performSeek(seconds, false, false, wrapped); };
    debouncedSeek_.start(static_cast<int>(kMinSeekInterval * 1000));
}

void SyncedVideoPlayerManager::performSeek(double seconds, bool exact, bool waitedForReady, SeekCompletion completion) {
    const uint64_t generation = ++seekGeneration_;
    const auto isReady = [](AnglePlayer* p) { return p && p->hasItem() && p->status() == AnglePlayer::Status::ready; };
    bool goOn = waitedForReady;
    if (singleAngleMode_) goOn = goOn || isReady(activePlayer());
    else
        for (auto& p : players_) goOn = goOn || isReady(p.get());
    if (!goOn && !players_.empty()) {
        seekTimeout_.stop();
        onSeekTimeout_ = nullptr;
        pendingSeek_ = false;
        QPointer<SyncedVideoPlayerManager> self(this);
        // The second pass has waitedForReady set, so it cannot wait again; a newer seek changes
        // the generation and turns this one away.
        waitUntilActiveItemReady(kReadyTimeout, [self, seconds, exact, generation, completion] {
            if (self && self->seekGeneration_ == generation && !self->isShutDown_)
                self->performSeek(seconds, exact, true, completion);
            else
                completion(false); // replaced while waiting
        });
        return;
    }
    lastSeekTime_ = wallNow();
    lastSeekTarget_ = std::max(0.0, seconds);
    if (fastForwardTimer_.isActive()) {
        fastForwardStartWallTime_ = wallNow();
        fastForwardStartMediaTime_ = lastSeekTarget_;
    }
    pendingSeek_ = true;
    QPointer<SyncedVideoPlayerManager> self(this);
    // With a completion wrapped by seek, angles that land after this time-out cannot run it a
    // second time.
    onSeekTimeout_ = [self, completion] {
        if (!self || !self->pendingSeek_) return;
        self->pendingSeek_ = false;
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                "Seek did not complete within 2s — proceeding anyway");
        completion(false);
    };
    seekTimeout_.start(static_cast<int>(kSeekTimeout * 1000));

    std::vector<AnglePlayer*> targets;
    if (singleAngleMode_) {
        if (isReady(activePlayer())) targets.push_back(activePlayer());
    } else {
        for (auto& p : players_)
            if (isReady(p.get())) targets.push_back(p.get());
    }
    if (targets.empty()) {
        if (singleAngleMode_ && !activePlayer()) return; // the time-out ends it
        pendingSeek_ = false;
        seekTimeout_.stop();
        onSeekTimeout_ = nullptr;
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                singleAngleMode_ ? "Seek dropped: the video never became ready"
                                                 : "Seek dropped: no angle became ready");
        completion(false);
        return;
    }
    struct Outcome {
        size_t remaining = 0;
        bool interrupted = false;
    };
    // Shared by the replies: with three angles answering true, false, true, remaining goes 2, 1, 0
    // and the completion runs once, with false.
    auto outcome = std::make_shared<Outcome>(Outcome{targets.size(), false});
    for (AnglePlayer* p : targets) {
        p->seek(lastSeekTarget_, true, [self, outcome, completion, generation](bool finished) {
            if (!finished) outcome->interrupted = true;
            if (--outcome->remaining > 0) return;
            // A replaced seek still reports to its caller but leaves the pending state and the
            // time-out to the newer one.
            if (self && self->seekGeneration_ == generation) {
                self->pendingSeek_ = false;
                self->seekTimeout_.stop();
                self->onSeekTimeout_ = nullptr;
                if (auto* active = self->activePlayer()) self->publishTime(active->reportedTime());
            }
            completion(!outcome->interrupted);
        });
    }
}

void SyncedVideoPlayerManager::skip(double seconds) {
    assert(onMainThread());
    AnglePlayer* active = activePlayer();
    if (!active) return;
    // Two skips of 5 from 10 aim at 15 and then 20, even if the player still reports 10 while the
    // first is in flight.
    const double base = pendingSeek_ ? lastSeekTarget_ : active->currentTime();
    const double target = std::max(0.0, base + seconds);
    seek(target);
    if (fastForwardTimer_.isActive()) {
        fastForwardStartWallTime_ = wallNow();
        fastForwardStartMediaTime_ = target;
    }
}

void SyncedVideoPlayerManager::step(int frames) {
    assert(onMainThread());
    // Every angle moves by whole frames of the footage's own rate, to a frame's exact time.
    AnglePlayer* active = activePlayer();
    if (!active || frames == 0) return;
    const double rate = detectedFrameRate_ > 0 ? detectedFrameRate_ : 30.0;
    const double base = pendingSeek_ ? lastSeekTarget_ : active->currentTime();
    // When the player gives no frame time, the frame is counted: at 25 fps, base 2.0 and one step
    // give round(50) + 1 = 51, so 2.04 s. Stepping back past the start stops at 0.
    const double target =
        active->frameTimeFrom(base, frames).value_or(std::max(0.0, std::round(base * rate) + frames) / rate);
    performSeek(target, true, false, [](bool) {});
    if (fastForwardTimer_.isActive()) {
        fastForwardStartWallTime_ = wallNow();
        fastForwardStartMediaTime_ = target;
    }
}

} // namespace vantorel
