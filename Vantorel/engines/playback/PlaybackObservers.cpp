/*
 * Relays a player's time and end signals to callbacks that can be detached at once. The
 * connections are queued, so a call may already be waiting in the event loop when its connection
 * is cut. Each lambda therefore holds a weak reference to a flag and does nothing once that flag
 * is cleared or gone.
 */
#include "engines/playback/PlaybackObservers.h"

namespace vantorel {

PlayerItemEndObserver::PlayerItemEndObserver(MediaPlayer* player, std::function<void()> onEnd)
    : alive_(std::make_shared<bool>(true)) {
    if (!player) return;
    std::weak_ptr<bool> alive = alive_;
    connection_ = QObject::connect(
        player, &MediaPlayer::endReached, player,
        [alive, onEnd = std::move(onEnd)] {
            if (const auto flag = alive.lock(); flag && *flag && onEnd) onEnd();
        },
        Qt::QueuedConnection);
}

void PlayerItemEndObserver::cancel() {
    if (alive_) *alive_ = false;
    QObject::disconnect(connection_);
    connection_ = {};
}

void ClipPlaybackObservation::observeTime(std::function<void(double)> onTick) {
    QObject::disconnect(tick_);
    if (!player_) return;
    // A fresh flag releases the previous one, so ticks still queued for an earlier callback find
    // nothing to lock and are dropped.
    ticking_ = std::make_shared<bool>(true);
    std::weak_ptr<bool> ticking = ticking_;
    tick_ = QObject::connect(
        player_, &MediaPlayer::timeChanged, player_,
        [ticking, onTick = std::move(onTick)](double seconds) {
            if (const auto flag = ticking.lock(); flag && *flag && onTick) onTick(seconds);
        },
        Qt::QueuedConnection);
}

void ClipPlaybackObservation::observeEnd(std::function<void()> onEnd) {
    // Assigning over an earlier observer destroys it, and its destructor cancels it.
    footageEnd_ = std::make_unique<PlayerItemEndObserver>(player_, std::move(onEnd));
}

void ClipPlaybackObservation::stop() {
    if (ticking_) *ticking_ = false;
    QObject::disconnect(tick_);
    tick_ = {};
    if (footageEnd_) {
        footageEnd_->cancel();
        footageEnd_.reset();
    }
}

} // namespace vantorel
