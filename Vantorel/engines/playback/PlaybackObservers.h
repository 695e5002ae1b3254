#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "platform/media/MediaPlayer.h"

namespace vantorel {

// Tells its owner when the item of one particular player reaches its end; other players' ends
// never reach it. Stops at cancel() or destruction.
class PlayerItemEndObserver {
public:
    PlayerItemEndObserver(MediaPlayer* player, std::function<void()> onEnd);
    ~PlayerItemEndObserver() { cancel(); }
    PlayerItemEndObserver(const PlayerItemEndObserver&) = delete;
    PlayerItemEndObserver& operator=(const PlayerItemEndObserver&) = delete;

    void cancel();
    bool isActive() const { return static_cast<bool>(connection_); }

private:
    QMetaObject::Connection connection_;
    std::shared_ptr<bool> alive_;
};

// What a screen attaches to one clip's player, detached in one step.
class ClipPlaybackObservation {
public:
    explicit ClipPlaybackObservation(MediaPlayer* player) : player_(player) {}
    ~ClipPlaybackObservation() { stop(); }
    ClipPlaybackObservation(const ClipPlaybackObservation&) = delete;
    ClipPlaybackObservation& operator=(const ClipPlaybackObservation&) = delete;

    // Forwards the player's time while the observation holds its tick; a tick already queued
    // when stop() runs is dropped.
    void observeTime(std::function<void(double seconds)> onTick);
    void observeEnd(std::function<void()> onEnd);
    void stop();

private:
    QPointer<MediaPlayer> player_;
    QMetaObject::Connection tick_;
    std::shared_ptr<bool> ticking_;
    std::unique_ptr<PlayerItemEndObserver> footageEnd_;
};

} // namespace vantorel
