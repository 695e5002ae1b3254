#include "state/SlidePresentationTimer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel {

SlidePresentationTimer::SlidePresentationTimer(QObject* parent) : SessionObject(parent) {
    ticker_.setInterval(kTickMs);
    ticker_.setTimerType(Qt::PreciseTimer);
    // The timer is a member, so it never outlives (or keeps alive) the object it ticks.
    connect(&ticker_, &QTimer::timeout, this, &SlidePresentationTimer::tick);
}

void SlidePresentationTimer::start(double seconds, std::function<void()> complete) {
    pause();
    onComplete = nullptr;
    elapsed = 0.0;
    // Not a number, or anything shorter, gives the shortest showing.
    duration = std::isnan(seconds) ? kMinimumDuration : std::max(seconds, kMinimumDuration);
    onComplete = std::move(complete);
    resume();
}

void SlidePresentationTimer::pause() {
    ticker_.stop();
    isRunning = false;
}

void SlidePresentationTimer::resume() {
    if (ticker_.isActive() || !(duration.get() > elapsed.get())) return;
    isRunning = true;
    ticker_.start();
}

void SlidePresentationTimer::tick() {
    // A count of steps, not a measure of wall time: a late tick still adds exactly 0.1.
    elapsed = std::min(elapsed.get() + kStepSeconds, duration.get());
    if (elapsed.get() < duration.get()) return;
    pause();
    // Cleared before the call, so a handler may start the next item on this very timer.
    auto complete = std::exchange(onComplete, nullptr);
    if (complete) complete();
}

} // namespace vantorel
