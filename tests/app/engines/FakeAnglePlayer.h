/*
 * Stands in for an angle player so that playback code can be tested without media. Loading and
 * seeking answer through queued calls, so the caller has to return to the event loop first; the
 * public fields let a test set or inspect the state in between. Playing does not advance the time:
 * it changes when an asset is set, when a seek finishes or when the test writes it.
 */
#pragma once

#include <QMetaObject>

#include <functional>
#include <vector>

#include "engines/playback/AnglePlayer.h"

namespace vantorel::test {

// An angle player whose time, readiness and seeks the test controls. Seeks answer on the next
// event loop turn unless `holdSeeks` keeps them for the test to answer.
class FakeAnglePlayer : public AnglePlayer {
    Q_OBJECT
public:
    Status status_ = Status::unknown;
    bool readyOnLoad = true;
    bool holdSeeks = false;
    bool stuck = false; // play() leaves the rate at 0
    double time = 0;
    double length = 60;
    double fps = 25;
    double speed = 1;
    bool playing = false;
    bool atEnd = false;
    bool muted = false;
    double vol = 1;
    int playCalls = 0;
    std::vector<double> seekTargets;
    std::vector<std::function<void(bool)>> heldSeeks;
    AngleAssetPtr asset_;

    void setAsset(AngleAssetPtr asset, double openAt) override {
        asset_ = std::move(asset);
        time = openAt;
        status_ = Status::unknown;
        // The call is bound to `this`, so Qt drops it if the player is destroyed first. With
        // `readyOnLoad` off, the test calls becomeReady or fail itself.
        if (asset_ && readyOnLoad)
            QMetaObject::invokeMethod(this, [this] { becomeReady(); }, Qt::QueuedConnection);
    }
    void becomeReady() {
        status_ = Status::ready;
        emit statusChanged(status_);
    }
    void fail() {
        status_ = Status::failed;
        emit statusChanged(status_);
    }
    const AngleAssetPtr& asset() const override { return asset_; }
    Status status() const override { return asset_ ? status_ : Status::unknown; }
    int errorCode() const override { return -13; }
    double currentTime() const override { return time; }
    // Callers get 0 before the player is ready and after it has failed, whatever `length` holds.
    double duration() const override { return status_ == Status::ready ? length : 0; }
    double frameRate() const override { return fps; }
    bool isAtEnd() const override { return atEnd; }
    double rate() const override { return playing && !stuck ? speed : 0; }
    void play(double r) override {
        ++playCalls;
        speed = r;
        playing = true;
    }
    void pause() override { playing = false; }
    void setSpeed(double r) override { speed = r; }
    void seek(double seconds, bool, std::function<void(bool)> done) override {
        // Recorded at once, also for a held seek, so a test can check the target before it
        // answers.
        seekTargets.push_back(seconds);
        auto finish = [this, seconds, done = std::move(done)](bool finished) {
            // A seek answered with false still reports back but leaves the time where it was.
            if (finished) time = seconds;
            if (done) done(finished);
        };
        if (holdSeeks) heldSeeks.push_back(finish);
        else QMetaObject::invokeMethod(this, [finish] { finish(true); }, Qt::QueuedConnection);
    }
    void setMuted(bool m) override { muted = m; }
    bool isMuted() const override { return muted; }
    void setVolume(double v) override { vol = v; }
    double volume() const override { return vol; }
};

} // namespace vantorel::test
