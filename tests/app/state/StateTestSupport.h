#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "support/DiagnosticEvent.h"
#include "engines/playback/AnglePlayer.h"
#include "project/ProjectLog.h"
#include "services/NotificationCenter.h"
#include "state/AudienceDisplay.h"
#include "ui/GlobalToast.h"

namespace vantorel::test {

// An angle player that is ready at once and only remembers whether it plays.
class StillAnglePlayer : public AnglePlayer {
    Q_OBJECT
public:
    AngleAssetPtr asset_;
    bool playing = false;
    double speed = 1;

    void setAsset(AngleAssetPtr asset, double) override {
        asset_ = std::move(asset);
        // Queued, so the signal comes after the caller has returned and had time to connect,
        // although status() says ready at once. With this player as context, Qt drops the call if
        // the player is destroyed first.
        QMetaObject::invokeMethod(this, [this] { emit statusChanged(Status::ready); }, Qt::QueuedConnection);
    }
    const AngleAssetPtr& asset() const override { return asset_; }
    Status status() const override { return asset_ ? Status::ready : Status::unknown; }
    int errorCode() const override { return 0; }
    double currentTime() const override { return 0; }
    double duration() const override { return 60; }
    double frameRate() const override { return 25; }
    bool isAtEnd() const override { return false; }
    // The speed is remembered while paused, but the rate then reads 0, as for a player standing
    // still.
    double rate() const override { return playing ? speed : 0; }
    void play(double r) override {
        speed = r;
        playing = true;
    }
    void pause() override { playing = false; }
    void setSpeed(double r) override { speed = r; }
    void seek(double, bool, std::function<void(bool)> done) override {
        // Reports success later, through the event loop. The position does not move: currentTime()
        // stays 0.
        if (done) QMetaObject::invokeMethod(this, [done] { done(true); }, Qt::QueuedConnection);
    }
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    void setVolume(double) override {}
    double volume() const override { return 1; }
};

// An audience display that shows a player the test picks and presents for an owner it picks.
class FakeAudienceDisplay : public AudienceDisplay {
public:
    AnglePlayer* shown = nullptr;
    QUuid presentingFor;
    int stops = 0;
    FakeAudienceDisplay() { AudienceDisplay::setShared(this); }
    ~FakeAudienceDisplay() override { AudienceDisplay::setShared(nullptr); }
    AnglePlayer* currentPlayer() const override { return shown; }
    // A null owner never matches, even though presentingFor is itself null when nothing is being
    // presented.
    bool isPresenting(const QUuid& owner) const override { return !owner.isNull() && owner == presentingFor; }
    void stopPresenting() override {
        ++stops;
        // Forgetting the owner makes isPresenting() false from here on, so a caller that asks
        // first will not stop twice.
        presentingFor = QUuid();
    }
};

// Counts the emissions of one signal for as long as it lives.
struct SignalCount {
    int count = 0;
    QMetaObject::Connection connection;
    template <typename Sender, typename Signal>
    SignalCount(Sender* sender, Signal signal) {
        // The lambda points at this counter, so the destructor has to cut the connection before
        // the counter is gone.
        connection = QObject::connect(sender, signal, [this] { ++count; });
    }
    ~SignalCount() { QObject::disconnect(connection); }
    // A copy would share the connection, and whichever died first would end the counting for both.
    SignalCount(const SignalCount&) = delete;
    SignalCount& operator=(const SignalCount&) = delete;
};

// Runs the event loop in slices of up to 10 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so the result is right even if it came true in the last
// slice.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Handling one event can queue another, so several passes are made. It waits for no particular
// condition; use waitUntil for work that takes time.
inline void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Log lines and application-wide toasts for the duration of a test.
struct Observed {
    std::vector<DiagnosticEvent> events;
    std::vector<QString> toasts;
    QMetaObject::Connection connection;
    Observed() {
        // Takes the place of an observer set earlier and holds a pointer to this object, which is
        // why the destructor resets it.
        ProjectLog::observer = [this](const DiagnosticEvent& event) { events.push_back(event); };
        connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                      [this](const QString& name, const QVariantMap& info) {
                                          if (name == kGlobalToastNotification)
                                              toasts.push_back(info.value("message").toString());
                                      });
    }
    ~Observed() {
        ProjectLog::observer = nullptr;
        QObject::disconnect(connection);
    }
    // Counts events whose whole message equals the given text; a partial match does not count.
    int count(const std::string& message) const {
        int n = 0;
        for (const auto& event : events) n += event.message == message ? 1 : 0;
        return n;
    }
};

} // namespace vantorel::test
