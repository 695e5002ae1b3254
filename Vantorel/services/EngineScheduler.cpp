/*
 * Runs delayed tasks on Qt timers, with the id-to-timer map as the sole record of what is pending:
 * firing and cancelling both remove the entry, so whichever comes first wins.
 */
#include "services/EngineScheduler.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

namespace vantorel {

QtEngineScheduler::QtEngineScheduler() = default;

QtEngineScheduler::~QtEngineScheduler() {
    for (auto& [id, timer] : timers_) delete timer;
}

EngineScheduler::TaskId QtEngineScheduler::schedule(double delaySeconds, std::function<void()> task) {
    const TaskId id = nextId_++;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // 1.5 s becomes 1500 ms; a negative, infinite or NaN delay becomes 0, and the upper bound is
    // the largest int the interval can hold.
    const double ms = std::isfinite(delaySeconds) ? std::clamp(delaySeconds * 1000.0, 0.0, 2147483647.0) : 0.0;
    timer->setInterval(static_cast<int>(std::lround(ms)));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
        const auto it = timers_.find(id);
        if (it == timers_.end()) return;
        // The timer still owns this running lambda, so it is deleted later; its entry goes first
        // so the task may schedule or cancel freely.
        it->second->deleteLater();
        timers_.erase(it);
        task();
    });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtEngineScheduler::cancel(TaskId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

std::shared_ptr<EngineScheduler> QtEngineScheduler::mainThread() {
    // Never destroyed: its timers may still be pending when static destruction runs.
    static const auto* shared = new std::shared_ptr<EngineScheduler>(std::make_shared<QtEngineScheduler>());
    return *shared;
}

} // namespace vantorel
