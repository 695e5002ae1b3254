#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

#include "engines/playback/AngleAsset.h"

namespace vantorel {

// What the synchronised player manager needs of one camera angle's player. MpvAnglePlayer is
// the real one; tests drive the manager's timing through a fake.
class AnglePlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, ready, failed };

    using QObject::QObject;

    // Loads the angle's footage (none empties the player), paused, optionally opening at a time.
    virtual void setAsset(AngleAssetPtr asset, double openAt = 0) = 0;
    virtual const AngleAssetPtr& asset() const = 0;
    bool hasItem() const { return asset() != nullptr; }
    virtual Status status() const = 0;
    virtual int errorCode() const = 0;

    virtual double currentTime() const = 0;
    // The time the player last told without being asked: where a seek or load landed (a pending
    // seek's target until it does), or its last time event. Read where a seek or load lands,
    // when asking the player could wait for the picture it is handing over.
    virtual double reportedTime() const { return currentTime(); }
    // The position of the player's running clock this instant, for comparing angles: finer than
    // the time of the frame shown where the player knows it.
    virtual double clockTime() const { return currentTime(); }
    virtual double duration() const = 0;  // 0 until known
    virtual double frameRate() const = 0; // 0 when unknown
    // The start of the frame `frames` frames from the one on screen at `seconds`, by the
    // footage's own frame times; none where the player does not know them.
    virtual std::optional<double> frameTimeFrom(double /*seconds*/, int /*frames*/) const { return std::nullopt; }
    virtual bool isAtEnd() const = 0;

    // The speed the player runs at now; 0 while paused.
    virtual double rate() const = 0;
    virtual void play(double rate) = 0;
    virtual void pause() = 0;
    // Changes the speed of a running player without starting a paused one.
    virtual void setSpeed(double rate) = 0;

    // `done(finished)` runs exactly once; finished is false when a newer seek replaced it or the
    // footage went away.
    virtual void seek(double seconds, bool exact, std::function<void(bool finished)> done) = 0;

    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    virtual void setVolume(double volume) = 0; // 0 … 1
    virtual double volume() const = 0;

signals:
    void statusChanged(vantorel::AnglePlayer::Status status);
    void timeChanged(double seconds);
    void ended();
};

} // namespace vantorel
